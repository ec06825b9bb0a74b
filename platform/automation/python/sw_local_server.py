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
- member names are matched without regard to case;
- an invoke whose member name is empty reaches the object's default member:
  the attribute its class names in _default_member (Item for collections).

A "describe" request answers an object's member table from its class:
properties and plain attributes are gets (and puts when they can be set or a
put_<Name> exists), other callables methods with their parameter names.

An object may define _attached() and _detached(): the first runs whenever a
client gets a reference to it (each handle handed out), the second when the
client releases that handle or its connection ends. Servers use them to
keep resources (an open document) exactly as long as a client holds them.

Values: None, bool, int (32-bit; larger become float), float, str, Bytes and
any other object (passed as a reference the client can call). Raise
AutomationError to fail a call with a chosen HRESULT; any other exception
fails it with E_FAIL and its text. Log to standard error only: standard
output carries the protocol.
"""

import base64
import fcntl
import inspect
import json
import os
import selectors
import socket
import stat
import subprocess
import sys
import tempfile
import threading

E_FAIL = 0x80004005
E_UNEXPECTED = 0x8000FFFF
DISP_E_MEMBERNOTFOUND = 0x80020003
DISP_E_BADINDEX = 0x8002000B
CO_E_SERVER_EXEC_FAILURE = 0x80080005
RPC_E_DISCONNECTED = 0x80010108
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
        attached = getattr(value, "_attached", None)
        if attached:
            attached()
        return {"object": handle}

    def drop(self, handle):
        obj = self.objects.pop(handle, None)
        detached = getattr(obj, "_detached", None)
        if detached:
            detached()

    def close(self):
        """Releases every handle the client still holds."""
        for handle in list(self.objects):
            try:
                self.drop(handle)
            except Exception as e:  # a failing release must not stop the others
                print("release failed: %s" % e, file=sys.stderr)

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

    @staticmethod
    def describe(obj):
        members = []
        names = {n for n in dir(obj) if not n.startswith("_")}
        for name in sorted(names):
            if name.lower().startswith("put_"):
                continue
            attr = inspect.getattr_static(obj, name)
            settable = any(n.lower() == "put_" + name.lower() for n in names)
            if isinstance(attr, property):
                members.append({"name": name, "kind": "get"})
                settable = settable or attr.fset is not None
            elif callable(attr) or isinstance(attr, (staticmethod, classmethod)):
                try:
                    params = [p.name for p in inspect.signature(getattr(obj, name)).parameters.values()
                              if p.kind in (p.POSITIONAL_ONLY, p.POSITIONAL_OR_KEYWORD)]
                except (TypeError, ValueError):
                    params = []
                members.append({"name": name, "kind": "method", "params": params})
                continue
            else:
                members.append({"name": name, "kind": "get"})
                settable = True
            if settable:
                members.append({"name": name, "kind": "put"})
        reply = {"name": type(obj).__name__, "members": members}
        default = getattr(obj, "_default_member", None)
        if default:
            reply["default"] = default
        return reply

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
        if member == "":
            default = getattr(obj, "_default_member", None)
            if default is None:
                raise AutomationError("The object has no default member", DISP_E_MEMBERNOTFOUND)
            member = default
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
            extra = {"environment": request["environment"]} if "environment" in request else {}
            obj = self.create(request.get("progid", ""), bool(request.get("active")), **extra)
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
            self.drop(request.get("object"))
            return None
        if op == "describe":
            obj = self.objects.get(request.get("object"))
            if obj is None:
                raise AutomationError("Unknown object", E_UNEXPECTED)
            return self.describe(obj)
        raise AutomationError("Unknown operation: %s" % op, E_UNEXPECTED)


def serve(create, source="", stdin=None, stdout=None, after_reply=None):
    """Answers requests until the client closes the connection.

    create(progid, active) returns the new top-level object; with active
    true it returns the running instance, or None when none runs. A create
    relayed to a per-user instance (below) also passes environment=, the
    client's values of the variables the relay forwards. after_reply(),
    when given, runs after each reply; a true result ends the connection.
    """
    stdin = stdin or sys.stdin.buffer
    stdout = stdout or sys.stdout.buffer
    server = _Server(create, source)
    try:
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
            if after_reply and after_reply():
                break
    finally:
        server.close()


# ------------------------------------------------------------------------
# One instance per user
#
# A server whose state must be shared by every client of the user (an
# application that is single-instance, like an office) runs as one per-user
# process listening on a socket in the user's runtime folder. The registered
# command line is then a thin relay: it connects its client to that process,
# or starts it under a lock, so two clients that create at the same moment
# start one instance. A running-object look-up ("active" create) never
# starts anything: without a listening instance it answers MK_E_UNAVAILABLE.
#
# The instance process serves each connection on a thread of its own, with
# the same request handling as serve(). It ends when its last connection
# closes, or when the server's instance says it has ended (a Quit, a crash):
# connections that are not in a call are closed at once, the others right
# after their reply, so every later call of every client fails with
# RPC_E_DISCONNECTED.


class InstanceError(Exception):
    """The per-user instance could not be reached or started."""


def runtime_folder(name):
    """The user's private folder `name` under XDG_RUNTIME_DIR (or under the
    temporary folder when that is unset), created with mode 0700. Refuses a
    folder that another user owns or others can enter."""
    base = os.environ.get("XDG_RUNTIME_DIR")
    if not base or not os.path.isdir(base):
        base = os.path.join(tempfile.gettempdir(), "slidewright-%d" % os.getuid())
        _private_folder(base)
    path = os.path.join(base, name)
    _private_folder(path)
    return path


def _private_folder(path):
    try:
        os.mkdir(path, 0o700)
    except FileExistsError:
        pass
    info = os.lstat(path)
    if not stat.S_ISDIR(info.st_mode) or info.st_uid != os.getuid() or info.st_mode & 0o077:
        raise InstanceError("%s is not a private folder of this user" % path)


def _socket_path(folder):
    return os.path.join(folder, "server.sock")


def _connect(folder):
    """A connection to the listening instance, or None. The socket must
    belong to this user."""
    path = _socket_path(folder)
    try:
        info = os.lstat(path)
    except FileNotFoundError:
        return None
    if not stat.S_ISSOCK(info.st_mode) or info.st_uid != os.getuid():
        raise InstanceError("%s is not a socket of this user" % path)
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        sock.connect(path)
    except (ConnectionRefusedError, FileNotFoundError):
        sock.close()
        return None  # a dead instance's socket; the next start removes it
    return sock


def _start_instance(folder, argv):
    """Starts the instance process and waits until it listens or fails; the
    caller holds the start lock."""
    ready_r, ready_w = os.pipe()
    with open(os.path.join(folder, "server.log"), "wb") as log:
        subprocess.Popen(argv + ["--ready-fd", str(ready_w)], pass_fds=(ready_w,),
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=log,
                         start_new_session=True)
    os.close(ready_w)
    answer = b""
    with os.fdopen(ready_r, "rb") as ready:
        answer = ready.read()  # until the instance closes its end
    if answer.startswith(b"ready"):
        sock = _connect(folder)
        if sock:
            return sock
        raise InstanceError("The server started but does not answer")
    text = answer.decode("utf-8", "replace").strip()
    raise InstanceError(text or "The server exited while starting; see %s" %
                        os.path.join(folder, "server.log"))


def _reply_error(out_fd, request, hresult, description, source):
    reply = {"id": request.get("id"),
             "error": {"hresult": _signed(hresult), "description": description, "source": source}}
    os.write(out_fd, (json.dumps(reply) + "\n").encode("utf-8"))


def relay(folder, instance_argv, source="", forward_env=()):
    """The registered command of a per-user server: reads its client's first
    request from standard input, connects to the instance (starting it
    under the lock for a plain create) and then copies bytes both ways until
    either side closes. forward_env names environment variables whose
    values travel with each create, so that the instance answers every
    client with its own settings."""
    in_fd, out_fd = sys.stdin.fileno(), sys.stdout.fileno()
    pending = b""
    while True:
        while b"\n" not in pending:
            chunk = os.read(in_fd, 65536)
            if not chunk:
                return
            pending += chunk
        line, pending = pending.split(b"\n", 1)
        if not line.strip():
            continue
        request = json.loads(line)
        active = request.get("op") == "create" and bool(request.get("active"))
        try:
            sock = _connect(folder)
            if sock is None and not active:
                with open(os.path.join(folder, "start.lock"), "wb") as lock:
                    fcntl.flock(lock, fcntl.LOCK_EX)
                    sock = _connect(folder) or _start_instance(folder, instance_argv)
        except (InstanceError, OSError) as e:
            _reply_error(out_fd, request, CO_E_SERVER_EXEC_FAILURE, str(e), source)
            continue
        if sock is None:
            _reply_error(out_fd, request, MK_E_UNAVAILABLE,
                         "Operation unavailable: %s is not running" % source, source)
            continue
        break
    if request.get("op") == "create":
        request["environment"] = {name: os.environ[name] for name in forward_env if name in os.environ}
    message = (json.dumps(request) + "\n").encode("utf-8")
    sock.sendall(message)
    first = sock.recv(65536)
    if not first:
        # The instance was ending as we connected: start a fresh one.
        sock.close()
        try:
            with open(os.path.join(folder, "start.lock"), "wb") as lock:
                fcntl.flock(lock, fcntl.LOCK_EX)
                sock = _connect(folder) or _start_instance(folder, instance_argv)
        except (InstanceError, OSError) as e:
            _reply_error(out_fd, request, CO_E_SERVER_EXEC_FAILURE, str(e), source)
            return
        sock.sendall(message)
        first = sock.recv(65536)
    _write_all(out_fd, first)
    if pending:
        sock.sendall(pending)
    _pump(in_fd, out_fd, sock)


def _write_all(fd, data):
    view = memoryview(data)
    while view:
        view = view[os.write(fd, view):]


def _pump(in_fd, out_fd, sock):
    sel = selectors.DefaultSelector()
    sel.register(in_fd, selectors.EVENT_READ, "in")
    sel.register(sock, selectors.EVENT_READ, "sock")
    while True:
        for key, _ in sel.select():
            if key.data == "in":
                data = os.read(in_fd, 65536)
                if not data:
                    return  # the client is gone: closing our socket tells the instance
                sock.sendall(data)
            else:
                data = sock.recv(65536)
                if not data:
                    return  # the instance closed the connection
                _write_all(out_fd, data)


class _Connection:
    def __init__(self, sock):
        self.sock = sock
        self.busy = False


class _InstanceServer:
    def __init__(self, folder, instance, source):
        self.folder = folder
        self.instance = instance
        self.source = source
        self.lock = threading.Lock()
        self.connections = set()
        self.wake_r, self.wake_w = os.pipe()

    def wake(self):
        os.write(self.wake_w, b"x")

    def serve_connection(self, conn):
        reader = conn.sock.makefile("rb")
        writer = _BusyWriter(conn, self.lock)

        def create(progid, active, environment=None):
            return self.instance.create(progid, active, environment or {})

        def after_reply():
            with self.lock:
                conn.busy = False
            return self.instance.ended()

        try:
            serve(create, self.source, _BusyReader(reader, conn, self.lock, self.instance), writer,
                  after_reply)
        except (OSError, ValueError) as e:
            print("connection ended: %s" % e, file=sys.stderr)
        finally:
            with self.lock:
                self.connections.discard(conn)
            try:
                conn.sock.close()
            except OSError:
                pass
            self.wake()

    def close_idle(self):
        with self.lock:
            for conn in self.connections:
                if not conn.busy:
                    try:
                        conn.sock.shutdown(socket.SHUT_RDWR)
                    except OSError:
                        pass

    def run(self, listener, first_connection_s):
        sel = selectors.DefaultSelector()
        sel.register(listener, selectors.EVENT_READ, "accept")
        sel.register(self.wake_r, selectors.EVENT_READ, "wake")
        death = self.instance.death_fd()
        if death is not None:
            sel.register(death, selectors.EVENT_READ, "death")
        served = False
        while True:
            timeout = None if served else first_connection_s
            events = sel.select(timeout)
            if not events and not served:
                return  # the relay that started us never came
            for key, _ in events:
                if key.data == "accept":
                    sock, _ = listener.accept()
                    if self.instance.ended():
                        sock.close()
                        continue
                    conn = _Connection(sock)
                    with self.lock:
                        self.connections.add(conn)
                    served = True
                    threading.Thread(target=self.serve_connection, args=(conn,), daemon=True).start()
                elif key.data == "wake":
                    os.read(self.wake_r, 4096)
                elif key.data == "death":
                    sel.unregister(death)
                    self.instance.died()
            if self.instance.ended():
                self.close_idle()
            with self.lock:
                left = len(self.connections)
            if served and left == 0:
                return


class _BusyReader:
    """Marks the connection busy from the moment a request has arrived; a
    request to an instance that has ended closes the connection unanswered
    (the client's call fails with RPC_E_DISCONNECTED)."""

    def __init__(self, reader, conn, lock, instance):
        self.reader, self.conn, self.lock, self.instance = reader, conn, lock, instance

    def __iter__(self):
        for line in self.reader:
            if self.instance.ended():
                return
            with self.lock:
                self.conn.busy = True
            yield line


class _BusyWriter:
    def __init__(self, conn, lock):
        self.sock = conn.sock

    def write(self, data):
        self.sock.sendall(data)

    def flush(self):
        pass


def serve_instance(folder, start, source="", ready_fd=None, first_connection_s=120):
    """Body of the per-user instance process. start() brings the shared
    state up on this (the main) thread and returns an object with:

    - create(progid, active, environment): a top-level object for a client;
    - ended(): true once the instance has ended (Quit, crash);
    - died(): called when death_fd() becomes readable;
    - death_fd(): a descriptor that becomes readable when the instance's
      resources die (a child's pidfd), or None;
    - stop(): ends it; runs on the main thread when the last client is gone.

    Startup failures are reported to the relay through ready_fd."""
    sock_path = _socket_path(folder)
    try:
        instance = start()
    except Exception as e:
        if ready_fd is not None:
            os.write(ready_fd, str(e).encode("utf-8"))
            os.close(ready_fd)
        raise
    listener = None
    try:
        try:
            os.unlink(sock_path)  # a dead instance's
        except FileNotFoundError:
            pass
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        old = os.umask(0o177)
        try:
            listener.bind(sock_path)
        finally:
            os.umask(old)
        listener.listen(16)
        if ready_fd is not None:
            os.write(ready_fd, b"ready\n")
            os.close(ready_fd)
            ready_fd = None
        _InstanceServer(folder, instance, source).run(listener, first_connection_s)
    finally:
        # Under the start lock, so that no new instance starts on the same
        # resources before this one has let them go.
        with open(os.path.join(folder, "start.lock"), "wb") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if listener is not None:
                listener.close()
            try:
                os.unlink(sock_path)
            except FileNotFoundError:
                pass
            instance.stop()
        if ready_fd is not None:
            os.write(ready_fd, b"The server failed while starting")
            os.close(ready_fd)
