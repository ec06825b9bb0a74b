#!/usr/bin/python3
"""The canvas's slide check: every case of bounds.tsv is played through
`slidewright render ... -o OUT.swf` into a movie, shown in Ruffle by the
real-player harness, screenshot at the stage size and compared with its
reference (tests/player/slide_check.py). A case fails when the figure is
below its bound, when the player reports an error or a warning, or when a
pixel probe of the case does not hold. Failing cases keep a diff picture.

    run_slides.py SLIDEWRIGHT OUT_DIR [CASE...]

Cases of kind "filtered" are shared-corpus slides with the records the
canvas does not draw yet turned into GDI comments (metafiles.filter_emf);
"whole" cases are shared-corpus slides as they stand, against LibreOffice's
own PNG of the slide; a kind ending in "-vector" is played with raster
options 0 (every record as vectors and bitmaps, the corpus's mask/picture
pairs as lighten and darken blends) instead of the default 3; "fixture" cases are the hand-made metafiles in
fixtures/; "pair" cases compare the screenshots of two inputs with each
other.
"""

import csv
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
CORPUS = os.path.abspath(os.path.join(ROOT, "..", "shared", "corpus", "slides"))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "player"))
import metafiles  # noqa: E402
import slide_check  # noqa: E402
import harness_client  # noqa: E402

# Pixel probes (stage x, y) and what must be there: ("near", colour) within
# 40 per channel, or ("line", colour): a pixel of a one-pixel line of that
# colour over white, which the player may draw across two pixel rows, so
# that each holds half of it (the colour, or its even blend with white).
PROBES = {
    # The gap of the first PS_DASH line (18 on, 6 off from x = 20) takes the
    # background colour when the background is opaque and stays clear (the
    # white stage) when it is transparent.
    "dashes": [((41, 20), ("line", (255, 220, 0))), ((41, 120), ("near", (255, 255, 255))),
               ((29, 20), ("line", (200, 0, 0)))],
    # Default objects: white inside, a black line on the edge.
    "brushes": [((35, 30), ("near", (255, 255, 255))), ((10, 30), ("line", (0, 0, 0)))],
    # Nested squares: under WINDING drawn the same way round the centre is
    # filled, drawn opposite ways and under ALTERNATE it is a hole; the
    # star's curved arms leave its diagonals clear.
    "paths": [((55, 55), ("near", (240, 140, 40))), ((20, 20), ("near", (240, 140, 40))),
              ((155, 55), ("near", (255, 255, 255))), ((255, 55), ("near", (255, 255, 255))),
              ((55, 165), ("near", (60, 120, 220))), ((255, 165), ("near", (60, 120, 220))),
              ((225, 135), ("near", (255, 255, 255)))],
    # The path filled twice keeps its first colour.
    "path-strokes": [((240, 175), ("near", (60, 170, 80))), ((85, 175), ("near", (250, 200, 60)))],
    # Stripes inside the clip ellipse, none in its corner; the blue
    # rectangle only within the two region rectangles; the clipped stripes
    # cut at the clip rectangle, and the figure after EMR_RESTOREDC whole.
    "clips": [((80, 70), ("near", (220, 40, 40))), ((14, 14), ("near", (255, 255, 255))),
              ((195, 70), ("near", (40, 40, 220))), ((235, 70), ("near", (255, 255, 255))),
              ((275, 70), ("near", (40, 40, 220))), ((20, 185), ("near", (255, 255, 255))),
              ((300, 185), ("near", (255, 255, 255))), ((168, 185), ("near", (250, 160, 40))),
              ((300, 230), ("near", (0, 0, 0)))],
    # The second clip rectangle replaces the first: red where only the
    # second covers, white where only the first does.
    "clip-twice": [((250, 180), ("near", (220, 0, 0))), ((130, 90), ("near", (220, 0, 0))),
                   ((50, 40), ("near", (255, 255, 255))), ((10, 10), ("near", (255, 255, 255)))],
    # Bitmap records (see fixtures.blits): the one-pixel blit; the four
    # colours copied, inverted and mirrored; AND and OR with white over the
    # yellow band; BLACKNESS; the cut STRETCHBLT source; the masked blit
    # and the alpha blend opaque on the left, clear on the right; the
    # region in the background colour over the teal rectangle; the
    # mask/picture pair.
    "blits": [((40, 30), ("near", (220, 0, 0))), ((95, 20), ("near", (220, 0, 0))),
              ((125, 20), ("near", (0, 160, 0))), ((95, 40), ("near", (0, 0, 220))),
              ((125, 40), ("near", (250, 200, 0))), ((165, 20), ("near", (35, 255, 255))),
              ((235, 20), ("near", (0, 160, 0))), ((265, 20), ("near", (220, 0, 0))),
              ((25, 85), ("near", (250, 230, 60))), ((95, 85), ("near", (255, 255, 255))),
              ((240, 85), ("near", (0, 0, 0))), ((290, 85), ("near", (0, 160, 0))),
              ((25, 130), ("near", (220, 0, 0))), ((25, 150), ("near", (0, 0, 220))),
              ((55, 130), ("near", (200, 200, 200))), ((95, 140), ("near", (0, 0, 200))),
              ((125, 140), ("near", (200, 200, 200))), ((165, 135), ("near", (240, 100, 180))),
              ((200, 125), ("near", (0, 150, 150))), ((240, 140), ("near", (200, 0, 160))),
              ((290, 140), ("near", (200, 200, 200)))],
}
# Eight pixels down from (x, y): at least four must show the colour. Between
# a hatch's lines the background shows (after the JPEG step): light yellow
# where opaque, the black rectangle beneath where transparent; on the left
# edge of a hatched rectangle under NULL_PEN no outline darkens it.
HATCH_ROWS = {
    "brushes": [((80, 20), (255, 255, 200)), ((26, 72), (0, 0, 0)), ((70, 20), (255, 255, 200))],
}


def run(cmd, **kw):
    return subprocess.run(cmd, check=False, capture_output=True, text=True, **kw)


def play(swf, shot, probes, out_dir):
    args = [swf, "--time", "600", "--shot", "400:" + shot, "--timeout", "300000"]
    for x, y in probes:
        args += ["--probe", "400:%d,%d" % (x, y)]
    rep = harness_client.play(args)
    if not rep.get("loaded") or rep.get("timedOut") or not os.path.exists(shot):
        raise RuntimeError("the movie did not play: stopped by %s, %s" % (rep.get("stoppedBy"), rep.get("failure")))
    return rep


def render(slidewright, inputs, swf, extra=()):
    r = run([slidewright, "render", *inputs, "-o", swf, *extra])
    if r.returncode != 0:
        raise RuntimeError("render failed: " + r.stderr)


def near(a, b, tol=40):
    return all(abs(x - y) <= tol for x, y in zip(a, b))


def check_case(slidewright, row, out_dir):
    name, kind, source = row["case"], row["kind"], row["input"]
    extra = ["--raster-options", "0"] if kind.endswith("-vector") else []
    kind = kind[:-len("-vector")] if kind.endswith("-vector") else kind
    problems = []
    os.makedirs(out_dir, exist_ok=True)
    if kind == "pair":
        a, b = [os.path.join(CORPUS, s) for s in source.split("|")]
        shots = []
        for i, path in enumerate((a, b)):
            swf = os.path.join(out_dir, "%s-%d.swf" % (name, i))
            render(slidewright, [path], swf)
            shot = os.path.join(out_dir, "%s-%d.png" % (name, i))
            rep = play(swf, shot, [], out_dir)
            problems += ["player: " + e for e in rep["errors"] + rep["warnings"]]
            shots.append(shot)
        reference, shot = shots
    else:
        if kind == "filtered":
            path = os.path.join(out_dir, name + ".emf")
            with open(os.path.join(CORPUS, source), "rb") as f, open(path, "wb") as out:
                out.write(metafiles.filter_emf(f.read()))
            reference = os.path.join(HERE, "references", row["reference"])
        elif kind == "whole":
            path = os.path.join(CORPUS, source)
            reference = os.path.join(CORPUS, row["reference"])
        else:
            path = os.path.join(HERE, "fixtures", source)
            reference = os.path.join(HERE, "references", row["reference"])
        swf = os.path.join(out_dir, name + ".swf")
        render(slidewright, [path], swf, extra)
        shot = os.path.join(out_dir, name + ".png")
        probes = [p for p, _ in PROBES.get(name, [])]
        for (x, y), _ in HATCH_ROWS.get(name, []):
            probes += [(x, y + k) for k in range(8)]
        rep = play(swf, shot, probes, out_dir)
        problems += ["player: " + e for e in rep["errors"] + rep["warnings"]]
        got = {(round(p["x"]), round(p["y"])): p["rgba"] for p in rep["probes"]}
        for (x, y), want in PROBES.get(name, []):
            c = got.get((x, y))
            if c is None:
                ok = False
            elif want[0] == "near":
                ok = near(Rgb(c), want[1])
            else:
                half = [(v + 255) / 2 for v in want[1]]
                ok = near(Rgb(c), want[1]) or near(Rgb(c), half, 20)
            if not ok:
                problems.append("probe %d,%d: %s, expected %s" % (x, y, c, want))
        for (x, y), want in HATCH_ROWS.get(name, []):
            hits = sum(1 for k in range(8) if got.get((x, y + k)) and near(Rgb(got[(x, y + k)]), want))
            if hits < 4:
                problems.append("hatch background at %d,%d: %d of 8 rows show %s" % (x, y, hits, want))
    score, shift = slide_check.figure(slide_check.grey(reference), slide_check.grey(shot))
    bound = float(row["bound"])
    if score < bound:
        problems.append("figure %.4f below the bound %.4f" % (score, bound))
        slide_check.write_diff(slide_check.grey(reference), slide_check.grey(shot),
                               os.path.join(out_dir, name + "-diff.png"))
    return score, shift, problems


def Rgb(c):
    if isinstance(c, dict):
        return [c["r"], c["g"], c["b"]]
    return list(c[:3])


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    slidewright, out_dir, only = argv[0], argv[1], set(argv[2:])
    failed = 0
    with open(os.path.join(HERE, "bounds.tsv")) as f:
        rows = [r for r in csv.DictReader((l for l in f if not l.startswith("#")), delimiter="\t")]
    for row in rows:
        if only and row["case"] not in only:
            continue
        try:
            score, shift, problems = check_case(slidewright, row, out_dir)
        except Exception as e:  # a case that cannot run fails
            score, shift, problems = 0.0, (0, 0), [str(e)]
        status = "ok" if not problems else "FAIL"
        failed += bool(problems)
        print("%-40s %s figure %.4f shift %s bound %s (table: %s)" % (row["case"], status, score, list(shift),
                                                                    row["bound"], row["reached"]))
        for p in problems:
            print("    " + p)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
