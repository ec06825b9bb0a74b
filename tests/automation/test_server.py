"""A small out-of-process automation server for the proxy tests."""

import os
import sys
import time

sys.path.insert(0, sys.argv[1])  # folder of sw_local_server.py
import sw_local_server as sls  # noqa: E402


class Child:
    def __init__(self, n):
        self.Index = n


class Calculator:
    _default_member = "Child"

    def __init__(self):
        self.Name = "calc"
        self.Items = [Child(0), Child(1), Child(2)]

    def Add(self, a, b):
        return a + b

    def Echo(self, value):
        return value

    def Fail(self, message):
        raise sls.AutomationError(message, 0x80004004, "Test.Calculator")

    def Crash(self):
        raise ValueError("plain python failure")

    def Child(self, n):
        return Child(n)

    def SameObject(self, child):
        return child.Index

    def Exit(self):
        os._exit(3)

    def Hang(self):
        time.sleep(3600)


# TEST_SERVER_DESCRIBE: "none" answers describe with an error (a server
# that does not describe its objects), "malformed" with a table of the wrong
# form.
if os.environ.get("TEST_SERVER_DESCRIBE") == "none":
    def _no_describe(obj):
        raise sls.AutomationError("Unknown operation: describe", sls.E_UNEXPECTED)
    sls._Server.describe = staticmethod(_no_describe)
elif os.environ.get("TEST_SERVER_DESCRIBE") == "malformed":
    sls._Server.describe = staticmethod(lambda obj: {"members": [{"name": 5, "kind": "get"}]})


def create(progid, active):
    if active and os.environ.get("TEST_SERVER_RUNNING") != "1":
        return None
    return Calculator()


sls.serve(create, source="Test.Calculator")
