"""BinaryImage written to a file by a Python client plays in Ruffle: a show
of two image slides shows the first, and the second after Space."""

import os
import struct
import sys

import slidewright

sys.path.insert(0, os.environ["SW_PLAYER_DIR"])
import harness_client  # noqa: E402

RED, GREEN = (0xCC, 0x20, 0x20), (0x20, 0xA0, 0x40)


def solid_bmp(width, height, rgb):
    stride = (width * 3 + 3) // 4 * 4
    row = bytes([rgb[2], rgb[1], rgb[0]]) * width + bytes(stride - width * 3)
    image = row * height
    return (b"BM" + struct.pack("<IHHI", 54 + len(image), 0, 0, 54) +
            struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(image), 2835, 2835, 0, 0) + image)


def near(rgba, rgb, tolerance=8):
    return all(abs(a - b) <= tolerance for a, b in zip(rgba, rgb)) and rgba[3] == 255


def test_binary_image_plays(slidewright_library, tmp_path):
    p = slidewright.Dispatch("Slidewright.Presentation")
    p.Options.UseRegistry = False
    for name, colour in (("red.bmp", RED), ("green.bmp", GREEN)):
        (tmp_path / name).write_bytes(solid_bmp(32, 24, colour))
        p.AddSlideFromFileName(str(tmp_path / name), 0)  # waits for the viewer
    p.GenerateInMemoryFile = True
    image = p.BinaryImage
    assert isinstance(image, bytes) and image[:3] == b"CWS"
    assert len(image) == p.BinaryImageSize
    out = os.path.join(os.environ["SW_PLAYER_OUT"], "python")
    os.makedirs(out, exist_ok=True)
    movie = os.path.join(out, "binary-image.swf")
    with open(movie, "wb") as f:
        f.write(image)

    report = harness_client.play([movie, "--time", "2000", "--key", "1000:Space",
                                  "--probe", "600:100,100", "--probe", "1800:100,100"])
    assert report.get("loaded") and not report.get("loadFailed") and not report.get("timedOut"), report
    assert not report.get("errors"), report["errors"]
    assert report["header"]["signature"] == "CWS"
    colours = {p["time"]: p["rgba"] for p in report["probes"]}
    assert near(colours[600], RED), colours
    assert near(colours[1800], GREEN), colours
