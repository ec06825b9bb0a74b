"""Finds and loads libsw_automation.so, the C interface of the automation
run time (sw_automation_c.h), and declares its functions for ctypes.

The library is the one SLIDEWRIGHT_AUTOMATION_LIBRARY names, else the one
installed with this package (_installed.py, written by the installation),
else whatever the system's loader finds as libsw_automation.so. A library
that cannot be loaded, or one of another interface version, raises
ImportError."""

import ctypes
import os

ABI_VERSION = 1  # SW_AUTOMATION_ABI_VERSION this package is written for
ENVIRONMENT_VARIABLE = "SLIDEWRIGHT_AUTOMATION_LIBRARY"


def _candidates():
    named = os.environ.get(ENVIRONMENT_VARIABLE)
    if named:
        return [named], "named by %s" % ENVIRONMENT_VARIABLE
    try:
        from . import _installed
        return [_installed.LIBRARY], "installed with the package"
    except ImportError:
        return ["libsw_automation.so"], "searched by the system's loader"


class _MemberInfo(ctypes.Structure):
    _fields_ = [("dispid", ctypes.c_int32), ("kind", ctypes.c_int), ("name", ctypes.c_char_p),
                ("help", ctypes.c_char_p), ("result_type", ctypes.c_int),
                ("result_interface", ctypes.c_char_p), ("param_count", ctypes.c_int)]


def _declare(lib):
    p, vp, i32, s, c_int = ctypes.c_void_p, ctypes.POINTER(ctypes.c_void_p), ctypes.c_int32, ctypes.c_char_p, ctypes.c_int
    size_t = ctypes.c_size_t
    signatures = {
        "sw_create": (i32, [s, vp]),
        "sw_get_active": (i32, [s, vp]),
        "sw_invoke": (i32, [p, s, c_int, vp, c_int, vp]),
        "sw_addref": (p, [p]),
        "sw_release": (None, [p]),
        "sw_live_objects": (c_int, []),
        "sw_get_type_info": (i32, [p, vp]),
        "sw_type_info_name": (s, [p]),
        "sw_type_info_guid": (s, [p]),
        "sw_type_info_count": (c_int, [p]),
        "sw_type_info_member": (i32, [p, c_int, ctypes.POINTER(_MemberInfo)]),
        "sw_type_info_param": (i32, [p, c_int, c_int, ctypes.POINTER(s), ctypes.POINTER(c_int)]),
        "sw_type_info_free": (None, [p]),
        "sw_error_description": (s, []),
        "sw_error_source": (s, []),
        "sw_error_code": (i32, []),
        "sw_register_server": (i32, [s]),
        "sw_unregister_server": (i32, [s]),
        "sw_variant_empty": (p, []),
        "sw_variant_i4": (p, [i32]),
        "sw_variant_r8": (p, [ctypes.c_double]),
        "sw_variant_bool": (p, [c_int]),
        "sw_variant_utf16": (p, [ctypes.c_char_p, size_t]),
        "sw_variant_bytes": (p, [ctypes.c_char_p, size_t, i32]),
        "sw_variant_object": (p, [p]),
        "sw_variant_free": (None, [p]),
        "sw_variant_type": (c_int, [p]),
        "sw_variant_to_i4": (i32, [p, ctypes.POINTER(i32)]),
        "sw_variant_to_r8": (i32, [p, ctypes.POINTER(ctypes.c_double)]),
        "sw_variant_to_bool": (i32, [p, ctypes.POINTER(c_int)]),
        "sw_variant_to_utf16": (i32, [p, vp, ctypes.POINTER(size_t)]),
        "sw_variant_bytes_get": (i32, [p, vp, ctypes.POINTER(size_t), ctypes.POINTER(i32)]),
        "sw_variant_to_object": (i32, [p, vp]),
        "sw_free": (None, [p]),
    }
    for name, (restype, argtypes) in signatures.items():
        fn = getattr(lib, name)
        fn.restype, fn.argtypes = restype, argtypes


def load():
    """The loaded library, with its functions declared; raises ImportError."""
    paths, how = _candidates()
    path = paths[0]
    try:
        lib = ctypes.CDLL(path)
    except OSError as e:
        raise ImportError("Cannot load the Slidewright automation library %s (%s): %s. Install Slidewright "
                          "(cmake --install) or name the library in %s."
                          % (path, how, e, ENVIRONMENT_VARIABLE)) from None
    try:
        version_of = lib.sw_abi_version
    except AttributeError:
        raise ImportError("%s (%s) is not a Slidewright automation library of interface version %d: it has "
                          "no sw_abi_version" % (path, how, ABI_VERSION)) from None
    version_of.restype, version_of.argtypes = ctypes.c_int, []
    version = version_of()
    if version != ABI_VERSION:
        raise ImportError("%s (%s) has interface version %d; this slidewright package needs version %d"
                          % (path, how, version, ABI_VERSION))
    try:
        _declare(lib)
    except AttributeError as e:
        raise ImportError("%s (%s) lacks a function of interface version %d: %s"
                          % (path, how, ABI_VERSION, e)) from None
    lib.path = path
    return lib


lib = load()
MemberInfo = _MemberInfo
