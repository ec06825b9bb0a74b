"""A Python client of the Slidewright library through ctypes and the C
interface: registers the built library in a temporary registry store,
creates the Presentation by ProgID and works its options."""

import json
import os
import struct
import sys
import tempfile
import unittest
import zlib

RUNTIME, LIBRARY, MODULE_DIR = sys.argv[1:4]
sys.argv[1:] = []
sys.path.insert(0, MODULE_DIR)
import sw_automation as swa  # noqa: E402

E_UNEXPECTED, E_NOTIMPL, REGDB_E_CLASSNOTREG = 0x8000FFFF, 0x80004001, 0x80040154


class PythonClient(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        os.environ["SLIDEWRIGHT_REGISTRY"] = os.path.join(cls.tmp.name, "user.reg")
        swa.load(RUNTIME)
        swa.register_server(LIBRARY)

    @classmethod
    def tearDownClass(cls):
        swa.unregister_server(LIBRARY)
        cls.tmp.cleanup()

    def test_presentation_and_options(self):
        p = swa.create("Slidewright.Presentation")
        self.assertEqual(p.call("AddSlideFromFileName", "/tmp/Slide 0.emf", 3), 0)
        self.assertEqual(p.call("addslidefromfilename", "/tmp/Slide 1.emf", 0), 1)
        self.assertTrue(p.LibraryVersion.startswith("1.00 Final\r\n/"))
        options, other = p.Options, p.Options
        self.assertEqual(options.FlashMovieWidth, 640)
        options.FlashMovieWidth = 800
        options.UseRegistry = False
        options.NavigationBarAlign = 260
        self.assertEqual(other.FlashMovieWidth, 800)
        self.assertIs(other.UseRegistry, False)
        self.assertEqual(other.NavigationBarAlign, 4)
        options.OptionsDialogCaption = "Optionen f\u00fcr Pr\u00e4sentation"
        self.assertEqual(other.OptionsDialogCaption, "Optionen f\u00fcr Pr\u00e4sentation")

    def test_errors_carry_description_and_source(self):
        unbound = swa.create("Slidewright.PresentationOptions")
        with self.assertRaises(swa.AutomationError) as caught:
            unbound.FlashMovieWidth
        self.assertEqual(caught.exception.hresult, E_UNEXPECTED)
        self.assertIn("not bound", caught.exception.description)
        self.assertEqual(caught.exception.source, "Slidewright.PresentationOptions")
        with self.assertRaises(swa.AutomationError) as caught:
            unbound.call("___init", 123456)
        self.assertIn("Invalid options handle", caught.exception.description)
        with self.assertRaises(swa.AutomationError) as caught:
            swa.create("Slidewright.Presentation").call("ShowOptionsDialog", 0)
        self.assertEqual(caught.exception.hresult, E_NOTIMPL)
        self.assertIn("not available", caught.exception.description)
        with self.assertRaises(swa.AutomationError) as caught:
            swa.create("No.Such.Class")
        self.assertEqual(caught.exception.hresult, REGDB_E_CLASSNOTREG)

    def test_edge_case_table(self):
        table = load_cases()
        for case in table["cases"]:
            with self.subTest(case["name"]), tempfile.TemporaryDirectory() as folder:
                run_case(self, table, case, folder)


CASES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "presentation_cases.json")


def load_cases():
    with open(CASES, encoding="utf-8") as f:
        return json.load(f)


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


def run_case(test, table, case, folder):
    def path(name):
        return os.path.join(folder, name)

    def read(name):
        with open(path(name), "rb") as f:
            return f.read()

    for name, (w, h, rgb) in table["pictures"].items():
        with open(path(name), "wb") as f:
            f.write(solid_bmp(w, h, rgb))
    p = swa.create("Slidewright.Presentation")
    views = {}

    def view(n):
        if n not in views:
            views[n] = p.Options
        return views[n]

    view(0).UseRegistry = False
    for step in case["steps"]:
        if "add" in step:
            test.assertEqual(p.call("AddSlideFromFileName", path(step["add"]), step["delay"]), step["index"])
        elif "put" in step:
            setattr(p, step["put"], step["value"])
        elif "option" in step:
            setattr(view(step.get("view", 0)), step["option"], step["value"])
        elif "expect_option" in step:
            test.assertEqual(getattr(view(step["view"]), step["expect_option"]), step["value"])
        elif "generate" in step:
            test.assertIs(p.GenerateFlashPresentation, True)
        elif "save" in step:
            p.call("SaveToFile", path(step["save"]))
        elif "same_bytes" in step:
            first, second = step["same_bytes"]
            test.assertEqual(read(first), read(second))
        elif "labels" in step:
            labels = frame_labels(read(step["labels"]))
            for label in step["has"]:
                test.assertIn(label, labels)
            for label in step["lacks"]:
                test.assertNotIn(label, labels)
        elif "fails" in step:
            with test.assertRaises(swa.AutomationError) as caught:
                getattr(p, step["fails"])
            description = step["description"]
            if description.startswith("$"):
                description = table[description[1:]]
            test.assertEqual(caught.exception.hresult, int(step["hresult"], 16))
            test.assertEqual(caught.exception.description, description)
            test.assertEqual(caught.exception.source, step["source"])
        elif "image_equals" in step:
            data = read(step["image_equals"])
            test.assertEqual(p.BinaryImage, data)
            test.assertEqual(p.BinaryImageSize, len(data))
            if "first" in step:
                test.assertEqual(data[:1], step["first"].encode("ascii"))
        elif "whole_movie" in step:
            tags = swf_tags(read(step["whole_movie"]))
            test.assertEqual(tags[-1][0], 0, "the end tag closes the movie")
        elif "release" in step:
            view(0)
            p = None
        else:
            raise ValueError("unknown step %r" % step)


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)
