"""The office behind "PowerPoint.Application": one LibreOffice Impress per
user, started as a child of the per-user server process and driven through
UNO (python3-uno).

The office runs on a profile of its own in the user's cache folder (never
the user's LibreOffice profile: a second office on that profile would hand
its work to the user's running LibreOffice), with a temporary folder of its
own as TMPDIR and a random UNO pipe name. soffice.bin is started directly,
with a parent-death signal, so that it never outlives the server. What a
killed instance leaves behind (its temporary folder, its pipe, a process
that somehow survived) is recorded in a state file and removed by the next
start.
"""

import ctypes
import json
import os
import secrets
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time

import sw_local_server as sls
import ppt_objects

import uno  # noqa: E402  (Debian's /usr/bin/python3 only)
from com.sun.star.beans import PropertyValue  # noqa: E402

SOFFICE = os.environ.get("SLIDEWRIGHT_SOFFICE", "/usr/lib/libreoffice/program/soffice.bin")
RESTART_REQUEST = 81  # soffice.bin asks its launcher for a restart (fresh profile)
MEDIA_TYPES = {"emf": "image/x-emf", "wmf": "image/x-wmf", "gif": "image/gif"}


def call_limit_s():
    """The time limit of one office call: SLIDEWRIGHT_OFFICE_TIMEOUT_MS,
    90 seconds by default (below the client's own 120-second bound, so that
    the client hears why)."""
    text = os.environ.get("SLIDEWRIGHT_OFFICE_TIMEOUT_MS", "")
    if text.isdigit() and 0 < int(text) <= 24 * 3600 * 1000:
        return int(text) / 1000.0
    return 90.0


def profile_folder():
    cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(cache, "slidewright", "office-profile")


def osl_pipe_paths(name):
    """Where LibreOffice puts the socket of a named UNO pipe."""
    leaf = "OSL_PIPE_%d_%s" % (os.getuid(), name)
    return [os.path.join(d, leaf) for d in ("/tmp", "/var/tmp")]


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def _die_with_parent():
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def _own_path(path):
    try:
        return os.lstat(path).st_uid == os.getuid()
    except FileNotFoundError:
        return False


def _cmdline(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().split(b"\0")
    except OSError:
        return []


class ImpressOffice:
    """The shared office of one per-user server process."""

    def __init__(self, folder):
        self.folder = folder
        self.state_path = os.path.join(folder, "office.json")
        self.limit_s = call_limit_s()
        self.lock = threading.RLock()  # one office call at a time
        self.process = None
        self.pidfd = None
        self.tmpdir = None
        self.pipe = None
        self.ctx = None
        self.desktop = None
        self._ended = False
        self._hung = None
        self.decks = set()

    # -------------------------------------------------------- start and stop

    def start(self):
        self.clean_leftovers()
        profile = profile_folder()
        os.makedirs(profile, mode=0o700, exist_ok=True)
        self.tmpdir = tempfile.mkdtemp(prefix="slidewright-office-")
        self.pipe = "slidewright_" + secrets.token_hex(16)
        self.write_state()
        env = dict(os.environ, TMPDIR=self.tmpdir)
        argv = [SOFFICE, "--headless", "--invisible", "--nologo", "--norestore", "--nodefault",
                "--nolockcheck", "-env:UserInstallation=" + uno.systemPathToFileUrl(profile),
                "--accept=pipe,name=%s;urp;" % self.pipe]
        for _ in range(3):
            self.process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                            preexec_fn=_die_with_parent)
            self.write_state()
            if self.connect():
                break
            if self.process.returncode != RESTART_REQUEST:
                raise sls.InstanceError("LibreOffice could not be started (exit status %s)"
                                        % self.process.returncode)
        else:
            raise sls.InstanceError("LibreOffice keeps asking for a restart")
        self.pidfd = os.pidfd_open(self.process.pid)
        return self

    def connect(self):
        """Waits until the office listens on our pipe, or exits; true when
        connected."""
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        url = "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe
        # Bounded only against an office that never comes up; a loaded
        # machine can take a minute.
        deadline = time.monotonic() + max(self.limit_s, 600)
        while self.process.poll() is None:
            for path in osl_pipe_paths(self.pipe):
                if os.path.lexists(path):
                    info = os.lstat(path)
                    if info.st_uid != os.getuid() or not stat.S_ISSOCK(info.st_mode):
                        self.kill()
                        raise sls.InstanceError("%s belongs to another user; not connecting" % path)
                    try:
                        self.ctx = resolver.resolve(url)
                    except Exception:
                        break
                    self.desktop = self.ctx.ServiceManager.createInstanceWithContext(
                        "com.sun.star.frame.Desktop", self.ctx)
                    return True
            if time.monotonic() > deadline:
                self.kill()
                raise sls.InstanceError("LibreOffice did not start within %d seconds"
                                        % max(self.limit_s, 600))
            time.sleep(0.05)
        return False

    def write_state(self):
        state = {"tmpdir": self.tmpdir, "pipe": self.pipe,
                 "pid": self.process.pid if self.process else None,
                 "profile": profile_folder()}
        with open(self.state_path + ".new", "w") as f:
            json.dump(state, f)
        os.replace(self.state_path + ".new", self.state_path)

    def clean_leftovers(self):
        """Removes what a killed instance left: its office (found by PID and
        checked by its profile in the command line), temporary folder and
        pipe."""
        try:
            with open(self.state_path) as f:
                state = json.load(f)
        except (OSError, ValueError):
            return
        pid = state.get("pid")
        profile_arg = ("-env:UserInstallation=" + uno.systemPathToFileUrl(state.get("profile", ""))).encode()
        if isinstance(pid, int) and profile_arg in _cmdline(pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        tmpdir = state.get("tmpdir")
        if (isinstance(tmpdir, str) and os.path.basename(tmpdir).startswith("slidewright-office-")
                and _own_path(tmpdir)):
            shutil.rmtree(tmpdir, ignore_errors=True)
        pipe = state.get("pipe")
        if isinstance(pipe, str) and pipe.startswith("slidewright_"):
            for path in osl_pipe_paths(pipe):
                if _own_path(path):
                    os.unlink(path)
        lock = os.path.join(state.get("profile", ""), ".lock")
        if os.path.isfile(lock):
            os.unlink(lock)
        os.unlink(self.state_path)

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def end(self):
        """Ends the office and removes its traces; idempotent."""
        with self.lock:
            for deck in list(self.decks):
                deck.close()
            self._ended = True
            if self.process and self.process.poll() is None:
                try:
                    if self.desktop is not None:
                        self.desktop.terminate()
                except Exception as e:
                    print("terminate: %s" % e, file=sys.stderr)
                try:
                    self.process.wait(timeout=self.limit_s)
                except subprocess.TimeoutExpired:
                    self.kill()
            self.kill()
            self.ctx = self.desktop = None
            if self.tmpdir:
                shutil.rmtree(self.tmpdir, ignore_errors=True)
            if self.pipe:
                for path in osl_pipe_paths(self.pipe):
                    if _own_path(path):
                        os.unlink(path)
            try:
                os.unlink(self.state_path)
            except FileNotFoundError:
                pass

    # ---------------------------------------------- the per-user server's side

    def create(self, progid, active, environment):
        if self._ended:
            return None if active else ppt_objects.fail(
                "The office has ended", sls.RPC_E_DISCONNECTED)
        return ppt_objects.Application(self, environment)

    def ended(self):
        return self._ended

    def death_fd(self):
        return self.pidfd

    def died(self):
        self._ended = True

    def stop(self):
        self.end()
        if self.pidfd is not None:
            os.close(self.pidfd)
            self.pidfd = None

    # ------------------------------------------------------------- office calls

    def call(self, what, fn):
        """Runs fn() as one office call, within the time limit: a call that
        takes longer ends the office."""
        with self.lock:
            if self._ended or self.process.poll() is not None:
                ppt_objects.fail("The office has ended", sls.RPC_E_DISCONNECTED)
            timer = threading.Timer(self.limit_s, self._stop_hung, args=(what,))
            timer.daemon = True
            timer.start()
            try:
                return fn()
            except sls.AutomationError:
                raise
            except Exception as e:
                if self._hung:
                    ppt_objects.fail("The office did not finish %s within %g seconds and was stopped"
                                     % (what, self.limit_s))
                if self.process.poll() is not None:
                    self._ended = True
                    ppt_objects.fail("The office ended unexpectedly while %s" % what)
                ppt_objects.fail("The office failed while %s: %s" % (what, getattr(e, "Message", None) or e))
            finally:
                timer.cancel()

    def _stop_hung(self, what):
        self._hung = what
        self._ended = True
        print("office call hung (%s); stopping the office" % what, file=sys.stderr)
        if self.process.poll() is None:
            self.process.kill()

    # -------------------------------------------------------------- the back end

    def quit(self):
        self.end()

    def open(self, path):
        what = "opening " + path
        if not os.path.lexists(path):
            ppt_objects.fail("Open: the file %s does not exist" % path)
        if os.path.isdir(path):
            ppt_objects.fail("Open: %s is a folder, not a presentation" % path)
        if not os.access(path, os.R_OK):
            ppt_objects.fail("Open: the file %s cannot be read (permission denied)" % path)
        if os.path.getsize(path) == 0:
            ppt_objects.fail("Open: the file %s is empty" % path)

        def load():
            # Hidden, read-only (no lock file beside the deck), macros off,
            # no interaction: the user's file is never shown, changed or saved.
            doc = self.desktop.loadComponentFromURL(
                uno.systemPathToFileUrl(path), "_blank", 0,
                (prop("Hidden", True), prop("ReadOnly", True), prop("MacroExecutionMode", 0),
                 prop("UpdateDocMode", 0), prop("Silent", True)))
            if doc is None:
                ppt_objects.fail("Open: %s is not a presentation LibreOffice Impress can open "
                                 "(damaged, or of another kind)" % path)
            if not doc.supportsService("com.sun.star.presentation.PresentationDocument"):
                self._close(doc)
                ppt_objects.fail("Open: %s is not a presentation (LibreOffice opened it as "
                                 "another kind of document)" % path)
            try:
                pages = doc.DrawPages
            except AttributeError:
                pages = None
            if pages is None:
                self._close(doc)
                ppt_objects.fail("Open: %s has no slides collection" % path)
            return doc

        deck = ImpressDeck(self, self.call(what, load), path)
        self.decks.add(deck)
        return deck

    def _close(self, doc):
        try:
            toolkit = self.ctx.ServiceManager.createInstanceWithContext("com.sun.star.awt.Toolkit", self.ctx)
            toolkit.processEventsToIdle()
            doc.close(True)
        except Exception as e:
            print("closing a document: %s" % e, file=sys.stderr)


class ImpressDeck:
    def __init__(self, office, doc, path):
        self.office = office
        self.doc = doc
        self.path = path
        self.refs = 0

    def hold(self):
        self.refs += 1

    def drop(self):
        self.refs -= 1
        if self.refs <= 0:
            self.close()

    def close(self):
        with self.office.lock:
            if self.doc is not None and not self.office._ended:
                self.office._close(self.doc)
            self.doc = None
            self.office.decks.discard(self)

    def _page(self, i):
        if self.doc is None:
            ppt_objects.fail("The presentation %s is closed" % self.path, sls.RPC_E_DISCONNECTED)
        return self.doc.DrawPages.getByIndex(i)

    def count(self):
        return self.office.call("counting the slides of " + self.path,
                                lambda: self.doc.DrawPages.Count if self.doc else 0)

    def advance_time(self, i):
        def read():
            page = self._page(i)
            # Change 1 is automatic; 0 (on click) and 2 (semi-automatic, the
            # slide change still waits for a click) have no advance time.
            # HighResDuration, not the rounded Duration.
            return float(page.HighResDuration) if page.Change == 1 else 0.0
        return self.office.call("reading slide %d of %s" % (i + 1, self.path), read)

    def export(self, i, path, kind):
        what = "exporting slide %d of %s to %s" % (i + 1, self.path, path)

        def run():
            page = self._page(i)
            smgr = self.office.ctx.ServiceManager
            graphic_filter = smgr.createInstanceWithContext(
                "com.sun.star.drawing.GraphicExportFilter", self.office.ctx)
            graphic_filter.setSourceDocument(page)
            existed = os.path.lexists(path)
            ok = graphic_filter.filter((prop("URL", uno.systemPathToFileUrl(path)),
                                        prop("MediaType", MEDIA_TYPES[kind])))
            # filter() reports failure only by its result, and may leave an
            # empty file behind.
            if not ok or not os.path.isfile(path) or os.path.getsize(path) == 0:
                if not existed and os.path.isfile(path) and os.path.getsize(path) == 0:
                    os.unlink(path)
                ppt_objects.fail("Export: slide %d could not be written to %s" % (i + 1, path))
        self.office.call(what, run)
