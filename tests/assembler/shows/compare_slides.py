#!/usr/bin/python3
"""Slides of a whole show against LibreOffice's renders, with the canvas's
slide figure (tests/player/slide_check.py: SSIM of blurred grey levels, best
over shifts of up to 2 pixels).

    compare_slides.py JOB.json

JOB.json: {"max_shift": N, "pairs": [{"shot": PNG, "reference": PNG,
"rect": [x, y, w, h], "masks": [[x, y, w, h], ...], "diff": PNG}, ...]}.
"max_shift" (default 2) widens the shifts tried: a player box twice the
stage size doubles every misplacement, so there it is 4, two stage pixels
as at the stage size. For each pair the
slide rectangle is cut out of the player's screenshot, the reference is
scaled into the rectangle's size (anti-aliased), the mask boxes (stage
pixels; the navigation bar) are painted white in both, and the figure is
taken. A pair with "diff" also writes the difference picture there.
Prints one JSON line: {"scores": [S, ...], "shifts": [[dx, dy], ...],
"edges": [E, ...]}, E being the slide's edge energy over the reference's
(the summed Sobel gradient magnitude of the unblurred grey levels): near 1
for a render as sharp as LibreOffice's, lower for a blurred one.
"""

import json
import os
import sys

import numpy as np
from skimage.filters import sobel
from skimage.transform import resize

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "player"))
import slide_check  # noqa: E402


def pair_figure(pair):
    x, y, w, h = pair["rect"]
    shot = slide_check.grey(pair["shot"])[y:y + h, x:x + w].copy()
    ref = slide_check.grey(pair["reference"])
    ref = resize(ref, (h, w), order=1, anti_aliasing=True, preserve_range=True)
    if shot.shape != ref.shape:
        raise ValueError("slide rectangle %s lies outside the screenshot %s" % (pair["rect"], pair["shot"]))
    for mx, my, mw, mh in pair.get("masks", []):
        l, t = max(mx - x, 0), max(my - y, 0)
        r, b = min(mx + mw - x, w), min(my + mh - y, h)
        if l < r and t < b:
            shot[t:b, l:r] = 255.0
            ref[t:b, l:r] = 255.0
    edges = float(sobel(shot / 255.0).sum() / max(sobel(ref / 255.0).sum(), 1e-9))
    score, shift = slide_check.figure(ref, shot)
    if pair.get("diff"):
        slide_check.write_diff(ref, shot, pair["diff"])
    return score, shift, edges


def main(argv):
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[0]) as f:
        job = json.load(f)
    slide_check.MAX_SHIFT = int(job.get("max_shift", 2))
    scores, shifts, edges = [], [], []
    for pair in job["pairs"]:
        score, shift, edge = pair_figure(pair)
        scores.append(round(score, 4))
        shifts.append(list(shift))
        edges.append(round(edge, 4))
    print(json.dumps({"scores": scores, "shifts": shifts, "edges": edges}))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
