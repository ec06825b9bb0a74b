"""A Python client of the Slidewright library through ctypes and the C
interface: registers the built library in a temporary registry store,
creates the Presentation by ProgID and works its options."""

import os
import sys
import tempfile
import unittest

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
            swa.create("Slidewright.Presentation").call("SaveToFile", "/tmp/x.swf")
        self.assertEqual(caught.exception.hresult, E_NOTIMPL)
        with self.assertRaises(swa.AutomationError) as caught:
            swa.create("No.Such.Class")
        self.assertEqual(caught.exception.hresult, REGDB_E_CLASSNOTREG)


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)
