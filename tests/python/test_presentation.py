"""The Slidewright library end to end through the slidewright package:
the Presentation object's edge-case table (the data the C client runs too),
its options, and failures with their code, description and source."""

import json
import os
import struct
import zlib

import pytest

import slidewright
from slidewright import AutomationError

E_UNEXPECTED, E_NOTIMPL = 0x8000FFFF, 0x80004001


def test_presentation_and_options(slidewright_library):
    p = slidewright.Dispatch("Slidewright.Presentation")
    assert p.AddSlideFromFileName("/tmp/Slide 0.emf", 3) == 0
    assert p.addslidefromfilename("/tmp/Slide 1.emf", 0) == 1
    assert p.LibraryVersion == "1.00 Final\r\n" + os.path.realpath(slidewright_library)
    options, other = p.Options, p.Options
    assert options.FlashMovieWidth == 640
    options.FlashMovieWidth = 800
    options.UseRegistry = False
    options.NavigationBarAlign = 260
    assert other.FlashMovieWidth == 800
    assert other.UseRegistry is False
    assert other.NavigationBarAlign == 4
    options.OptionsDialogCaption = "Optionen f\u00fcr Pr\u00e4sentation"
    assert other.OptionsDialogCaption == "Optionen f\u00fcr Pr\u00e4sentation"


def test_errors_carry_description_and_source(slidewright_library):
    unbound = slidewright.Dispatch("Slidewright.PresentationOptions")
    with pytest.raises(AutomationError) as caught:
        unbound.FlashMovieWidth
    assert caught.value.hresult == E_UNEXPECTED
    assert "not bound" in caught.value.description
    assert caught.value.source == "Slidewright.PresentationOptions"
    assert caught.value.member == "FlashMovieWidth"
    with pytest.raises(AutomationError) as caught:
        unbound.call("___init", 123456)
    assert "Invalid options handle" in caught.value.description


def test_options_dialog_without_display_fails_and_the_object_carries_on(slidewright_library, monkeypatch):
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        monkeypatch.delenv(name, raising=False)
    p = slidewright.Dispatch("Slidewright.Presentation")
    with pytest.raises(AutomationError) as caught:
        p.ShowOptionsDialog(0)
    plugin = os.path.join(os.path.dirname(slidewright_library), "slidewright-options-dialog.so")
    if os.path.exists(plugin):
        assert caught.value.hresult == E_UNEXPECTED
        assert "there is no display" in caught.value.description
    else:
        assert caught.value.hresult == E_NOTIMPL
        assert "not available" in caught.value.description
    assert caught.value.source == "Slidewright.Presentation"
    assert p.AddSlideFromFileName("/tmp/x.bmp", 1) == 0


def test_failing_save_raises_with_the_library_description_and_source(slidewright_library, tmp_path):
    p = slidewright.Dispatch("Slidewright.Presentation")
    p.Options.UseRegistry = False
    picture = tmp_path / "red.bmp"
    picture.write_bytes(solid_bmp(8, 8, "CC2020"))
    p.AddSlideFromFileName(str(picture), 1)
    target = tmp_path / "no such folder" / "show.swf"
    with pytest.raises(AutomationError) as caught:
        p.SaveToFile(str(target))
    e = caught.value
    assert (e.hresult, e.source, e.member) == (E_UNEXPECTED, "Slidewright.Presentation", "SaveToFile")
    assert str(target) in e.description
    assert str(e) == "%s (Slidewright.Presentation, 0x8000FFFF)" % e.description
    assert not target.exists()
    missing = tmp_path / "missing.bmp"
    q = slidewright.Dispatch("Slidewright.Presentation")
    q.Options.UseRegistry = False
    q.AddSlideFromFileName(str(missing), 1)
    with pytest.raises(AutomationError) as caught:
        q.SaveToFile(str(tmp_path / "show.swf"))
    assert caught.value.description == "File %s not found" % missing
    assert caught.value.hresult == E_UNEXPECTED


CASES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "presentation", "presentation_cases.json")
with open(CASES, encoding="utf-8") as _f:
    TABLE = json.load(_f)


@pytest.mark.parametrize("case", TABLE["cases"], ids=lambda c: c["name"])
def test_edge_case_table(slidewright_library, case, tmp_path):
    run_case(TABLE, case, str(tmp_path))


def solid_bmp(width, height, rgb):
    """A 24-bit BMP of one colour: file and info headers, bottom-up rows
    padded to 4 bytes."""
    stride = (width * 3 + 3) // 4 * 4
    r, g, b = bytes.fromhex(rgb)
    row = bytes([b, g, r]) * width + bytes(stride - width * 3)
    image = row * height
    return (b"BM" + struct.pack("<IHHI", 54 + len(image), 0, 0, 54) +
            struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(image), 2835, 2835, 0, 0) + image)


def swf_tags(data):
    """(code, body) of each top-level tag of a SWF file; raises on a file
    whose tags do not fill it exactly."""
    signature, length = data[:3], struct.unpack("<I", data[4:8])[0]
    if signature == b"CWS":
        body = zlib.decompress(data[8:])
    elif signature == b"FWS":
        body = data[8:]
    else:
        raise ValueError("not a zlib or uncompressed SWF file")
    if len(body) + 8 != length:
        raise ValueError("the header's length disagrees with the file")
    nbits = body[0] >> 3
    pos = (5 + 4 * nbits + 7) // 8 + 4  # frame rectangle, rate, count
    tags = []
    while pos < len(body):
        code_len = struct.unpack("<H", body[pos:pos + 2])[0]
        pos += 2
        code, size = code_len >> 6, code_len & 0x3F
        if size == 0x3F:
            size = struct.unpack("<I", body[pos:pos + 4])[0]
            pos += 4
        tags.append((code, body[pos:pos + size]))
        pos += size
        if pos > len(body):
            raise ValueError("a tag runs past the end")
    return tags


def frame_labels(data):
    return [body.split(b"\0")[0].decode("utf-8") for code, body in swf_tags(data) if code == 43]


def run_case(table, case, folder):
    def path(name):
        return os.path.join(folder, name)

    def read(name):
        with open(path(name), "rb") as f:
            return f.read()

    for name, (w, h, rgb) in table["pictures"].items():
        with open(path(name), "wb") as f:
            f.write(solid_bmp(w, h, rgb))
    p = slidewright.Dispatch("Slidewright.Presentation")
    views = {}

    def view(n):
        if n not in views:
            views[n] = p.Options
        return views[n]

    view(0).UseRegistry = False
    for step in case["steps"]:
        if "add" in step:
            assert p.AddSlideFromFileName(path(step["add"]), step["delay"]) == step["index"]
        elif "put" in step:
            setattr(p, step["put"], step["value"])
        elif "option" in step:
            setattr(view(step.get("view", 0)), step["option"], step["value"])
        elif "expect_option" in step:
            assert getattr(view(step["view"]), step["expect_option"]) == step["value"]
        elif "generate" in step:
            assert p.GenerateFlashPresentation() is True
        elif "save" in step:
            p.SaveToFile(path(step["save"]))
        elif "same_bytes" in step:
            first, second = step["same_bytes"]
            assert read(first) == read(second)
        elif "labels" in step:
            labels = frame_labels(read(step["labels"]))
            for label in step["has"]:
                assert label in labels
            for label in step["lacks"]:
                assert label not in labels
        elif "fails" in step:
            with pytest.raises(AutomationError) as caught:
                getattr(p, step["fails"])
            description = step["description"]
            if description.startswith("$"):
                description = table[description[1:]]
            assert caught.value.hresult == int(step["hresult"], 16)
            assert caught.value.description == description
            assert caught.value.source == step["source"]
            assert caught.value.member == step["fails"]
        elif "image_equals" in step:
            data = read(step["image_equals"])
            assert p.BinaryImage == data
            assert p.BinaryImageSize == len(data)
            if "first" in step:
                assert data[:1] == step["first"].encode("ascii")
        elif "whole_movie" in step:
            tags = swf_tags(read(step["whole_movie"]))
            assert tags[-1][0] == 0, "the end tag closes the movie"
        elif "release" in step:
            view(0)
            p = None
        else:
            raise ValueError("unknown step %r" % step)
