"""The scripted fake "PowerPoint.Application" (office_server.py --fake),
spoken to over the out-of-process wire protocol as the run time's proxy
speaks it: the description's version, slides, pictures and failures, the
collection's default member, and the index check of Slides.Item."""

import json
import os
import socket
import subprocess
import sys
import tempfile
import unittest

SERVER = sys.argv[1]
sys.argv[1:] = []

DISP_E_BADINDEX = 0x8002000B
MK_E_UNAVAILABLE = 0x800401E3


class Client:
    def __init__(self, description):
        self.ours, theirs = socket.socketpair()
        self.process = subprocess.Popen(["/usr/bin/python3", SERVER, "--fake", description],
                                        stdin=theirs, stdout=theirs)
        theirs.close()
        self.reader = self.ours.makefile("rb")
        self.next_id = 0

    def request(self, **request):
        self.next_id += 1
        request["id"] = self.next_id
        self.ours.sendall((json.dumps(request) + "\n").encode())
        reply = json.loads(self.reader.readline())
        assert reply["id"] == self.next_id
        return reply

    def ok(self, **request):
        reply = self.request(**request)
        if "error" in reply:
            raise AssertionError(reply["error"])
        return reply["result"]

    def get(self, obj, member, *args):
        return self.ok(op="invoke", object=obj["object"], member=member, flags=3, args=list(args))

    def close(self):
        self.reader.close()
        self.ours.close()
        self.process.wait(timeout=60)


class FakeOffice(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.emf = os.path.join(self.tmp.name, "picture.emf")
        with open(self.emf, "wb") as f:
            f.write(b"\x01\x00\x00\x00EMF picture")

    def tearDown(self):
        self.tmp.cleanup()

    def client(self, description):
        path = os.path.join(self.tmp.name, "fake.json")
        with open(path, "w") as f:
            json.dump(description, f)
        c = Client(path)
        self.addCleanup(c.close)
        return c

    def test_scripted_deck(self):
        c = self.client({
            "version": "9.0",
            "slides": [{"advance_time": 2.5, "picture": self.emf}, {}, {"advance_time": 1}],
            "fail": [{"call": "Export", "slide": 3, "message": "Disk full at slide 3"}]})
        self.assertEqual(c.request(op="create", progid="PowerPoint.Application", active=True)["error"]["hresult"],
                         MK_E_UNAVAILABLE - (1 << 32))
        app = c.ok(op="create", progid="PowerPoint.Application", active=False)
        self.assertEqual(c.get(app, "Version"), "9.0")
        deck = c.get(c.get(app, "Presentations"), "Open", "/any/deck.ppt", 0, 0, 0)
        slides = c.get(deck, "Slides")
        self.assertEqual(c.get(slides, "Count"), 3)
        # Item by name and as the default member (an empty member name).
        first = c.get(slides, "Item", 1)
        self.assertEqual(c.get(c.get(first, "SlideShowTransition"), "AdvanceTime"), 2.5)
        second = c.get(slides, "", 2)
        self.assertEqual(c.get(c.get(second, "SlideShowTransition"), "AdvanceTime"), 0.0)
        for index in (0, 4, -1):
            error = c.request(op="invoke", object=slides["object"], member="Item", flags=3, args=[index])["error"]
            self.assertEqual(error["hresult"] & 0xFFFFFFFF, DISP_E_BADINDEX)
            self.assertIn(str(index), error["description"])
            self.assertIn("1 to 3", error["description"])
            self.assertEqual(error["source"], "PowerPoint.Application")
        out = os.path.join(self.tmp.name, "out", "Slide 0.emf")
        c.get(first, "Export", out, "emf")
        with open(out, "rb") as f, open(self.emf, "rb") as g:
            self.assertEqual(f.read(), g.read())
        third = c.get(slides, "Item", 3)
        error = c.request(op="invoke", object=third["object"], member="Export", flags=1,
                          args=[out, "EMF"])["error"]
        self.assertEqual(error["description"], "Disk full at slide 3")
        error = c.request(op="invoke", object=third["object"], member="Export", flags=1,
                          args=[out, "BMP"])["error"]
        for name in ("EMF", "WMF", "GIF"):
            self.assertIn(name, error["description"])

    def test_open_failure_and_running_instance(self):
        c = self.client({"running": True, "fail": [{"call": "Open", "message": "The file is damaged"}]})
        app = c.ok(op="create", progid="PowerPoint.Application", active=True)
        self.assertEqual(c.get(app, "Version"), "16.0")
        presentations = c.get(app, "Presentations")
        error = c.request(op="invoke", object=presentations["object"], member="Open", flags=1,
                          args=["/any/deck.ppt", 0, 0, 0])["error"]
        self.assertEqual(error["description"], "The file is damaged")
        error = c.request(op="invoke", object=presentations["object"], member="Open", flags=1,
                          args=["deck.ppt", 0, 0, 0])["error"]
        self.assertIn("not absolute", error["description"])


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)
