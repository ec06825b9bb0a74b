#!/usr/bin/python3
"""The similarity figure of the canvas's slide check: SSIM (scikit-image's
structural_similarity, data range 255) of the two pictures in grey after a
Gaussian blur of sigma 1 pixel, the best over global integer shifts of up to
2 pixels each way. Pictures with alpha are flattened on white first.

    slide_check.py A.png B.png [--diff OUT.png]

prints {"score": S, "shift": [dx, dy]} and, with --diff, writes a picture
of where the two differ (A's grey in the red channel, B's in green and
blue, so differences show in colour).
"""

import json
import sys

import numpy as np
from skimage import io
from skimage.color import rgb2gray
from skimage.filters import gaussian
from skimage.metrics import structural_similarity

MAX_SHIFT = 2


def grey(path):
    """A picture as grey levels 0..255, flattened on white."""
    img = io.imread(path)
    if img.ndim == 2:
        return img.astype(np.float64)
    img = img.astype(np.float64)
    if img.shape[2] == 4:
        alpha = img[:, :, 3:4] / 255.0
        img = img[:, :, :3] * alpha + 255.0 * (1.0 - alpha)
    return rgb2gray(img[:, :, :3] / 255.0) * 255.0


def figure(a, b):
    """(score, (dx, dy)): the best SSIM over the shifts of b against a."""
    if a.shape != b.shape:
        raise ValueError("pictures differ in size: %s and %s" % (a.shape[::-1], b.shape[::-1]))
    a = gaussian(a, sigma=1, preserve_range=True)
    b = gaussian(b, sigma=1, preserve_range=True)
    h, w = a.shape
    best = (-2.0, (0, 0))
    for dy in range(-MAX_SHIFT, MAX_SHIFT + 1):
        for dx in range(-MAX_SHIFT, MAX_SHIFT + 1):
            ya, yb = max(0, dy), max(0, -dy)
            xa, xb = max(0, dx), max(0, -dx)
            pa = a[ya:h - yb, xa:w - xb]
            pb = b[yb:h - ya, xb:w - xa]
            s = structural_similarity(pa, pb, data_range=255)
            if s > best[0]:
                best = (float(s), (dx, dy))
    return best


def write_diff(a, b, path):
    out = np.stack([a, b, b], axis=2).clip(0, 255).astype(np.uint8)
    io.imsave(path, out, check_contrast=False)


def main(argv):
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != "--diff"):
        print(__doc__, file=sys.stderr)
        return 2
    a, b = grey(argv[0]), grey(argv[1])
    score, shift = figure(a, b)
    if len(argv) == 4:
        write_diff(a, b, argv[3])
    print(json.dumps({"score": round(score, 4), "shift": list(shift)}))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
