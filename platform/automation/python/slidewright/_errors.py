"""The exceptions of the package and the HRESULT values it names."""

E_NOTIMPL = 0x80004001
E_POINTER = 0x80004003
E_ABORT = 0x80004004
E_FAIL = 0x80004005
E_UNEXPECTED = 0x8000FFFF
E_INVALIDARG = 0x80070057
DISP_E_MEMBERNOTFOUND = 0x80020003
DISP_E_TYPEMISMATCH = 0x80020005
DISP_E_UNKNOWNNAME = 0x80020006
DISP_E_OVERFLOW = 0x8002000A
DISP_E_BADINDEX = 0x8002000B
DISP_E_BADPARAMCOUNT = 0x8002000E
REGDB_E_CLASSNOTREG = 0x80040154
MK_E_UNAVAILABLE = 0x800401E3
RPC_E_DISCONNECTED = 0x80010108
RPC_E_WRONG_THREAD = 0x8001010E


class AutomationError(Exception):
    """A failed automation call: the server's HRESULT (as an unsigned
    32-bit number), description and source, and the member that was called
    (None for a creation). Printed as "description (source, 0x8000FFFF)"."""

    def __init__(self, hresult, description, source="", member=None):
        self.hresult = hresult & 0xFFFFFFFF
        self.description = description
        self.source = source
        self.member = member
        super().__init__(str(self))

    def __str__(self):
        where = "%s, 0x%08X" % (self.source, self.hresult) if self.source else "0x%08X" % self.hresult
        return "%s (%s)" % (self.description, where)

    def __reduce__(self):
        return (type(self), (self.hresult, self.description, self.source, self.member))


class UnknownMemberError(AutomationError, AttributeError):
    """The object has no member of that name (also an AttributeError, so that
    hasattr() and getattr() with a default work)."""


class WrongThreadError(AutomationError):
    """An object was used on another thread than the one it belongs to."""
