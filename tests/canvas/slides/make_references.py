#!/usr/bin/python3
"""Makes the references of the canvas's slide check: writes the hand-made
fixtures (fixtures/NAME.emf), filters the shared corpus's slides (the
records the canvas does not draw yet turned into GDI comments) and has LibreOffice
render each of them at the stage size the canvas plays it at
(references/NAME.png).

Needs LibreOffice Draw and its Python bridge (Debian: libreoffice-draw,
python3-uno); only needed to remake the references. Run with the system
Python:

    /usr/bin/python3 tests/canvas/slides/make_references.py [NAME...]

With names, only those references are made.

It starts its own headless office on a private pipe and profile. Each
metafile is opened as a hidden Draw document, where it arrives as one
graphic shape, which GraphicExportFilter writes as PNG at the exact pixel
size (the frame at 96 dpi, as the canvas's movie has it).
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import fixtures  # noqa: E402
import metafiles  # noqa: E402

CORPUS = os.path.abspath(os.path.join(HERE, "..", "..", "..", "..", "shared", "corpus", "slides"))


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def start_office():
    profile = tempfile.mkdtemp(prefix="sw-canvas-profile-")
    pipe = "sw_canvas_%d" % os.getpid()
    proc = subprocess.Popen(
        ["soffice", "--headless", "--invisible", "--nologo", "--norestore", "--nodefault",
         "-env:UserInstallation=file://" + profile,
         "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(600):
        try:
            return proc, profile, resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except Exception:
            time.sleep(0.5)
    proc.kill()
    raise RuntimeError("office did not start")


def stop_office(proc, profile, ctx):
    try:
        ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx).terminate()
    except Exception:
        pass
    proc.wait(timeout=30)
    shutil.rmtree(profile, ignore_errors=True)


def render(ctx, metafile, png, width, height):
    smgr = ctx.ServiceManager
    desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(metafile), "_blank", 0, (prop("Hidden", True),))
    try:
        page = doc.getDrawPages().getByIndex(0)
        shape = page.getByIndex(0)
        export = smgr.createInstanceWithContext("com.sun.star.drawing.GraphicExportFilter", ctx)
        export.setSourceDocument(shape)
        data = uno.Any("[]com.sun.star.beans.PropertyValue",
                       (prop("PixelWidth", width), prop("PixelHeight", height)))
        export.filter((prop("URL", uno.systemPathToFileUrl(png)), prop("MediaType", "image/png"),
                       prop("FilterData", data)))
    finally:
        doc.close(True)


def main():
    fixture_dir = os.path.join(HERE, "fixtures")
    ref_dir = os.path.join(HERE, "references")
    os.makedirs(fixture_dir, exist_ok=True)
    os.makedirs(ref_dir, exist_ok=True)
    jobs = []
    for name, make in fixtures.FIXTURES.items():
        path = os.path.join(fixture_dir, name + ".emf")
        with open(path, "wb") as f:
            f.write(make().bytes())
        jobs.append((path, name))
    work = tempfile.mkdtemp(prefix="sw-canvas-refs-")
    for emf in sorted(glob.glob(os.path.join(CORPUS, "*", "slide-*.emf"))):
        deck = os.path.basename(os.path.dirname(emf))
        name = "%s-%s-filtered" % (deck, os.path.splitext(os.path.basename(emf))[0])
        path = os.path.join(work, name + ".emf")
        with open(emf, "rb") as f, open(path, "wb") as out:
            out.write(metafiles.filter_emf(f.read()))
        jobs.append((path, name))
    only = set(sys.argv[1:])
    if only:
        jobs = [(path, name) for path, name in jobs if name in only]
    proc, profile, ctx = start_office()
    try:
        for path, name in jobs:
            w, h = metafiles.size96(open(path, "rb").read())
            render(ctx, path, os.path.join(ref_dir, name + ".png"), w, h)
            print(name, w, h)
    finally:
        stop_office(proc, profile, ctx)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
