"""slidewright register / unregister on the built library, with the
registry store in a temporary file: the library's classes appear under
Software\\Classes and are removed again; an out-of-process server is
registered by its command line."""

import os
import subprocess
import sys
import tempfile
import unittest

TOOL, LIBRARY = sys.argv[1:3]
sys.argv[1:] = []

PRESENTATION_KEY = "[HKEY_CURRENT_USER\\Software\\Classes\\Slidewright.Presentation]"
INPROC = "@=\"%s\"" % os.path.realpath(LIBRARY)


class RegisterCommand(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.store = os.path.join(self.tmp.name, "user.reg")
        self.env = dict(os.environ, SLIDEWRIGHT_REGISTRY=self.store)

    def tearDown(self):
        self.tmp.cleanup()

    def run_tool(self, *args, ok=True):
        done = subprocess.run([TOOL, *args], env=self.env, capture_output=True, text=True, timeout=60)
        if ok:
            self.assertEqual(done.returncode, 0, done.stderr)
        return done

    def store_text(self):
        with open(self.store, encoding="utf-8") as f:
            return f.read()

    def test_register_and_unregister_the_library(self):
        for args in ([LIBRARY], []):  # explicit path, then the library of this build
            self.run_tool("register", *args)
            text = self.store_text()
            self.assertIn(PRESENTATION_KEY, text)
            self.assertIn("Slidewright.PresentationOptions", text)
            self.assertIn("Slidewright.PPTToPresentationAddon", text)
            self.assertIn(INPROC, text)
            self.assertIn('"ThreadingModel"="Apartment"', text)
            self.run_tool("unregister", *args)
            text = self.store_text()
            self.assertNotIn("Slidewright", text)
            self.assertNotIn("InprocServer32", text)

    def test_office_stand_in(self):
        # Registered with the library of this build when LibreOffice Impress
        # and python3-uno are installed, and alone with --office.
        office_installed = (os.path.exists("/usr/lib/libreoffice/program/soffice.bin")
                            and os.path.exists("/usr/lib/python3/dist-packages/uno.py"))
        for args in ([], ["--office"]):
            done = self.run_tool("register", *args, ok=office_installed or not args)
            text = self.store_text() if os.path.exists(self.store) else ""
            if not office_installed:
                self.assertIn("python3-uno" if os.path.exists("/usr/lib/libreoffice/program/soffice.bin")
                              else "libreoffice-impress", done.stderr)
                self.assertNotIn("PowerPoint.Application", text)
                continue
            self.assertIn("[HKEY_CURRENT_USER\\Software\\Classes\\PowerPoint.Application\\CLSID]", text)
            # The interpreter that imports uno, and the server script of this build.
            self.assertRegex(text, r'LocalServer32\]\n@="\\"/usr/bin/python3\\" \\"/[^"]*/office_server.py\\""')
            self.assertNotIn("InprocServer32]\n@=\"/usr/bin/python3", text)
            self.run_tool("unregister", *args)
            self.assertNotIn("PowerPoint.Application", self.store_text())

    def test_not_a_server_library(self):
        done = self.run_tool("register", "/nonexistent/libNothing.so", ok=False)
        self.assertEqual(done.returncode, 1)
        self.assertIn("libNothing.so", done.stderr)

    def test_out_of_process_server(self):
        clsid = "{6D3F1C52-9B7A-4E0C-8F21-3A5B7C9D0E14}"
        self.run_tool("register", "--progid", "Test.Server", "--clsid", clsid,
                      "--command", 'python3 "/opt/test server.py"')
        text = self.store_text()
        self.assertIn("[HKEY_CURRENT_USER\\Software\\Classes\\CLSID\\%s\\LocalServer32]" % clsid, text)
        self.assertIn("Test.Server", text)
        self.run_tool("unregister", "--progid", "Test.Server", "--clsid", clsid)
        self.assertNotIn("Test.Server", self.store_text())
        done = self.run_tool("register", "--progid", "Test.Server", "--clsid", "nonsense",
                             "--command", "x", ok=False)
        self.assertEqual(done.returncode, 2)


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)
