"""Proxies of automation objects: late binding by name, member tables,
lifetime and the owning thread."""

import ctypes
import inspect
import threading

from ._errors import (DISP_E_MEMBERNOTFOUND, DISP_E_UNKNOWNNAME, RPC_E_WRONG_THREAD, AutomationError,
                      UnknownMemberError, WrongThreadError)
from ._library import MemberInfo, lib
from ._values import VT_EMPTY, from_variant, to_variant, type_name

METHOD, PROPERTYGET, PROPERTYPUT = 1, 2, 4
DISPID_VALUE = 0
_CALL = METHOD | PROPERTYGET


def _error(member=None):
    """The AutomationError of the call that just failed on this thread."""
    code = lib.sw_error_code() & 0xFFFFFFFF
    description = lib.sw_error_description().decode("utf-8", "replace")
    source = lib.sw_error_source().decode("utf-8", "replace")
    kind = UnknownMemberError if code == DISP_E_UNKNOWNNAME else AutomationError
    return kind(code, description, source, member)


# ----------------------------------------------------------------------
# Member tables


class _TypeName(str):
    """A type name that prints bare in signatures (BSTR, not 'BSTR')."""

    def __repr__(self):
        return str(self)


class Member:
    """One member name of a table with what it offers: a method, a property
    get and / or put, their parameters and help text."""

    __slots__ = ("name", "dispid", "method", "get", "put", "help", "result_interface")

    def __init__(self, name, dispid):
        self.name, self.dispid = name, dispid
        self.method = self.get = self.put = None  # (params, result type); params: [(name, VARTYPE)]
        self.help = ""
        self.result_interface = ""

    @property
    def callable(self):
        """Called with arguments: a method, or a get that takes parameters."""
        return self.method is not None or (self.get is not None and bool(self.get[0]))

    def _result(self, vt):
        if vt == VT_EMPTY:
            return "None"
        return self.result_interface or type_name(vt)

    def describe(self):
        """The member's kind, parameter types and help, for help() and
        error messages."""
        default = " (default member)" if self.dispid == DISPID_VALUE else ""
        if self.callable:
            params, result = self.method or self.get
            kind = "method" if self.method else "property get with parameters"
            text = "%s(%s) -> %s: %s%s" % (self.name, ", ".join("%s: %s" % (n, type_name(t)) for n, t in params),
                                           self._result(result), kind, default)
        else:
            kinds = [k for k, v in (("get", self.get), ("put", self.put)) if v is not None]
            vt = self.get[1] if self.get else self.put[0][-1][1]
            text = "%s: %s, property %s%s" % (self.name, self._result(vt), " and ".join(kinds), default)
        return text + ("\n\n" + self.help if self.help else "")

    def signature(self):
        params, result = self.method or self.get
        try:
            return inspect.Signature(
                [inspect.Parameter("self", inspect.Parameter.POSITIONAL_ONLY)] +
                [inspect.Parameter(n, inspect.Parameter.POSITIONAL_ONLY, annotation=_TypeName(type_name(t)))
                 for n, t in params],
                return_annotation=_TypeName(self._result(result)))
        except ValueError:  # parameter names that are not Python names
            return None


class Table:
    """The member table of an interface, names without regard to case."""

    def __init__(self, name):
        self.name = name
        self.members = {}  # lower-case name -> Member
        self.default = None
        self.proxy_class = None

    def find(self, name):
        return self.members.get(name.lower())


_tables = {}  # interface GUID -> Table (one GUID, one table)


def _read_table(handle):
    info = ctypes.c_void_p()
    if lib.sw_get_type_info(handle, ctypes.byref(info)) != 0 or not info.value:
        return None
    try:
        guid = lib.sw_type_info_guid(info)
        if guid and guid in _tables:
            return _tables[guid]
        table = _read_members(info)
        if guid:
            _tables[guid] = table
        return table
    finally:
        lib.sw_type_info_free(info)


def _read_members(info):
    table = Table(lib.sw_type_info_name(info).decode("utf-8", "replace") or "object")
    m, pname, ptype = MemberInfo(), ctypes.c_char_p(), ctypes.c_int()
    for i in range(lib.sw_type_info_count(info)):
        if lib.sw_type_info_member(info, i, ctypes.byref(m)) != 0:
            continue
        name = m.name.decode("utf-8", "replace")
        params = []
        for j in range(m.param_count):
            lib.sw_type_info_param(info, i, j, ctypes.byref(pname), ctypes.byref(ptype))
            params.append((pname.value.decode("utf-8", "replace"), ptype.value))
        member = table.members.setdefault(name.lower(), Member(name, m.dispid))
        entry = (params, m.result_type)
        if m.kind == METHOD:
            member.method = entry
        elif m.kind == PROPERTYGET:
            member.get = entry
        else:
            member.put = entry
        member.help = member.help or m.help.decode("utf-8", "replace")
        member.result_interface = member.result_interface or m.result_interface.decode("utf-8", "replace")
        if m.dispid == DISPID_VALUE:
            table.default = member
    return table


# ----------------------------------------------------------------------
# Releases that arrive on a thread the object does not belong to (the last
# Python reference dropped elsewhere) wait for the owning thread's next call;
# an object whose thread has ended is released at once, since nothing can
# call it any more.

_pending = {}  # thread id -> [handle, ...]
_pending_lock = threading.Lock()


def _alive(thread):
    return any(t.ident == thread for t in threading.enumerate())


def _release_elsewhere(thread, handle):
    if _alive(thread):
        with _pending_lock:
            _pending.setdefault(thread, []).append(handle)
    else:
        lib.sw_release(handle)


def flush_releases():
    """Releases what other threads dropped of this thread's objects, and
    what is left of threads that have ended."""
    if not _pending:
        return
    me = threading.get_ident()
    with _pending_lock:
        handles = _pending.pop(me, [])
        for thread in [t for t in _pending if not _alive(t)]:
            handles += _pending.pop(thread)
    for handle in handles:
        lib.sw_release(handle)


# ----------------------------------------------------------------------
# Proxies

_classes = {}  # interface table key -> proxy class
_MADE_HERE = object()  # proxies are made by wrap() only


class AutomationObject:
    """A reference to an automation object, called late-bound by member
    name without regard to case.

    An attribute read is a property get, or a bound method when the
    object's member table says the member is a method (or a property that
    takes parameters); an attribute assignment is a property put. Calling
    or indexing the object (obj(1), obj[1]) reaches its default member, such
    as Item of a collection; a collection iterates over Item(1) to
    Item(Count). Objects without a member table (out-of-process servers that
    do not describe their objects) read every attribute as a property get
    or parameterless call; call(name, *args) calls any member with
    arguments.

    The proxy holds one reference to the object and releases it when it is
    collected, at the end of a `with` block or on release(). It belongs to
    the thread that made or received it: automation objects are
    apartment-threaded, and a call from another thread raises
    WrongThreadError."""

    __slots__ = ("_handle", "_thread", "_table", "__weakref__")

    def __init__(self, handle, table, _token=None):
        if _token is not _MADE_HERE:
            raise TypeError("automation objects come from Dispatch, GetActiveObject or the calls of other objects")
        object.__setattr__(self, "_handle", handle)
        object.__setattr__(self, "_thread", threading.get_ident())
        object.__setattr__(self, "_table", table)

    # -- lifetime

    def __del__(self):
        handle = getattr(self, "_handle", None)
        if not handle:
            return
        object.__setattr__(self, "_handle", None)
        try:
            if threading.get_ident() == self._thread:
                lib.sw_release(handle)
            else:
                _release_elsewhere(self._thread, handle)
        except Exception:  # interpreter shutdown: the library may be gone
            pass

    def release(self):
        """Releases the reference now; later use raises ReferenceError."""
        handle = self._handle
        if handle:
            self._check_thread()
            object.__setattr__(self, "_handle", None)
            lib.sw_release(handle)

    def __enter__(self):
        return self

    def __copy__(self):
        """Another proxy of the same object, with a reference of its own."""
        return type(self)(lib.sw_addref(self._sw_handle()), self._table, _MADE_HERE)

    def __deepcopy__(self, memo):
        return self.__copy__()

    def __reduce_ex__(self, protocol):
        raise TypeError("automation objects cannot be pickled: they live in this process")

    def __exit__(self, *exc):
        self.release()
        return False

    def _check_thread(self):
        if threading.get_ident() != self._thread:
            raise WrongThreadError(RPC_E_WRONG_THREAD,
                                   "The %s object belongs to another thread: automation objects are "
                                   "apartment-threaded, call them only on the thread that made or received "
                                   "them" % self._interface_name())

    def _sw_handle(self):
        self._check_thread()
        handle = self._handle
        if not handle:
            raise ReferenceError("the %s object was released" % self._interface_name())
        return handle

    def _interface_name(self):
        return self._table.name if self._table is not None else "automation"

    # -- calls

    def _invoke(self, name, flags, args):
        handle = self._sw_handle()
        flush_releases()
        variants = []
        try:
            for i, value in enumerate(args):
                try:
                    variants.append(to_variant(value))
                except (TypeError, OverflowError) as e:
                    raise type(e)("%s, argument %d: %s" % (name or "default member", i + 1, e)) from None
            array = (ctypes.c_void_p * len(variants))(*variants) if variants else None
            result = ctypes.c_void_p()
            if lib.sw_invoke(handle, name.encode("utf-8"), flags, array, len(variants), ctypes.byref(result)) < 0:
                raise _error(name)
            try:
                return from_variant(result.value, wrap)
            finally:
                lib.sw_variant_free(result.value)
        finally:
            for v in variants:
                lib.sw_variant_free(v)

    def call(self, name, *args):
        """Calls a member by name with arguments (a method, or a get with
        parameters); the name "" is the default member."""
        member = self._member(name) if name else None
        return self._invoke(member.name if member else name, _CALL, args)

    def _member(self, name):
        """The table's member of a name; raises UnknownMemberError when the
        table has none (None when the object has no table)."""
        table = self._table
        if table is None:
            return None
        member = table.find(name)
        if member is None:
            raise UnknownMemberError(DISP_E_UNKNOWNNAME, "%s has no member %s" % (table.name, name), "", name)
        return member

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        member = self._member(name)
        if member is None:
            try:
                return self._invoke(name, _CALL, ())
            except AutomationError as e:
                if e.hresult in (DISP_E_UNKNOWNNAME, DISP_E_MEMBERNOTFOUND):
                    raise UnknownMemberError(e.hresult, e.description, e.source, name) from None
                raise
        if member.callable:
            return _BoundMember(self, member.name)
        return self._invoke(member.name, PROPERTYGET, ())

    def __setattr__(self, name, value):
        if name.startswith("_"):
            raise AttributeError("%s: names starting with _ are not automation members" % name)
        member = self._member(name)
        self._invoke(member.name if member else name, PROPERTYPUT, (value,))

    def __delattr__(self, name):
        raise AttributeError("automation members cannot be deleted: %s" % name)

    # -- the default member

    def __call__(self, *args):
        return self._invoke("", _CALL, args)

    def __getitem__(self, key):
        return self._invoke("", _CALL, key if isinstance(key, tuple) else (key,))

    def __setitem__(self, key, value):
        self._invoke("", PROPERTYPUT, (key if isinstance(key, tuple) else (key,)) + (value,))

    def __iter__(self):
        try:
            count = self.Count
        except AttributeError:
            count = None
        if not isinstance(count, int) or isinstance(count, bool):
            raise TypeError("the %s object is not a collection (its Count is not a number)" % self._interface_name())
        for index in range(1, count + 1):
            yield self[index]

    # -- description

    def __dir__(self):
        own = ["call", "release"]
        if self._table is None:
            return own
        return sorted({m.name for m in self._table.members.values() if not m.name.startswith("_")}) + own

    def __repr__(self):
        state = "" if self._handle else " (released)"
        return "<slidewright %s object at 0x%x%s>" % (self._interface_name(), id(self), state)


class _BoundMember:
    """A member bound to its object, called with positional arguments."""

    __slots__ = ("_object", "_name")

    def __init__(self, obj, name):
        self._object, self._name = obj, name

    def __call__(self, *args):
        return self._object._invoke(self._name, _CALL, args)

    def __repr__(self):
        return "<bound automation member %s of %r>" % (self._name, self._object)


def _method(member):
    name = member.name

    def method(self, *args):
        return self._invoke(name, _CALL, args)

    method.__name__ = name
    method.__doc__ = member.describe()
    signature = member.signature()
    if signature is not None:
        method.__signature__ = signature
    return method


def _property(member):
    name = member.name

    def get(self):
        return self._invoke(name, PROPERTYGET, ())

    def put(self, value):
        self._invoke(name, PROPERTYPUT, (value,))

    return property(get if member.get is not None else None, put if member.put is not None else None,
                    doc=member.describe())


def _class_of(table):
    """The proxy class of an interface: AutomationObject with one attribute
    per member, so that help() shows each member's kind and types."""
    if table is None:
        return AutomationObject
    if table.proxy_class is not None:
        return table.proxy_class
    key = (table.name, tuple((m.name, m.dispid, m.method is not None, m.get and tuple(m.get[0]),
                              m.get and m.get[1], m.put and tuple(m.put[0]), m.help)
                             for m in table.members.values()))
    cls = _classes.get(key)
    if cls is None:
        namespace = {"__slots__": (), "__module__": "slidewright",
                     "__doc__": "The %s automation interface%s." % (
                         table.name, "; default member " + table.default.name if table.default else "")}
        for member in table.members.values():
            if member.name.isidentifier() and not member.name.startswith("_") and \
                    not hasattr(AutomationObject, member.name):
                namespace[member.name] = _method(member) if member.callable else _property(member)
        cls = type(table.name if table.name.isidentifier() else "Interface", (AutomationObject,), namespace)
        _classes[key] = cls
    table.proxy_class = cls
    return cls


def wrap(handle):
    """The proxy of an object reference the caller owns (taken over)."""
    try:
        table = _read_table(handle)
        return _class_of(table)(handle, table, _MADE_HERE)
    except BaseException:
        lib.sw_release(handle)
        raise
