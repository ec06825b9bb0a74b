"""Slidewright automation for Python: create objects by ProgID and call
them late-bound, by member name, as any automation client does.

    import slidewright
    presentation = slidewright.Dispatch("Slidewright.Presentation")
    presentation.AddSlideFromFileName("/tmp/slide1.bmp", 5)
    presentation.Options.FlashMovieWidth = 800
    presentation.SaveToFile("/tmp/show.swf")

Pure Python over ctypes and the C interface of the automation run time,
libsw_automation.so (found as described in slidewright._library). See
docs/python.md."""

import ctypes

from ._errors import (DISP_E_BADINDEX, DISP_E_BADPARAMCOUNT, DISP_E_MEMBERNOTFOUND, DISP_E_OVERFLOW,
                      DISP_E_TYPEMISMATCH, DISP_E_UNKNOWNNAME, E_ABORT, E_FAIL, E_INVALIDARG, E_NOTIMPL,
                      E_POINTER, E_UNEXPECTED, MK_E_UNAVAILABLE, REGDB_E_CLASSNOTREG, RPC_E_DISCONNECTED,
                      RPC_E_WRONG_THREAD, AutomationError, UnknownMemberError, WrongThreadError)
from ._library import ABI_VERSION, lib as _lib
from ._objects import AutomationObject, flush_releases as _flush_releases, wrap as _wrap

__all__ = ["Dispatch", "GetActiveObject", "AutomationObject", "AutomationError", "UnknownMemberError",
           "WrongThreadError", "register_server", "unregister_server", "live_objects", "library_path",
           "ABI_VERSION"]


def _progid(progid):
    if not isinstance(progid, str):
        raise TypeError("a ProgID is a str, not %s" % type(progid).__name__)
    return progid.encode("utf-8")


def _made(hr, out):
    if hr < 0:
        from ._objects import _error
        raise _error()
    return _wrap(out.value)


def Dispatch(progid):
    """A new object of the class registered for `progid` (registry look-up,
    then the registered server: a library loaded into this process or a
    program started for it). Raises AutomationError, with
    REGDB_E_CLASSNOTREG when the ProgID is not registered."""
    _flush_releases()
    out = ctypes.c_void_p()
    return _made(_lib.sw_create(_progid(progid), ctypes.byref(out)), out)


def GetActiveObject(progid):
    """The running instance of the class of `progid`; raises
    AutomationError with MK_E_UNAVAILABLE when none runs."""
    _flush_releases()
    out = ctypes.c_void_p()
    return _made(_lib.sw_get_active(_progid(progid), ctypes.byref(out)), out)


def register_server(path):
    """Loads a server library and calls its DllRegisterServer."""
    if _lib.sw_register_server(_progid(path)) < 0:
        from ._objects import _error
        raise _error()


def unregister_server(path):
    """Loads a server library and calls its DllUnregisterServer."""
    if _lib.sw_unregister_server(_progid(path)) < 0:
        from ._objects import _error
        raise _error()


def live_objects():
    """How many automation objects and out-of-process proxies are alive in
    this process (for leak checks)."""
    return _lib.sw_live_objects()


def library_path():
    """The path of the loaded C interface library."""
    return _lib.path
