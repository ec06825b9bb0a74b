"""A scripted "PowerPoint.Application" for tests of its clients: the same
objects and members as the office stand-in, over a back end that a small
JSON description drives, for what a real office cannot be made to do on
demand (an Open that fails with a given text, an Export that fails at
slide 3). Registered as

    /usr/bin/python3 office_server.py --fake DESCRIPTION.json

Description (every key optional):

    {
      "version": "9.0",                       the Version text (default 16.0)
      "running": true,                        the running-object look-up finds it
      "slides": [                             the deck every Open returns
        {"advance_time": 2.5, "picture": "/abs/slide1.emf"},
        {"advance_time": 0}
      ],
      "pictures": {"emf": "/abs/a.emf", "gif": "/abs/a.gif"},
                                              what Export writes for a slide
                                              without a picture of its own
      "fail": [                               failures at chosen calls
        {"call": "Open", "message": "The file is damaged"},
        {"call": "Export", "slide": 3, "message": "Disk full"},
        {"call": "AdvanceTime", "slide": 2, "message": "..."},
        {"call": "Count", "message": "..."}
      ],
      "log": "/abs/calls.log"                 one line per call ("Attach new" or
                                              "Attach running", "Open PATH",
                                              "Export N KIND PATH", "Quit"), for checks
    }

An Export without a picture writes a file holding the filter name. Slides
count from 1 in the description, as clients count them.
"""

import json
import os
import shutil

import sw_local_server as sls
import ppt_objects


class FakeOffice:
    def __init__(self, description):
        self.d = description

    def log(self, text):
        path = self.d.get("log")
        if path:
            with open(path, "a", encoding="utf-8") as f:
                f.write(text + "\n")

    def failure(self, call, slide=None):
        for f in self.d.get("fail", []):
            if f.get("call", "").lower() == call.lower() and f.get("slide") in (None, slide):
                ppt_objects.fail(f.get("message", call + " failed"))

    def open(self, path):
        self.log("Open %s" % path)
        self.failure("Open")
        return FakeDeck(self, path)

    def quit(self):
        self.log("Quit")


class FakeDeck:
    def __init__(self, office, path):
        self.office = office
        self.path = path

    def hold(self):
        pass

    def drop(self):
        pass

    def slides(self):
        return self.office.d.get("slides", [])

    def count(self):
        self.office.failure("Count")
        return len(self.slides())

    def advance_time(self, i):
        self.office.failure("AdvanceTime", i + 1)
        return float(self.slides()[i].get("advance_time", 0))

    def export(self, i, path, kind):
        self.office.log("Export %d %s %s" % (i + 1, kind, path))
        self.office.failure("Export", i + 1)
        slide = self.slides()[i]
        picture = slide.get("picture") or self.office.d.get("pictures", {}).get(kind)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if picture:
            shutil.copyfile(picture, path)
        else:
            with open(path, "w") as f:
                f.write(kind.upper())


def serve_fake(description_path):
    with open(description_path, encoding="utf-8") as f:
        description = json.load(f)
    office = FakeOffice(description)

    def create(progid, active, environment=None):
        if active and not description.get("running"):
            return None
        office.log("Attach running" if active else "Attach new")
        env = {ppt_objects.VERSION_VARIABLE: description["version"]} if "version" in description else {}
        return ppt_objects.Application(office, env)

    sls.serve(create, ppt_objects.SOURCE)
