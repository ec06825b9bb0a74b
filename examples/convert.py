#!/usr/bin/env python3
"""Turns slide pictures into a Flash slide show through Slidewright's
automation objects only, as the simplest `slidewright convert` does:

    python3 examples/convert.py INPUT... -o OUT.swf [--delay S] [--width W --height H]

Each input is one slide, in order: an image (BMP, JPEG) or a metafile (EMF,
WMF); a folder stands for its picture files in natural order ("slide-2"
before "slide-10"). Every slide waits for the viewer unless --delay gives
its seconds. The stored options are not read: the movie gets the library's
defaults and these flags.

Needs the slidewright package (cmake --install, or PYTHONPATH naming
platform/automation/python) and the library registered (slidewright
register). Exit status: 0 when the movie was written, 1 when the library
failed, 2 for a usage error."""

import argparse
import os
import re
import sys

import slidewright

PICTURES = (".bmp", ".jpg", ".jpeg", ".emf", ".wmf")


def natural_key(name):
    return [int(part) if part.isdigit() else part.lower() for part in re.split(r"(\d+)", name)]


def slides_of(inputs):
    slides = []
    for path in inputs:
        if os.path.isdir(path):
            names = sorted((n for n in os.listdir(path) if n.lower().endswith(PICTURES)), key=natural_key)
            slides += [os.path.join(path, n) for n in names]
        else:
            slides.append(path)
    return [os.path.abspath(s) for s in slides]


def main(argv):
    parser = argparse.ArgumentParser(description="Slide pictures to a Flash slide show, through automation.")
    parser.add_argument("inputs", nargs="+", metavar="INPUT", help="a picture, or a folder of pictures")
    parser.add_argument("-o", "--output", required=True, metavar="OUT.swf")
    parser.add_argument("--delay", type=int, default=0, metavar="S",
                        help="seconds each slide shows (default 0: it waits for the viewer)")
    parser.add_argument("--width", type=int, metavar="W", help="movie width in pixels (default 640)")
    parser.add_argument("--height", type=int, metavar="H", help="movie height in pixels (default 480)")
    args = parser.parse_args(argv)
    slides = slides_of(args.inputs)
    if not slides:
        parser.error("no slides: the folders hold no BMP, JPEG, EMF or WMF files")

    try:
        with slidewright.Dispatch("Slidewright.Presentation") as presentation:
            with presentation.Options as options:
                options.UseRegistry = False
                if args.width is not None:
                    options.FlashMovieWidth = args.width
                if args.height is not None:
                    options.FlashMovieHeight = args.height
            for slide in slides:
                presentation.AddSlideFromFileName(slide, args.delay)
            presentation.SaveToFile(os.path.abspath(args.output))
    except slidewright.AutomationError as e:
        print("convert: %s" % e, file=sys.stderr)
        return 1
    print("%s: %d slide%s, %d bytes" % (args.output, len(slides), "" if len(slides) == 1 else "s",
                                         os.path.getsize(args.output)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
