#!/usr/bin/python3
"""Builds the test decks of the GDI layer with LibreOffice Impress and
exports what the tests compare: every slide as EMF (one also as WMF) and
LibreOffice's own PNG of it, 960 x 720 pixels (96 dots per inch for a
10 x 7.5 inch slide), the size the reference corpus uses. The metafiles are
stored gzip-compressed (slide-NNN.emf.gz), as they are highly repetitive.

Needs LibreOffice Impress and its Python bridge (Debian: libreoffice-impress,
python3-uno). Run with the system Python:

    /usr/bin/python3 tests/gdi/decks/make_decks.py [OUT_DIR [DECK...]]

OUT_DIR defaults to tests/gdi/fixtures/decks; DECKS (fills, text_lines,
masters) to all of them. It starts its own headless
office on a private pipe and profile, so a running office is left alone.
"""

import gzip
import os
import struct
import subprocess
import sys
import tempfile
import time
import zlib

import uno
from com.sun.star.awt import Gradient, Point, Size
from com.sun.star.beans import PropertyValue
from com.sun.star.drawing import Hatch, LineDash
from com.sun.star.text import GraphicCrop

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(HERE, "..", "fixtures", "decks")

SLIDE_W, SLIDE_H = 25400, 19050  # 0.01 mm
PNG_W, PNG_H = 960, 720


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def rgb(r, g, b):
    return (r << 16) | (g << 8) | b


# ---------------------------------------------------------------- office

def start_office():
    profile = tempfile.mkdtemp(prefix="sw-decks-profile-")
    pipe = "sw_decks_%d" % os.getpid()
    proc = subprocess.Popen(
        ["soffice", "--headless", "--invisible", "--nologo", "--norestore", "--nodefault",
         "-env:UserInstallation=file://" + profile,
         "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(120):
        try:
            ctx = resolver.resolve(
                "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            return proc, ctx
        except Exception:
            time.sleep(0.5)
    proc.kill()
    raise RuntimeError("office did not start")


# ---------------------------------------------------------------- pictures

def png_bytes(width, height, pixel):
    """A PNG (RGBA, 8 bits per channel) whose pixels pixel(x, y) gives."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def opaque_picture(x, y):
    # Four coloured quadrants with a dark diagonal: crops and flips show.
    if abs(x - y) <= 1:
        return (20, 20, 20, 255)
    if x < 32:
        return (220, 40, 40, 255) if y < 24 else (40, 160, 40, 255)
    return (40, 70, 220, 255) if y < 24 else (240, 200, 30, 255)


def cutout_picture(x, y):
    # An orange disc on a fully transparent square.
    d = (x - 23.5) ** 2 + (y - 23.5) ** 2
    return (240, 120, 20, 255) if d < 20 ** 2 else (0, 0, 0, 0)


# ---------------------------------------------------------------- slides

class Deck:
    def __init__(self, ctx, name):
        self.ctx = ctx
        self.name = name
        smgr = ctx.ServiceManager
        desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        self.doc = desktop.loadComponentFromURL(
            "private:factory/simpress", "_blank", 0, (prop("Hidden", True),))
        pages = self.doc.DrawPages
        self.pages = pages
        self.first = True

    def slide(self):
        if self.first:
            self.first = False
            page = self.pages.getByIndex(0)
        else:
            page = self.pages.insertNewByIndex(self.pages.Count - 1)
        page.Width = SLIDE_W
        page.Height = SLIDE_H
        page.Layout = 20  # blank
        while page.Count:
            page.remove(page.getByIndex(0))
        return page

    def shape(self, page, kind, x, y, w, h):
        s = self.doc.createInstance("com.sun.star.drawing." + kind)
        page.add(s)
        s.Position = Point(x, y)
        s.Size = Size(w, h)
        return s

    def text(self, page, x, y, w, h, string, height=24, angle=0, color=0):
        s = self.shape(page, "TextShape", x, y, w, h)
        s.TextAutoGrowHeight = False
        s.TextAutoGrowWidth = False
        s.String = string
        s.CharFontName = "Liberation Sans"
        s.CharHeight = height
        s.CharColor = color
        if angle:
            s.RotateAngle = angle
        return s

    def picture(self, page, data, x, y, w, h):
        provider = self.ctx.ServiceManager.createInstanceWithContext(
            "com.sun.star.graphic.GraphicProvider", self.ctx)
        stream = self.ctx.ServiceManager.createInstanceWithContext(
            "com.sun.star.io.SequenceInputStream", self.ctx)
        stream.initialize((uno.ByteSequence(data),))
        graphic = provider.queryGraphic((prop("InputStream", stream),))
        s = self.shape(page, "GraphicObjectShape", x, y, w, h)
        s.Graphic = graphic
        return s

    def export(self, wmf_slides=()):
        folder = os.path.join(OUT, self.name)
        os.makedirs(folder, exist_ok=True)
        smgr = self.ctx.ServiceManager
        for i in range(self.pages.Count):
            page = self.pages.getByIndex(i)
            kinds = [("emf", "image/x-emf", ()), ("png", "image/png",
                     (prop("PixelWidth", PNG_W), prop("PixelHeight", PNG_H)))]
            if (i + 1) in wmf_slides:
                kinds.append(("wmf", "image/x-wmf", ()))
            for ext, media, data in kinds:
                f = smgr.createInstanceWithContext("com.sun.star.drawing.GraphicExportFilter", self.ctx)
                f.setSourceDocument(page)
                path = os.path.join(folder, "slide-%03d.%s" % (i + 1, ext))
                args = [prop("URL", uno.systemPathToFileUrl(path)), prop("MediaType", media)]
                if data:
                    args.append(prop("FilterData", uno.Any("[]com.sun.star.beans.PropertyValue", data)))
                f.filter(tuple(args))
                if ext != "png":
                    with open(path, "rb") as raw, open(path + ".gz", "wb") as out:
                        out.write(gzip.compress(raw.read(), 9, mtime=0))
                    os.remove(path)
        self.doc.close(True)


def fills(ctx):
    d = Deck(ctx, "fills")
    # 1: gradients: linear (with and without a border), axial, radial and
    # square, at several angles.
    p = d.slide()
    from com.sun.star.awt.GradientStyle import LINEAR, AXIAL, RADIAL, SQUARE
    specs = [
        (LINEAR, rgb(200, 0, 0), rgb(255, 255, 0), 0, 0),
        (LINEAR, rgb(0, 0, 160), rgb(160, 220, 255), 450, 0),
        (AXIAL, rgb(0, 120, 0), rgb(230, 255, 230), 900, 0),
        # LibreOffice writes one ring per colour step (its step count does
        # not reach the metafile): few steps keep the radial files small.
        (RADIAL, rgb(250, 200, 250), rgb(200, 140, 200), 0, 0),
        (LINEAR, rgb(255, 200, 0), rgb(90, 40, 0), 1350, 30),
        (SQUARE, rgb(0, 90, 90), rgb(200, 255, 255), 0, 20),
    ]
    for k, (style, c0, c1, angle, border) in enumerate(specs):
        # Radial kinds are written as rings of many points, a hundred or so
        # whatever the size: one of them is enough.
        size = 4000 if style == RADIAL else 7000
        s = d.shape(p, "RectangleShape" if k != 3 else "EllipseShape",
                    1200 + (k % 3) * 8000, 1500 + (k // 3) * 8500, size, size)
        g = Gradient()
        g.Style = style
        g.StartColor, g.EndColor = c0, c1
        g.Angle = angle
        g.Border = border
        g.XOffset = g.YOffset = 50
        g.StartIntensity = g.EndIntensity = 100
        g.StepCount = 0
        s.FillStyle = uno.Enum("com.sun.star.drawing.FillStyle", "GRADIENT")
        s.FillGradient = g
        s.LineStyle = uno.Enum("com.sun.star.drawing.LineStyle", "NONE")
    # 2: hatches, single, double and triple, with and without background.
    p = d.slide()
    # (No triple hatch: LibreOffice's metafile and its own picture draw its
    # third line family at different angles.)
    from com.sun.star.drawing.HatchStyle import SINGLE, DOUBLE
    specs = [(SINGLE, 0, False), (SINGLE, 450, True), (DOUBLE, 0, False),
             (DOUBLE, 450, True), (DOUBLE, 300, False), (SINGLE, 900, True)]
    for k, (style, angle, background) in enumerate(specs):
        s = d.shape(p, "RectangleShape", 1200 + (k % 3) * 8000, 1500 + (k // 3) * 8500, 5000, 5000)
        h = Hatch()
        h.Style = style
        h.Color = [rgb(0, 0, 0), rgb(200, 0, 0), rgb(0, 0, 180)][k % 3]
        # LibreOffice rounds the line distance to whole pixels in metafiles
        # but not in its PNG; 635 is exactly 24 pixels, so both agree.
        h.Distance = 635
        h.Angle = angle
        s.FillStyle = uno.Enum("com.sun.star.drawing.FillStyle", "HATCH")
        s.FillHatch = h
        s.FillBackground = background
        s.FillColor = rgb(255, 240, 200)
        s.LineColor = rgb(60, 60, 60)
    # 3: pictures: plain, cropped, with transparent pixels, with shape
    # transparency.
    p = d.slide()
    opaque = png_bytes(64, 48, opaque_picture)
    cutout = png_bytes(48, 48, cutout_picture)
    d.picture(p, opaque, 1000, 1500, 7000, 5250)
    s = d.picture(p, opaque, 9500, 1500, 7000, 5250)
    c = GraphicCrop()
    c.Top, c.Bottom, c.Left, c.Right = 200, 300, 400, 100
    s.GraphicCrop = c
    bg = d.shape(p, "RectangleShape", 1000, 9500, 15500, 8000)
    bg.FillColor = rgb(120, 180, 255)
    bg.LineStyle = uno.Enum("com.sun.star.drawing.LineStyle", "NONE")
    d.picture(p, cutout, 2000, 10000, 6500, 6500)
    s = d.picture(p, opaque, 9500, 10500, 6500, 4875)
    s.Transparency = 50
    d.picture(p, opaque, 18000, 3000, 5000, 12000)  # stretched
    d.export(wmf_slides=(3,))


def text_and_lines(ctx):
    d = Deck(ctx, "text_lines")
    # 1: rotated text at several angles.
    p = d.slide()
    for k, angle in enumerate([0, 3000, 4500, 9000, 13500, 18000, 27000, 31500]):
        cx, cy = 3500 + (k % 4) * 6000, 4800 + (k // 4) * 9000
        d.text(p, cx - 2500, cy - 700, 5000, 1400, "Angle %d" % (angle // 100),
               height=22, angle=angle, color=[0, rgb(180, 0, 0), rgb(0, 0, 160), rgb(0, 110, 0)][k % 4])
    # 2: thick and dashed lines with caps and joins.
    p = d.slide()
    from com.sun.star.drawing.LineCap import BUTT, ROUND, SQUARE
    from com.sun.star.drawing.DashStyle import RECT, ROUND as DROUND
    for k, cap in enumerate([BUTT, ROUND, SQUARE]):
        s = d.shape(p, "LineShape", 2000, 2000 + k * 2000, 9000, 0)
        s.LineWidth = 500
        s.LineCap = cap
        s.LineColor = [rgb(0, 0, 0), rgb(200, 0, 0), rgb(0, 0, 200)][k]
    for k, (dots, dotlen, dashes, dashlen, dist, style) in enumerate([
            (0, 0, 1, 800, 400, RECT), (2, 100, 1, 600, 300, RECT),
            (1, 0, 0, 0, 300, DROUND), (0, 0, 2, 1200, 600, RECT)]):
        s = d.shape(p, "LineShape", 13500, 2000 + k * 1800, 10000, 0)
        s.LineStyle = uno.Enum("com.sun.star.drawing.LineStyle", "DASH")
        dash = LineDash()
        dash.Style, dash.Dots, dash.DotLen = style, dots, dotlen
        dash.Dashes, dash.DashLen, dash.Distance = dashes, dashlen, dist
        s.LineDash = dash
        s.LineWidth = [100, 200, 300, 150][k]
        s.LineColor = [rgb(0, 0, 0), rgb(0, 120, 0), rgb(150, 0, 150), rgb(200, 100, 0)][k]
    from com.sun.star.drawing.LineJoint import MITER, ROUND as JROUND, BEVEL
    for k, joint in enumerate([MITER, JROUND, BEVEL]):
        s = d.shape(p, "PolyLineShape", 0, 0, 1000, 1000)
        x0 = 2000 + k * 7500
        s.PolyPolygon = ((Point(x0, 16500), Point(x0 + 2500, 10500), Point(x0 + 5000, 16500)),)
        s.LineWidth = 600
        s.LineJoint = joint
        s.LineColor = rgb(40, 40, 40)
    e = d.shape(p, "EllipseShape", 18000, 10000, 5000, 3500)
    e.LineWidth = 250
    e.LineStyle = uno.Enum("com.sun.star.drawing.LineStyle", "DASH")
    dash = LineDash()
    dash.Style, dash.Dots, dash.DotLen, dash.Dashes, dash.DashLen, dash.Distance = RECT, 0, 0, 1, 500, 250
    e.LineDash = dash
    e.FillStyle = uno.Enum("com.sun.star.drawing.FillStyle", "NONE")
    d.export()


def masters(ctx):
    """Two master pages, each with a background and shapes of its own (a
    band, a disc, a footer text), and slides of their own on each. LibreOffice
    keeps a master's background in its metafile exports but leaves its shapes
    out; its PNG has both."""
    d = Deck(ctx, "masters")
    masters = d.doc.MasterPages
    looks = [
        (rgb(235, 242, 255), rgb(30, 70, 160), rgb(250, 190, 0), "Quennel blue master"),
        (rgb(255, 246, 230), rgb(170, 60, 20), rgb(40, 140, 70), "Quennel warm master"),
    ]
    pages = []
    for k, (back, band, disc, footer) in enumerate(looks):
        m = masters.getByIndex(0) if k == 0 else masters.insertNewByIndex(masters.Count)
        m.Width, m.Height = SLIDE_W, SLIDE_H
        while m.Count:
            m.remove(m.getByIndex(0))
        bg = d.doc.createInstance("com.sun.star.drawing.Background")
        bg.FillStyle = uno.Enum("com.sun.star.drawing.FillStyle", "SOLID")
        bg.FillColor = back
        m.Background = bg
        s = d.shape(m, "RectangleShape", 0, 0, SLIDE_W, 1800)
        s.FillColor, s.LineStyle = band, uno.Enum("com.sun.star.drawing.LineStyle", "NONE")
        e = d.shape(m, "EllipseShape", SLIDE_W - 3000, 400, 2200, 2200)
        e.FillColor, e.LineColor = disc, band
        d.text(m, 1000, SLIDE_H - 1500, 12000, 1000, footer, height=14, color=band)
        pages.append(m)
    for k, (title, body) in enumerate([("First slide on the blue master", "A line of body text"),
                                       ("Second slide on the blue master", "Another line"),
                                       ("A slide on the warm master", "Body text on warm paper")]):
        p = d.slide()
        p.MasterPage = pages[0 if k < 2 else 1]
        d.text(p, 1500, 3000, 20000, 1800, title, height=32)
        d.text(p, 1500, 7000, 20000, 1200, body, height=20, color=rgb(60, 60, 60))
        r = d.shape(p, "RectangleShape", 1500 + k * 6000, 11000, 5000, 4000)
        r.FillColor = [rgb(200, 40, 40), rgb(40, 160, 80), rgb(60, 60, 200)][k]
    d.export(wmf_slides=(3,))


DECKS = {"fills": fills, "text_lines": text_and_lines, "masters": masters}


def main():
    names = sys.argv[2:] or list(DECKS)
    proc, ctx = start_office()
    try:
        for name in names:
            DECKS[name](ctx)
    finally:
        try:
            desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
            desktop.terminate()
        except Exception:
            pass
        try:
            proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            proc.kill()


if __name__ == "__main__":
    main()
