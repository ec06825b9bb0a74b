"""examples/convert.py, run with Debian's /usr/bin/python3 and with the
other Python 3 of the machine (SW_OTHER_PYTHON, when there is one): the
movie it writes is the one the package makes from the same slides in
natural order, and failures exit with the library's message."""

import os
import subprocess

import pytest

import slidewright
from test_presentation import solid_bmp

CONVERT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "convert.py")
PYTHONS = ["/usr/bin/python3"] + ([os.environ["SW_OTHER_PYTHON"]] if os.environ.get("SW_OTHER_PYTHON") else [])


def convert(python, *args):
    return subprocess.run([python, CONVERT, *map(str, args)], capture_output=True, text=True)


@pytest.mark.parametrize("python", PYTHONS)
def test_convert_example(python, slidewright_library, tmp_path):
    folder = tmp_path / "deck"
    folder.mkdir()
    colours = {"slide-10.bmp": "2040CC", "slide-2.bmp": "CC2020", "slide-1.bmp": "20A040", "notes.txt": None}
    for name, rgb in colours.items():
        (folder / name).write_bytes(solid_bmp(16, 12, rgb) if rgb else b"not a slide")
    out = tmp_path / "show.swf"
    r = convert(python, folder, "-o", out, "--delay", 2, "--width", 320, "--height", 240)
    assert r.returncode == 0, r.stderr
    assert r.stdout.strip() == "%s: 3 slides, %d bytes" % (out, out.stat().st_size)

    p = slidewright.Dispatch("Slidewright.Presentation")
    p.Options.UseRegistry = False
    p.Options.FlashMovieWidth, p.Options.FlashMovieHeight = 320, 240
    for name in ("slide-1.bmp", "slide-2.bmp", "slide-10.bmp"):
        p.AddSlideFromFileName(str(folder / name), 2)
    p.GenerateInMemoryFile = True
    assert out.read_bytes() == p.BinaryImage

    missing = tmp_path / "missing.bmp"
    r = convert(python, missing, "-o", tmp_path / "other.swf")
    assert r.returncode == 1
    assert r.stderr.strip() == "convert: File %s not found (Slidewright.Presentation, 0x8000FFFF)" % missing
    assert not (tmp_path / "other.swf").exists()
    r = convert(python, folder)
    assert r.returncode == 2 and "-o" in r.stderr
