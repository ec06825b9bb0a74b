"""Python values to the run time's values and back.

    None                          <-> empty (null reads as None too)
    bool                          <-> BOOL (VARIANT_BOOL, -1 for true)
    int (32-bit signed)           <-> I4; others raise OverflowError
    float                         <-> R8
    str                           <-> BSTR, as UTF-16
    bytes, bytearray, memoryview   -> a byte array indexed from 0
    bytes                         <-  a byte array, whatever its lower bound
    an automation object          <-> a dispatch reference (None: a null one)

Every other coercion (a text where a number is declared, ...) is the run
time's, applied by the member that receives the value."""

import ctypes

from ._errors import AutomationError
from ._library import lib

VT_EMPTY, VT_NULL, VT_I4, VT_R8, VT_BSTR, VT_DISPATCH, VT_BOOL, VT_VARIANT = 0, 1, 3, 5, 8, 9, 11, 12
VT_UI1_ARRAY = 0x2011
TYPE_NAMES = {VT_EMPTY: "EMPTY", VT_NULL: "NULL", VT_I4: "I4", VT_R8: "R8", VT_BSTR: "BSTR",
              VT_DISPATCH: "DISPATCH", VT_BOOL: "BOOL", VT_VARIANT: "VARIANT", VT_UI1_ARRAY: "UI1 array"}

_I4_MIN, _I4_MAX = -2**31, 2**31 - 1


def type_name(vt):
    return TYPE_NAMES.get(vt, "VARTYPE %d" % vt)


def _checked(variant):
    if not variant:
        raise MemoryError("the automation run time is out of memory")
    return variant


def to_variant(value):
    """A new sw_variant for `value`; the caller frees it. Raises TypeError
    or OverflowError for values that have no automation form."""
    if value is None:
        return _checked(lib.sw_variant_empty())
    if value is True or value is False:
        return _checked(lib.sw_variant_bool(1 if value else 0))
    if isinstance(value, int) and not isinstance(value, bool):
        if not _I4_MIN <= value <= _I4_MAX:
            raise OverflowError("%d does not fit an automation integer (I4: %d to %d)" % (value, _I4_MIN, _I4_MAX))
        return _checked(lib.sw_variant_i4(value))
    if isinstance(value, float):
        return _checked(lib.sw_variant_r8(value))
    if isinstance(value, str):
        units = value.encode("utf-16-le", "surrogatepass")
        return _checked(lib.sw_variant_utf16(units, len(units) // 2))
    if isinstance(value, bytes):
        return _checked(lib.sw_variant_bytes(value, len(value), 0))
    if isinstance(value, (bytearray, memoryview)):
        data = memoryview(value).tobytes()
        return _checked(lib.sw_variant_bytes(data, len(data), 0))
    handle = getattr(value, "_sw_handle", None)
    if handle is not None:
        return _checked(lib.sw_variant_object(handle()))
    raise TypeError("a %s has no automation form (None, bool, int, float, str, bytes, bytearray, memoryview "
                    "or an automation object)" % type(value).__name__)


def _check(hr):
    if hr < 0:
        raise AutomationError(hr, lib.sw_error_description().decode("utf-8", "replace"),
                              lib.sw_error_source().decode("utf-8", "replace"))


def from_variant(variant, wrap):
    """The Python value of an sw_variant (which stays the caller's);
    wrap(handle) makes the proxy of an object reference it owns."""
    kind = lib.sw_variant_type(variant)
    if kind == VT_EMPTY or kind == VT_NULL:
        return None
    if kind == VT_I4:
        out = ctypes.c_int32()
        _check(lib.sw_variant_to_i4(variant, ctypes.byref(out)))
        return out.value
    if kind == VT_R8:
        out = ctypes.c_double()
        _check(lib.sw_variant_to_r8(variant, ctypes.byref(out)))
        return out.value
    if kind == VT_BOOL:
        out = ctypes.c_int()
        _check(lib.sw_variant_to_bool(variant, ctypes.byref(out)))
        return bool(out.value)
    if kind == VT_BSTR:
        data, count = ctypes.c_void_p(), ctypes.c_size_t()
        _check(lib.sw_variant_to_utf16(variant, ctypes.byref(data), ctypes.byref(count)))
        try:
            return ctypes.string_at(data.value, count.value * 2).decode("utf-16-le", "surrogatepass") if count.value else ""
        finally:
            lib.sw_free(data)
    if kind == VT_UI1_ARRAY:
        data, size, lower = ctypes.c_void_p(), ctypes.c_size_t(), ctypes.c_int32()
        _check(lib.sw_variant_bytes_get(variant, ctypes.byref(data), ctypes.byref(size), ctypes.byref(lower)))
        return ctypes.string_at(data.value, size.value) if size.value else b""
    if kind == VT_DISPATCH:
        out = ctypes.c_void_p()
        _check(lib.sw_variant_to_object(variant, ctypes.byref(out)))
        return wrap(out.value) if out.value else None
    raise TypeError("the automation value kind %s has no Python form" % type_name(kind))
