"""Late-bound automation client for Python, over libsw_automation.so's C
interface (sw_automation_c.h), through ctypes.

    import sw_automation
    sw_automation.load("/path/to/libsw_automation.so")   # or found by the loader
    presentation = sw_automation.create("Slidewright.Presentation")
    presentation.AddSlideFromFileName("/tmp/Slide 0.emf", 5)
    options = presentation.Options
    options.FlashMovieWidth = 800

Attribute reads are property gets (or calls of parameterless methods),
attribute writes are property puts, and calling an attribute calls the
member with arguments. A failed call raises AutomationError with the
server's HRESULT, description and source.
"""

import ctypes

SW_VT_EMPTY, SW_VT_NULL, SW_VT_I4, SW_VT_R8, SW_VT_BSTR, SW_VT_DISPATCH, SW_VT_BOOL = 0, 1, 3, 5, 8, 9, 11
SW_VT_UI1_ARRAY = 0x2011
METHOD, PROPERTYGET, PROPERTYPUT = 1, 2, 4

_lib = None


class AutomationError(Exception):
    def __init__(self, hresult, description, source):
        super().__init__("%s (0x%08X, %s)" % (description, hresult & 0xFFFFFFFF, source))
        self.hresult = hresult & 0xFFFFFFFF
        self.description = description
        self.source = source


def load(path="libsw_automation.so"):
    """Loads the run time; returns the ctypes library."""
    global _lib
    lib = ctypes.CDLL(path)
    p, vp, i32, s = ctypes.c_void_p, ctypes.POINTER(ctypes.c_void_p), ctypes.c_int32, ctypes.c_char_p
    sigs = {
        "sw_create": (i32, [s, vp]),
        "sw_get_active": (i32, [s, vp]),
        "sw_invoke": (i32, [p, s, ctypes.c_int, vp, ctypes.c_int, vp]),
        "sw_release": (None, [p]),
        "sw_error_description": (s, []),
        "sw_error_source": (s, []),
        "sw_register_server": (i32, [s]),
        "sw_unregister_server": (i32, [s]),
        "sw_variant_empty": (p, []),
        "sw_variant_i4": (p, [i32]),
        "sw_variant_r8": (p, [ctypes.c_double]),
        "sw_variant_bool": (p, [ctypes.c_int]),
        "sw_variant_str": (p, [s]),
        "sw_variant_bytes": (p, [ctypes.c_char_p, ctypes.c_size_t, i32]),
        "sw_variant_object": (p, [p]),
        "sw_variant_free": (None, [p]),
        "sw_variant_type": (ctypes.c_int, [p]),
        "sw_variant_to_i4": (i32, [p, ctypes.POINTER(i32)]),
        "sw_variant_to_r8": (i32, [p, ctypes.POINTER(ctypes.c_double)]),
        "sw_variant_to_bool": (i32, [p, ctypes.POINTER(ctypes.c_int)]),
        "sw_variant_to_str": (i32, [p, vp]),
        "sw_variant_bytes_get": (i32, [p, vp, ctypes.POINTER(ctypes.c_size_t), ctypes.POINTER(i32)]),
        "sw_variant_to_object": (i32, [p, vp]),
        "sw_free": (None, [p]),
    }
    for name, (restype, argtypes) in sigs.items():
        fn = getattr(lib, name)
        fn.restype, fn.argtypes = restype, argtypes
    _lib = lib
    return lib


def _check(hr):
    if hr < 0:
        raise AutomationError(hr, _lib.sw_error_description().decode("utf-8", "replace"),
                              _lib.sw_error_source().decode("utf-8", "replace"))
    return hr


def _to_variant(value):
    if value is None:
        return _lib.sw_variant_empty()
    if isinstance(value, bool):
        return _lib.sw_variant_bool(1 if value else 0)
    if isinstance(value, int):
        return _lib.sw_variant_i4(value) if -2**31 <= value < 2**31 else _lib.sw_variant_r8(float(value))
    if isinstance(value, float):
        return _lib.sw_variant_r8(value)
    if isinstance(value, str):
        return _lib.sw_variant_str(value.encode("utf-8"))
    if isinstance(value, (bytes, bytearray)):
        return _lib.sw_variant_bytes(bytes(value), len(value), 0)
    if isinstance(value, Dispatch):
        return _lib.sw_variant_object(value._handle)
    raise TypeError("cannot pass %r to an automation call" % type(value))


def _from_variant(v):
    kind = _lib.sw_variant_type(v)
    if kind in (SW_VT_EMPTY, SW_VT_NULL):
        return None
    if kind == SW_VT_I4:
        out = ctypes.c_int32()
        _check(_lib.sw_variant_to_i4(v, ctypes.byref(out)))
        return out.value
    if kind == SW_VT_R8:
        out = ctypes.c_double()
        _check(_lib.sw_variant_to_r8(v, ctypes.byref(out)))
        return out.value
    if kind == SW_VT_BOOL:
        out = ctypes.c_int()
        _check(_lib.sw_variant_to_bool(v, ctypes.byref(out)))
        return bool(out.value)
    if kind == SW_VT_BSTR:
        out = ctypes.c_void_p()
        _check(_lib.sw_variant_to_str(v, ctypes.byref(out)))
        try:
            return ctypes.string_at(out.value).decode("utf-8")
        finally:
            _lib.sw_free(out)
    if kind == SW_VT_UI1_ARRAY:
        data, size, lbound = ctypes.c_void_p(), ctypes.c_size_t(), ctypes.c_int32()
        _check(_lib.sw_variant_bytes_get(v, ctypes.byref(data), ctypes.byref(size), ctypes.byref(lbound)))
        return ctypes.string_at(data.value, size.value) if size.value else b""
    if kind == SW_VT_DISPATCH:
        out = ctypes.c_void_p()
        _check(_lib.sw_variant_to_object(v, ctypes.byref(out)))
        return Dispatch(out.value) if out.value else None
    raise TypeError("unsupported value kind %d" % kind)


class Dispatch:
    """A reference to an automation object; members by name, any case."""

    def __init__(self, handle):
        object.__setattr__(self, "_handle", handle)

    def __del__(self):
        if _lib is not None and self._handle:
            _lib.sw_release(self._handle)

    def _invoke(self, name, flags, args):
        variants = [_to_variant(a) for a in args]
        array = (ctypes.c_void_p * max(1, len(variants)))(*variants)
        result = ctypes.c_void_p()
        try:
            _check(_lib.sw_invoke(self._handle, name.encode("utf-8"), flags, array, len(variants),
                                  ctypes.byref(result)))
            return _from_variant(result.value)
        finally:
            for v in variants:
                _lib.sw_variant_free(v)
            if result.value:
                _lib.sw_variant_free(result.value)

    def __getattr__(self, name):
        if name.startswith("__"):
            raise AttributeError(name)
        return self._invoke(name, METHOD | PROPERTYGET, [])

    def __setattr__(self, name, value):
        self._invoke(name, PROPERTYPUT, [value])

    def call(self, name, *args):
        """Calls a member with arguments (a method, or an indexed get)."""
        return self._invoke(name, METHOD | PROPERTYGET, args)


def create(progid):
    out = ctypes.c_void_p()
    _check(_lib.sw_create(progid.encode("utf-8"), ctypes.byref(out)))
    return Dispatch(out.value)


def get_active(progid):
    out = ctypes.c_void_p()
    _check(_lib.sw_get_active(progid.encode("utf-8"), ctypes.byref(out)))
    return Dispatch(out.value)


def register_server(path):
    _check(_lib.sw_register_server(path.encode("utf-8")))


def unregister_server(path):
    _check(_lib.sw_unregister_server(path.encode("utf-8")))
