"""Late-bound calls through the slidewright package, per second, and
BinaryImage transfer into Python, in MB/s.

    cmake --build build/release --target bench_python

(or run this file with SLIDEWRIGHT_AUTOMATION_LIBRARY, PYTHONPATH and the
SW_* variables bench/python/CMakeLists.txt sets). Each figure is the best
of several rounds of wall-clock time; the machine's load shows in them."""

import os
import random
import struct
import sys
import tempfile
import time

folder = tempfile.TemporaryDirectory(prefix="sw-bench-python-")
os.environ["SLIDEWRIGHT_REGISTRY"] = os.path.join(folder.name, "user.reg")

import slidewright  # noqa: E402

ROUNDS = 5


def best_rate(body, count):
    """Calls of body() per second: count calls a round, the best round."""
    best = None
    for _ in range(ROUNDS):
        start = time.perf_counter()
        for _ in range(count):
            body()
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    return count / best


def noise_bmp(path, width, height):
    rng = random.Random(7)
    stride = (width * 3 + 3) // 4 * 4
    image = bytes(rng.getrandbits(8) for _ in range(stride * height))
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 54 + len(image), 0, 0, 54) +
                struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(image), 2835, 2835, 0, 0) + image)


def main():
    slidewright.register_server(os.environ["SW_SAMPLE_SERVER"])
    slidewright.register_server(os.environ["SW_SLIDEWRIGHT_LIBRARY"])
    rows = []

    sample = slidewright.Dispatch("SwTest.Sample")

    def put():
        sample.Value = 7

    rows.append(("SwTest.Sample: property get (Value)", best_rate(lambda: sample.Value, 20000), "calls/s"))
    rows.append(("SwTest.Sample: property put (Value = 7)", best_rate(put, 20000), "calls/s"))
    rows.append(("SwTest.Sample: method, two BSTRs (Concat)", best_rate(lambda: sample.Concat("slide", ".emf"), 20000),
                 "calls/s"))

    presentation = slidewright.Dispatch("Slidewright.Presentation")
    options = presentation.Options
    options.UseRegistry = False

    def put_width():
        options.FlashMovieWidth = 800

    rows.append(("Options: property get (FlashMovieWidth)", best_rate(lambda: options.FlashMovieWidth, 20000),
                 "calls/s"))
    rows.append(("Options: property put (FlashMovieWidth = 800)", best_rate(put_width, 20000), "calls/s"))
    scratch = slidewright.Dispatch("Slidewright.Presentation")
    rows.append(("Presentation: method, a BSTR (AddSlideFromFileName)",
                 best_rate(lambda: scratch.AddSlideFromFileName("/tmp/Slide 0.emf", 5), 20000), "calls/s"))
    rows.append(("creation and release (Dispatch)",
                 best_rate(lambda: slidewright.Dispatch("SwTest.Sample").release(), 2000), "objects/s"))

    picture = os.path.join(folder.name, "noise.bmp")
    noise_bmp(picture, 2048, 2048)
    presentation.AddSlideFromFileName(picture, 1)
    presentation.GenerateInMemoryFile = True
    size = presentation.BinaryImageSize  # generates once
    rate = best_rate(lambda: presentation.BinaryImage, 10) * size / 1e6
    rows.append(("BinaryImage of a %.1f MB movie into bytes" % (size / 1e6), rate, "MB/s"))
    raw = best_rate(lambda: sample.Bytes(size, 1), 10) * size / 1e6
    rows.append(("SwTest.Sample: byte array of the same size (Bytes)", raw, "MB/s"))

    print("Python %s, %s" % (sys.version.split()[0], slidewright.library_path()))
    for name, value, unit in rows:
        print("%-58s %12s %s" % (name, format(int(value), ","), unit))


if __name__ == "__main__":
    main()
