"""slidewright office info / export, through "PowerPoint.Application"
registered as the scripted fake in a temporary registry store: the command
makes the clients' calls and prints or writes what the fake's description
holds."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

TOOL, SERVER = sys.argv[1:3]
sys.argv[1:] = []
CLSID = "{6D3F1C52-9B7A-4E0C-8F21-3A5B7C9D0E14}"


class OfficeCommand(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.env = dict(os.environ, SLIDEWRIGHT_REGISTRY=os.path.join(self.tmp.name, "user.reg"))
        gif = os.path.join(self.tmp.name, "picture.gif")
        with open(gif, "wb") as f:
            f.write(b"GIF89a picture")
        description = os.path.join(self.tmp.name, "fake.json")
        with open(description, "w") as f:
            json.dump({"slides": [{"advance_time": 2.5}, {"advance_time": 0}, {"advance_time": 10.25}],
                       "pictures": {"gif": gif},
                       "fail": [{"call": "Open", "message": "Damaged deck"}] if "fail" in self._testMethodName else []},
                      f)
        self.run_tool("register", "--progid", "PowerPoint.Application", "--clsid", CLSID,
                      "--command", '/usr/bin/python3 "%s" --fake "%s"' % (SERVER, description))
        self.gif = gif

    def tearDown(self):
        self.tmp.cleanup()

    def run_tool(self, *args, status=0):
        done = subprocess.run([TOOL, *args], env=self.env, capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, status, done.stderr)
        return done

    def test_info_and_export(self):
        out = self.run_tool("office", "info", "/any/deck.ppt").stdout
        self.assertEqual(out, "slides: 3\nslide 1: advance 2.5 s\nslide 2: advance 0 s\n"
                              "slide 3: advance 10.25 s\n")
        folder = os.path.join(self.tmp.name, "out")
        out = self.run_tool("office", "export", "/any/deck.ppt", folder, "--format", "gif").stdout
        names = ["slide-%d.gif" % i for i in (1, 2, 3)]
        self.assertEqual(out.split(), [os.path.join(folder, n) for n in names])
        for n in names:
            with open(os.path.join(folder, n), "rb") as f:
                self.assertEqual(f.read(), b"GIF89a picture")

    def test_fail_reports_the_office_message(self):
        done = self.run_tool("office", "info", "/any/deck.ppt", status=1)
        self.assertIn("Damaged deck", done.stderr)
        self.run_tool("office", "export", "/any/deck.ppt", "/tmp", "--format", "bmp", status=2)


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)
