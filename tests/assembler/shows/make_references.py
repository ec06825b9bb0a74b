#!/usr/bin/python3
"""Makes the references of the slide show's sharpness check: LibreOffice's
render of each slide at the size the show draws it in a 640 x 480 movie
with 5-pixel margins (the slide rectangle, 630 pixels wide) and at twice
that size,
the way the canvas's slide check makes its references (the metafile opened
as a Draw graphic and exported as PNG at the exact pixel size).

Needs LibreOffice Draw and its Python bridge (Debian: libreoffice-draw,
python3-uno); only needed to remake the references:

    /usr/bin/python3 tests/assembler/shows/make_references.py

writes tests/assembler/shows/references/DECK-slide-NNN-1x.png and -2x.png.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CANVAS = os.path.join(HERE, "..", "..", "canvas", "slides")
sys.path.insert(0, CANVAS)
import make_references  # noqa: E402
import metafiles  # noqa: E402

CORPUS = make_references.CORPUS
# The slides of the sharpness check: texts of many sizes, thin lines.
SLIDES = [("01_text_fonts", 3), ("01_text_fonts", 5), ("02_shapes", 3), ("08_timings", 1)]


def rect_height(w, h):
    """The slide rectangle's height for a frame of w x h pixels: Round(h x
    630 / w + 5) - 5, ties to even."""
    return round(h * 630 / w + 5) - 5


def main():
    out = os.path.join(HERE, "references")
    os.makedirs(out, exist_ok=True)
    proc, profile, ctx = make_references.start_office()
    try:
        for deck, n in SLIDES:
            emf = os.path.join(CORPUS, deck, "slide-%03d.emf" % n)
            w, h = metafiles.size96(open(emf, "rb").read())
            for scale in (1, 2):
                name = "%s-slide-%03d-%dx.png" % (deck, n, scale)
                size = scale * 630, scale * rect_height(w, h)
                make_references.render(ctx, emf, os.path.join(out, name), *size)
                print(name, *size)
    finally:
        make_references.stop_office(proc, profile, ctx)


if __name__ == "__main__":
    main()
