"""Server side of the Slidewright out-of-process automation protocol.

An out-of-process automation server is a program registered with a
LocalServer32 command line. The client starts it with a connected stream as
standard input and output and speaks line-based JSON (one UTF-8 object per
line); see docs/automation.md. This module does the protocol work: a server
program calls serve() with a function that makes its top-level object, and
exposes members as ordinary Python attributes:

- a property get reads an attribute (called when it is a method);
- a property put calls put_<Name>(value) when it exists, else sets the
  attribute;
- a method call calls the attribute with the arguments;
- member names are matched without regard to case.

Values: None, bool, int (32-bit; larger become float), float, str, Bytes and
any other object (passed as a reference the client can call). Raise
AutomationError to fail a call with a chosen HRESULT; any other exception
fails it with E_FAIL and its text. Log to standard error only: standard
output carries the protocol.
"""

import base64
import json
import sys

E_FAIL = 0x80004005
E_UNEXPECTED = 0x8000FFFF
DISP_E_MEMBERNOTFOUND = 0x80020003
MK_E_UNAVAILABLE = 0x800401E3
DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT = 1, 2, 4


class AutomationError(Exception):
    """A failure reported to the client with its HRESULT and description."""

    def __init__(self, description, hresult=E_FAIL, source=None):
        super().__init__(description)
        self.description = description
        self.hresult = hresult
        self.source = source


class Bytes:
    """A byte array with a lower bound (a SAFEARRAY of bytes)."""

    def __init__(self, data, lbound=0):
        self.data = bytes(data)
        self.lbound = lbound


def _signed(code):
    code &= 0xFFFFFFFF
    return code - (1 << 32) if code & 0x80000000 else code


class _Server:
    def __init__(self, create, source):
        self.create = create
        self.source = source
        self.objects = {}
        self.next_handle = 1

    def encode(self, value):
        if value is None or isinstance(value, (bool, str)):
            return value
        if isinstance(value, int):
            return value if -2**31 <= value < 2**31 else float(value)
        if isinstance(value, float):
            return value
        if isinstance(value, Bytes):
            return {"bytes": base64.b64encode(value.data).decode("ascii"), "lbound": value.lbound}
        handle = self.next_handle
        self.next_handle += 1
        self.objects[handle] = value
        return {"object": handle}

    def decode(self, value):
        if isinstance(value, dict):
            if "object" in value:
                return None if value["object"] is None else self.objects[value["object"]]
            if "bytes" in value:
                return Bytes(base64.b64decode(value["bytes"]), value.get("lbound", 0))
            if value.get("null"):
                return None
            raise AutomationError("Unknown value form", E_UNEXPECTED)
        return value

    @staticmethod
    def find(obj, name):
        lower = name.lower()
        for attr in dir(obj):
            if attr.lower() == lower and not attr.startswith("_"):
                return attr
        return None

    def invoke(self, obj, member, flags, args):
        if flags & DISPATCH_PROPERTYPUT:
            setter = self.find(obj, "put_" + member)
            if setter:
                return getattr(obj, setter)(*args)
            attr = self.find(obj, member)
            if attr is None or callable(getattr(obj, attr)) or len(args) != 1:
                raise AutomationError("Member not found: " + member, DISP_E_MEMBERNOTFOUND)
            setattr(obj, attr, args[0])
            return None
        attr = self.find(obj, member)
        if attr is None:
            raise AutomationError("Member not found: " + member, DISP_E_MEMBERNOTFOUND)
        value = getattr(obj, attr)
        if callable(value):
            return value(*args)
        if args:
            return value[args[0]] if len(args) == 1 else value[tuple(args)]
        return value

    def handle(self, request):
        op = request.get("op")
        if op == "create":
            obj = self.create(request.get("progid", ""), bool(request.get("active")))
            if obj is None:
                raise AutomationError("Operation unavailable", MK_E_UNAVAILABLE)
            return self.encode(obj)
        if op == "invoke":
            obj = self.objects.get(request.get("object"))
            if obj is None:
                raise AutomationError("Unknown object", E_UNEXPECTED)
            args = [self.decode(a) for a in request.get("args", [])]
            return self.encode(self.invoke(obj, request.get("member", ""), request.get("flags", 1), args))
        if op == "release":
            self.objects.pop(request.get("object"), None)
            return None
        raise AutomationError("Unknown operation: %s" % op, E_UNEXPECTED)


def serve(create, source="", stdin=None, stdout=None):
    """Answers requests until the client closes the connection.

    create(progid, active) returns the new top-level object; with active
    true it returns the running instance, or None when none runs.
    """
    stdin = stdin or sys.stdin.buffer
    stdout = stdout or sys.stdout.buffer
    server = _Server(create, source)
    for line in stdin:
        if not line.strip():
            continue
        request = json.loads(line)
        reply = {"id": request.get("id")}
        try:
            reply["result"] = server.handle(request)
        except AutomationError as e:
            reply["error"] = {"hresult": _signed(e.hresult), "description": e.description,
                              "source": e.source or source}
        except Exception as e:  # every failure goes back to the client
            reply["error"] = {"hresult": _signed(E_FAIL), "description": str(e), "source": source}
        stdout.write((json.dumps(reply) + "\n").encode("utf-8"))
        stdout.flush()
