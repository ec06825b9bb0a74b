"""The options dialog on a real X server (Xvfb, no window manager), shown by
a separate client process through the library's C interface and driven with
real X events by xdotool: keys change one control on every page, Return
confirms and Escape cancels; the registry file tells what was stored. The
screenshots of every page (default, and with its enabling check box flipped)
are kept in SW_DIALOG_SHOTS and measured: the gradient's first and last rows
and the template preview's colour. A parent window of another program
becomes the dialog's WM_TRANSIENT_FOR; clients without a usable display get
an error and carry on."""

import json
import os
import re
import subprocess
import sys
import tempfile
import time

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
CAPTION = "Flash Presentation Options"
KEY = "Software\\Quennel\\DialogCheck"

# The clients see the display each check gives them, and no other.
for _name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
    os.environ.pop(_name, None)


def env(name):
    value = os.environ.get(name)
    if not value:
        pytest.fail("%s is not set: run the checks through ctest" % name)
    return value


@pytest.fixture(scope="module")
def display():
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            pass_fds=[write], stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    yield ":" + number
    xvfb.terminate()
    xvfb.wait()


@pytest.fixture()
def store(tmp_path):
    return tmp_path / "user.reg"


def client_env(display, store):
    e = dict(os.environ)
    for name in ("DISPLAY", "QT_QPA_PLATFORM"):
        e.pop(name, None)
    if display:
        e["DISPLAY"] = display
    e["SLIDEWRIGHT_REGISTRY"] = str(store)
    return e


def start_client(display, store, parent=0, templates=None):
    return subprocess.Popen(
        [sys.executable, os.path.join(HERE, "dialog_client.py"), env("SW_SLIDEWRIGHT_LIBRARY"), KEY,
         templates if templates is not None else env("SW_TEMPLATE_DIR"), str(parent)],
        env=client_env(display, store), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)


def finish(client):
    out, _ = client.communicate(timeout=120)
    assert client.returncode == 0, out
    return json.loads(out.strip().splitlines()[-1])


def x(display, *args, timeout=60):
    return subprocess.run(list(args), env=dict(os.environ, DISPLAY=display), check=True, capture_output=True,
                          text=True, timeout=timeout).stdout


def find_dialog(display):
    window = x(display, "xdotool", "search", "--sync", "--name", "^%s$" % CAPTION).split()[0]
    x(display, "xdotool", "windowfocus", "--sync", window)
    return window


def keys(display, *names):
    for name in names:
        x(display, "xdotool", "key", "--clearmodifiers", name)
        time.sleep(0.15)


def type_text(display, text):
    x(display, "xdotool", "type", "--delay", "80", text)


def registry_values(store):
    """The values of KEY as {name: int or str}."""
    text = store.read_text(encoding="utf-8") if store.exists() else ""
    section = re.search(r"^\[HKEY_CURRENT_USER\\%s\]\n(.*?)(?:\n\[|\Z)" % re.escape(KEY), text,
                        re.S | re.M | re.I)
    values = {}
    for line in section.group(1).splitlines() if section else []:
        m = re.match(r'"([^"]+)"=(?:dword:([0-9a-fA-F]{8})|"(.*)")$', line)
        if m:
            values[m.group(1)] = int(m.group(2), 16) if m.group(2) else m.group(3)
    return values


def preset(store, **dwords):
    lines = ["REGEDIT4", "", "[HKEY_CURRENT_USER\\%s]" % KEY]
    lines += ['"%s"=dword:%08x' % (name, value) for name, value in dwords.items()]
    store.write_text("\n".join(lines) + "\n", encoding="utf-8")


class Shot:
    """A screenshot of the dialog, as rows of (r, g, b)."""

    def __init__(self, display, window, name):
        geometry = x(display, "xwininfo", "-id", window)
        left = int(re.search(r"Absolute upper-left X:\s+(\d+)", geometry).group(1))
        top = int(re.search(r"Absolute upper-left Y:\s+(\d+)", geometry).group(1))
        folder = os.environ.get("SW_DIALOG_SHOTS") or tempfile.mkdtemp(prefix="sw-dialog-shots-")
        os.makedirs(folder, exist_ok=True)
        self.path = os.path.join(folder, name + ".png")
        # The dialog repaints after the keys' events: take pictures until two
        # in a row agree.
        previous = None
        for _ in range(50):
            x(display, "import", "-window", "root", "-crop", "366x290+%d+%d" % (left, top), "+repage", self.path)
            ppm = subprocess.run(["convert", self.path, "ppm:-"], check=True, capture_output=True).stdout
            if ppm == previous:
                break
            previous = ppm
            time.sleep(0.2)
        self.pixels = read_ppm(ppm)

    def at(self, px, py):
        return self.pixels[py][px]


def read_ppm(data):
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    width, height = int(fields[1]), int(fields[2])
    body = data[pos + 1:]
    return [[tuple(body[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)] for y in range(height)]


def find_strip(shot, top_colour, bottom_colour, width=147, height=16):
    """The top-left corner of a width x height strip whose first row is
    top_colour and last row bottom_colour, or None."""
    rows = shot.pixels
    for y in range(len(rows) - height + 1):
        row = rows[y]
        for x0 in range(len(row) - width + 1):
            if row[x0] == top_colour and row[x0 + width - 1] == top_colour and \
                    rows[y + height - 1][x0] == bottom_colour:
                if all(row[x0 + i] == top_colour for i in range(width)) and \
                        all(rows[y + height - 1][x0 + i] == bottom_colour for i in range(width)):
                    return x0, y
    return None


def mean(pixels):
    n = len(pixels)
    return tuple(sum(p[i] for p in pixels) / n for i in range(3))


def test_keys_on_every_page_then_ok_store_the_values(display, store):
    preset(store, ProgressBarStartColor=0x0000FF, ProgressBarEndColor=0xFF0000)  # red to blue
    client = start_client(display, store)
    try:
        window = find_dialog(display)
        # Focus starts on the page tabs: every page as it opens.
        shots = {}
        for i, page in enumerate(["slides", "navigation", "size", "preloader", "soundtrack"]):
            if i:
                keys(display, "Right")
            shots[page] = Shot(display, window, page)
        keys(display, "Left", "Left", "Left", "Left")
        # Slides: "Use vector images" on.
        keys(display, "Tab", "space", "shift+Tab", "Right")
        # Navigation Bar: "Add Navigation Bar" off.
        keys(display, "Tab", "space")
        Shot(display, window, "navigation-bar-off")
        keys(display, "shift+Tab", "Right")
        # Size: the width.
        keys(display, "Tab", "ctrl+a")
        type_text(display, "800")
        keys(display, "shift+Tab", "Right")
        # Preloader: "Add Preloader" off.
        keys(display, "Tab", "space")
        Shot(display, window, "preloader-off")
        keys(display, "shift+Tab", "Right")
        # Soundtrack: "Add Soundtrack" on.
        keys(display, "Tab", "space")
        Shot(display, window, "soundtrack-on")
        keys(display, "Return")
        report = finish(client)
    finally:
        client.kill()
    assert report == {"result": True, "after": 0, "width": 800}
    values = registry_values(store)
    assert values["UseVectorImages"] == 1
    assert values["AddButtons"] == 0
    assert values["SlideWidth"] == 800
    assert values["AddPreloader"] == 0
    assert values["AddSoundtrack"] == 1
    assert values["SlideShowMode"] == 1
    assert values["SWFButtonFile"].endswith("/Blue Simple Buttons.swf")

    # The gradient strip: first row the starting colour, last row the ending one.
    corner = find_strip(shots["preloader"], (255, 0, 0), (0, 0, 255))
    assert corner is not None, shots["preloader"].path
    # The page's origin follows from the strip's place on it (184, 202);
    # the template preview (182 x 110 at 172, 52) shows the template's .jpg.
    ox, oy = corner[0] - 184, corner[1] - 202
    jpg = os.path.join(env("SW_TEMPLATE_DIR"), "Blue Simple Buttons.jpg")
    size = subprocess.run(["identify", "-format", "%w %h", jpg], check=True, capture_output=True,
                          text=True).stdout.split()
    w, h = int(size[0]), int(size[1])
    scale = min(182 / w, 110 / h)
    pw, ph = int(w * scale), int(h * scale)
    px, py = ox + 172 + (182 - pw) // 2, oy + 52 + (110 - ph) // 2
    shown = [shots["navigation"].at(px + i, py + j) for j in range(2, ph - 2) for i in range(2, pw - 2)]
    resized = subprocess.run(["convert", jpg, "-resize", "%dx%d!" % (pw, ph), "ppm:-"], check=True,
                             capture_output=True).stdout
    expected = [p for row in read_ppm(resized)[2:ph - 2] for p in row[2:pw - 2]]
    assert all(abs(a - b) < 12 for a, b in zip(mean(shown), mean(expected))), (mean(shown), mean(expected))


def test_escape_cancels_and_leaves_the_registry(display, store):
    preset(store, SlideWidth=700)
    client = start_client(display, store)
    try:
        find_dialog(display)
        before = store.read_bytes()
        keys(display, "Right", "Right", "Tab", "ctrl+a")
        type_text(display, "123")
        keys(display, "Escape")
        report = finish(client)
    finally:
        client.kill()
    assert report == {"result": False, "after": 0, "width": 700}
    assert store.read_bytes() == before


def test_parent_window_of_another_program(display, store):
    other = subprocess.Popen(["xmessage", "-name", "swparent", "-title", "sw-parent", "parent"],
                             env=client_env(display, store), stderr=subprocess.DEVNULL)
    try:
        parent = x(display, "xdotool", "search", "--sync", "--name", "^sw-parent$").split()[0]
        for handle, transient in ((int(parent), True), (0x1ABCDEF, False)):
            client = start_client(display, store, parent=handle)
            try:
                window = find_dialog(display)
                prop = x(display, "xprop", "-id", window, "WM_TRANSIENT_FOR")
                keys(display, "Escape")
                report = finish(client)
            finally:
                client.kill()
            assert report["result"] is False
            assert ("window id # 0x%x" % int(parent) in prop) == transient, prop
            assert "0x1abcdef" not in prop
    finally:
        other.kill()
        other.wait()


WAYLAND_PLUGINS = "/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms"


@pytest.mark.parametrize("display_name, wayland, message", [
    (None, None, "there is no display"),
    (":97", None, "cannot be opened"),
    pytest.param(None, "wayland-97", "no Wayland platform plugin",
                 marks=pytest.mark.skipif(any(n.startswith("libqwayland") for n in os.listdir(WAYLAND_PLUGINS))
                                          if os.path.isdir(WAYLAND_PLUGINS) else False,
                                          reason="Qt's Wayland plugin is installed here")),
])
def test_without_a_usable_display_the_client_carries_on(store, display_name, wayland, message, monkeypatch):
    if wayland:
        monkeypatch.setenv("WAYLAND_DISPLAY", wayland)
    client = start_client(display_name, store)
    report = finish(client)
    assert report["hresult"] == 0x8000FFFF
    assert message in report["error"]
    assert report["after"] == 0
