"""The hand-made fixtures of the canvas's slide check: metafile records
LibreOffice never writes (figures under several mappings, arcs in both
directions, dashed pens, hatches and pattern brushes, stock and default
objects, single pixels, gradients, the 16-bit records; texts in every
alignment, with the options' rectangles, bars, rotations and scales, glyph
indexes, 8-bit and small text records; bitmap records with their raster
operations)."""

import struct
import subprocess

from metafiles import Emf, f32, rgb

W, H = 320, 240
PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL = range(6)
BS_SOLID, BS_NULL, BS_HATCHED = 0, 1, 2
WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH = range(6)
WHITE_PEN, BLACK_PEN, NULL_PEN = 6, 7, 8
TRANSPARENT, OPAQUE = 1, 2
MM_ANISOTROPIC = 8
AD_COUNTERCLOCKWISE, AD_CLOCKWISE = 1, 2


def figures(e, k=1):
    """Rectangles, ellipses, polygons, lines and Béziers, coordinates x k."""
    def s(*v):
        return [x * k for x in v]
    e.pen(1, PS_SOLID, 3 * k, rgb(0, 0, 200)).brush(2, BS_SOLID, rgb(240, 140, 40)).select(1).select(2)
    e.rec("RECTANGLE", *s(10, 10, 90, 70)).rec("ELLIPSE", *s(100, 10, 190, 70))
    e.rec("ROUNDRECT", *s(200, 10, 300, 70), *s(30, 20))
    e.pen(3, PS_SOLID, 0, rgb(0, 0, 0)).brush(4, BS_SOLID, rgb(60, 170, 80)).select(3).select(4)
    e.poly("POLYGON", [s(10, 90), s(90, 90), s(50, 150)])
    e.poly("POLYLINE", [s(100, 90), s(140, 150), s(180, 90)])
    e.poly("POLYBEZIER", [s(200, 150), s(220, 80), s(280, 80), s(300, 150)])
    e.polypoly("POLYPOLYGON", [[s(10, 170), s(90, 170), s(90, 230), s(10, 230)],
                               [s(30, 185), s(70, 185), s(70, 215), s(30, 215)]])
    e.rec("MOVETOEX", *s(110, 180)).rec("LINETO", *s(190, 180)).rec("LINETO", *s(150, 230))
    e.rec("LINETO", *s(110, 180))
    e.pen(5, PS_SOLID, 6 * k, rgb(200, 0, 0)).select(5).delete(1).delete(3)
    e.polypoly("POLYPOLYLINE", [[s(210, 180), s(300, 180)], [s(210, 220), s(300, 220)]])
    return e


def figures_mm_text():
    return figures(Emf(W, H))


def figures_anisotropic_world():
    # Logical units of 0.1 pixel; the world transform scales and moves.
    e = Emf(W, H)
    e.rec("SETMAPMODE", MM_ANISOTROPIC).rec("SETWINDOWEXTEX", 3200, 2400).rec("SETVIEWPORTEXTEX", 320, 240)
    e.rec("SETWORLDTRANSFORM", f32(0.9), 0, 0, f32(0.8), f32(150), f32(200))
    return figures(e, 10)


def arcs():
    e = Emf(W, H)
    e.pen(1, PS_SOLID, 2, rgb(0, 0, 160)).brush(2, BS_SOLID, rgb(250, 200, 60)).select(1).select(2)
    for row, direction in ((0, AD_COUNTERCLOCKWISE), (1, AD_CLOCKWISE)):
        y = 10 + row * 80
        e.rec("SETARCDIRECTION", direction)
        e.rec("ARC", 10, y, 80, y + 70, 80, y + 35, 45, y)
        e.rec("PIE", 90, y, 160, y + 70, 160, y + 35, 125, y)
        e.rec("CHORD", 170, y, 240, y + 70, 240, y + 10, 170, y + 60)
        e.rec("ARCTO", 250, y, 310, y + 70, 310, y + 35, 280, y + 70)
        e.rec("LINETO", 250, y + 70)
    e.rec("MOVETOEX", 20, 200).rec("ANGLEARC", 60, 200, 30, f32(30), f32(240))
    e.rec("MOVETOEX", 120, 200).rec("ANGLEARC", 160, 200, 30, f32(0), f32(-120))
    e.rec("SETMAPMODE", MM_ANISOTROPIC).rec("SETWINDOWEXTEX", 200, 100).rec("SETVIEWPORTEXTEX", 100, 100)
    e.rec("MOVETOEX", 520, 200).rec("ANGLEARC", 520, 200, 50, f32(0), f32(360))
    return e


def dashes():
    e = Emf(W, H)
    e.rec("SETBKCOLOR", rgb(255, 220, 0))
    y = 20
    for mode in (OPAQUE, TRANSPARENT):
        e.rec("SETBKMODE", mode)
        for i, style in enumerate((PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT)):
            e.pen(1 + i, style, 1, rgb(200, 0, 0)).select(1 + i)
            e.poly("POLYLINE", [(20, y), (300, y)])
            e.stock(BLACK_PEN).delete(1 + i)
            y += 25
    return e


def mono_brush_body(index):
    bits = b"".join(struct.pack("<I", 0x0F if row < 4 else 0xF0) for row in range(8))
    info = struct.pack("<IiiHHIIiiII", 40, 8, 8, 1, 1, 0, 32, 0, 0, 2, 0) + struct.pack("<II", 0, 0xFFFFFF)
    return struct.pack("<6I", index, 0, 32, len(info), 32 + len(info), len(bits)) + info + bits


def dib_brush_body(index):
    # An 8 x 8, 1-bit checkerboard of 2-pixel squares, black and blue.
    bits = b"".join(struct.pack("<I", 0x33 if (row // 2) % 2 else 0xCC) for row in range(8))
    info = struct.pack("<IiiHHIIiiII", 40, 8, 8, 1, 1, 0, 32, 0, 0, 2, 0) + struct.pack("<II", 0, 0xC80000)
    return struct.pack("<6I", index, 0, 32, len(info), 32 + len(info), len(bits)) + info + bits


def brushes():
    e = Emf(W, H)
    # The default objects: a white figure with a black one-pixel line.
    e.rec("RECTANGLE", 10, 10, 60, 50)
    e.rec("SETBKCOLOR", rgb(255, 255, 200)).stock(NULL_PEN)
    for i in range(6):
        e.brush(1, BS_HATCHED, rgb(0, 0, 180), i).select(1)
        e.rec("RECTANGLE", 70 + i * 40, 10, 106 + i * 40, 50)
        e.stock(WHITE_BRUSH).delete(1)
    e.stock(BLACK_BRUSH).rec("RECTANGLE", 10, 60, 310, 100)
    e.rec("SETBKMODE", TRANSPARENT)
    for i in range(6):
        e.brush(1, BS_HATCHED, rgb(255, 255, 0), i).select(1)
        e.rec("RECTANGLE", 20 + i * 48, 65, 60 + i * 48, 95)
        e.stock(WHITE_BRUSH).delete(1)
    e.rec("SETBKMODE", OPAQUE).rec("SETTEXTCOLOR", rgb(0, 120, 0)).rec("SETBKCOLOR", rgb(230, 230, 255))
    e.raw(93, mono_brush_body(2)).select(2).rec("RECTANGLE", 10, 110, 100, 170)
    e.stock(WHITE_BRUSH).raw(94, dib_brush_body(3)).select(3).rec("RECTANGLE", 110, 110, 200, 170)
    for i, stock in enumerate((LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, NULL_BRUSH)):
        e.stock(stock).stock(BLACK_PEN if i % 2 else WHITE_PEN).rec("RECTANGLE", 10 + i * 50, 180, 55 + i * 50, 230)
    e.stock(NULL_BRUSH).stock(BLACK_PEN).rec("ELLIPSE", 220, 110, 310, 230)
    return e


def gradient(e, rect, mode, c0, c1):
    x0, y0, x1, y1 = rect
    v = b"".join(struct.pack("<iiHHHH", x, y, r << 8, g << 8, b << 8, 0) for x, y, (r, g, b) in
                 ((x0, y0, c0), (x1, y1, c1)))
    e.raw(118, struct.pack("<4iIII", x0, y0, x1 - 1, y1 - 1, 2, 1, mode) + v + struct.pack("<II", 0, 1))


def pixels_gradients_small():
    e = Emf(W, H)
    gradient(e, (10, 10, 150, 70), 0, (255, 0, 0), (0, 0, 255))
    gradient(e, (170, 10, 310, 70), 1, (255, 0, 0), (0, 0, 255))
    for x in range(10, 60, 3):
        e.rec("SETPIXELV", x, 80, rgb(0, 0, 0))
    e.pen(1, PS_SOLID, 2, rgb(120, 0, 120)).brush(2, BS_SOLID, rgb(120, 200, 250)).select(1).select(2)
    e.poly("POLYGON16", [(10, 100), (10, 160), (70, 160), (70, 100)])
    e.poly("POLYLINE16", [(80, 100), (110, 160), (140, 100)])
    e.poly("POLYBEZIER16", [(150, 160), (170, 90), (210, 90), (230, 160)])
    e.polypoly("POLYPOLYGON16", [[(240, 100), (310, 100), (310, 160), (240, 160)], [(255, 115), (295, 115), (275, 145)]])
    e.rec("MOVETOEX", 10, 180).poly("POLYLINETO16", [(60, 230), (110, 180)])
    e.poly("POLYBEZIERTO16", [(130, 240), (170, 170), (200, 230)])
    e.polypoly("POLYPOLYLINE16", [[(220, 180), (310, 180)], [(220, 200), (310, 230)]])
    return e


TA_LEFT, TA_TOP, TA_UPDATECP, TA_RIGHT, TA_BOTTOM, TA_CENTER, TA_BASELINE = 0, 0, 1, 2, 8, 6, 24
ETO_OPAQUE, ETO_CLIPPED, ETO_GLYPH_INDEX = 2, 4, 0x10
GM_ADVANCED = 2
TW, TH = 480, 360


def mark(e, x, y):
    """A small grey cross at a reference point."""
    e.rec("MOVETOEX", x - 4, y).rec("LINETO", x + 5, y).rec("MOVETOEX", x, y - 4).rec("LINETO", x, y + 5)


def text_start():
    e = Emf(TW, TH)
    e.pen(9, PS_SOLID, 0, rgb(160, 160, 160)).select(9)
    e.rec("SETBKMODE", TRANSPARENT)
    return e


def text_alignment():
    """The nine alignments around marked reference points, then a
    TA_UPDATECP sequence."""
    e = text_start()
    e.font(1, -24).select(1)
    for row, v in enumerate((TA_TOP, TA_BASELINE, TA_BOTTOM)):
        for col, h in enumerate((TA_LEFT, TA_CENTER, TA_RIGHT)):
            x, y = 80 + col * 160, 50 + row * 80
            mark(e, x, y)
            e.rec("SETTEXTALIGN", h | v).text_w(x, y, "Align%d" % (row * 3 + col))
    e.rec("SETTEXTALIGN", TA_UPDATECP | TA_BASELINE).rec("MOVETOEX", 20, 320)
    for word in ("Current ", "position ", "moves"):
        e.text_w(0, 0, word)
    return e


def text_options():
    """The opaque rectangle, the clipped one, the opaque background box,
    underline and strike-out, advances that match the font and advances 10
    pixels wider, a centred text of width 101, two sizes of one font."""
    e = text_start()
    e.rec("SETBKCOLOR", rgb(255, 230, 120)).rec("SETTEXTCOLOR", rgb(0, 0, 150))
    e.font(1, -24).select(1).rec("SETTEXTALIGN", TA_BASELINE)
    e.text_w(20, 40, "Opaque box", ETO_OPAQUE, (10, 15, 220, 50))
    e.text_w(250, 40, "Clipped text", ETO_CLIPPED, (250, 20, 330, 50))
    e.rec("SETBKMODE", OPAQUE).text_w(20, 90, "Background").rec("SETBKMODE", TRANSPARENT)
    e.font(2, -24, underline=1, strike=1).select(2)
    e.text_w(250, 90, "Under and struck")
    e.select(1).rec("SETTEXTCOLOR", rgb(0, 0, 0))
    e.text_w(20, 140, "Spread", dx=[26] * 6)
    e.rec("SETTEXTALIGN", TA_BASELINE | TA_CENTER)
    mark(e, 350, 140)
    e.text_w(350, 140, "Centre", dx=[17, 17, 17, 17, 17, 16])
    e.rec("SETTEXTALIGN", TA_BASELINE)
    e.font(3, -14).select(3).text_w(20, 190, "Small size of the face")
    e.font(4, -40).select(4).text_w(20, 250, "Large size")
    return e


def text_rotation():
    """Escapements 900, -900, 450 and 1350; a condensed width; an
    orientation in the advanced mode; a world transform twice as wide."""
    e = text_start()
    e.rec("SETTEXTALIGN", TA_BASELINE)
    for i, esc in enumerate((900, -900, 450, 1350)):
        x, y = 60 + i * 110, 180
        mark(e, x, y)
        e.font(10 + i, -22, escapement=esc).select(10 + i).text_w(x, y, "Esc %d" % esc)
    e.font(2, -22, width=6).select(2).text_w(20, 250, "Condensed width")
    e.font(3, -22, orientation=300).select(3)
    e.text_w(260, 250, "Oriented", dx=[14] * 8, mode=GM_ADVANCED)
    e.font(4, -22).select(4)
    e.rec("SETWORLDTRANSFORM", f32(2.0), 0, 0, f32(1.0), 0, 0)
    e.text_w(10, 320, "Twice as wide")
    return e


def glyph_indexes(text):
    """Glyph indexes of the face GDI shows for Arial (fontconfig's match)."""
    from fontTools.ttLib import TTFont
    path = subprocess.run(["fc-match", "-f", "%{file}", "Arial"], capture_output=True, text=True).stdout
    font = TTFont(path)
    cmap = font.getBestCmap()
    return [font.getGlyphID(cmap[ord(c)]) for c in text]


def text_records():
    """A glyph-index string, EMR_SMALLTEXTOUT with five option sets and
    Windows-1252 punctuation through EMR_EXTTEXTOUTA."""
    e = text_start()
    e.font(1, -24).select(1).rec("SETTEXTALIGN", TA_BASELINE)
    glyphs = "".join(chr(g) for g in glyph_indexes("Glyph index"))
    e.text_w(20, 40, glyphs, ETO_GLYPH_INDEX)
    for i, options in enumerate((0, 0x100, 0x200, 0x204, 0x300)):
        e.small_text(20, 80 + i * 40, options, "Small text %d" % i, (0, 0, TW, TH))
    e.text_a(20, 300, "\u20ac \u2018quotes\u2019 \u2013 \u2014".encode("cp1252"))
    return e


ALTERNATE, WINDING = 1, 2
RGN_COPY = 5


def square(x, y, size, clockwise=True):
    """A closed square as EMR_POLYGON, clockwise on screen or not."""
    pts = [(x, y), (x + size, y), (x + size, y + size), (x, y + size)]
    if not clockwise:
        pts = [pts[0]] + pts[:0:-1]
    return lambda e: e.poly("POLYGON", pts)


def paths():
    """Two nested squares filled under WINDING (the same way round: the
    centre is filled; opposite ways: a hole) and under ALTERNATE (a hole);
    a circle, a pie and a rounded star as paths."""
    e = Emf(W, H)
    e.pen(1, PS_SOLID, 1, rgb(0, 0, 0)).brush(2, BS_SOLID, rgb(240, 140, 40)).select(1).select(2)
    e.rec("SETPOLYFILLMODE", WINDING)
    e.path("FILLPATH", square(10, 10, 90), square(35, 35, 40))
    e.path("FILLPATH", square(110, 10, 90), square(135, 35, 40, clockwise=False))
    e.rec("SETPOLYFILLMODE", ALTERNATE)
    e.path("FILLPATH", square(210, 10, 90), square(235, 35, 40))
    e.brush(3, BS_SOLID, rgb(60, 120, 220)).select(3)
    e.path("STROKEANDFILLPATH", lambda e: e.rec("ELLIPSE", 10, 120, 100, 210))
    e.path("FILLPATH", lambda e: e.rec("PIE", 110, 120, 200, 210, 200, 165, 155, 120))
    # A four-armed star whose arms are Bezier curves.
    c, r, k = (255, 165), 45, 8
    star = [(c[0] + k, c[1] - k), (c[0], c[1] - r), (c[0], c[1] - r),
            (c[0] + k, c[1] + k), (c[0] + r, c[1]), (c[0] + r, c[1]),
            (c[0] - k, c[1] + k), (c[0], c[1] + r), (c[0], c[1] + r),
            (c[0] - k, c[1] - k), (c[0] - r, c[1]), (c[0] - r, c[1])]
    e.rec("SETPOLYFILLMODE", WINDING)
    e.path("STROKEANDFILLPATH", lambda e: e.rec("MOVETOEX", c[0] - r, c[1]),
           lambda e: e.poly("POLYBEZIERTO", star), lambda e: e.rec("CLOSEFIGURE"))
    return e


def path_strokes():
    """EMR_STROKEPATH with a dashed pen, EMR_STROKEANDFILLPATH with a wide
    one, and a path filled twice (the second fill draws nothing)."""
    e = Emf(W, H)
    e.rec("SETBKMODE", TRANSPARENT)
    e.pen(1, PS_DASH, 1, rgb(200, 0, 0)).select(1)
    e.path("STROKEPATH", lambda e: e.rec("RECTANGLE", 10, 10, 150, 100))
    e.path("STROKEPATH", lambda e: e.rec("MOVETOEX", 170, 100),
           lambda e: e.poly("POLYBEZIERTO", [(200, 0), (280, 0), (310, 100)]))
    e.pen(2, PS_SOLID, 6, rgb(0, 0, 160)).brush(3, BS_SOLID, rgb(250, 200, 60)).select(2).select(3)
    e.path("STROKEANDFILLPATH", lambda e: e.rec("ROUNDRECT", 20, 130, 150, 220, 40, 40))
    e.stock(NULL_PEN).brush(4, BS_SOLID, rgb(60, 170, 80)).select(4)
    e.path("FILLPATH", lambda e: e.rec("RECTANGLE", 180, 130, 300, 220))
    e.brush(5, BS_SOLID, rgb(200, 0, 200)).select(5).rec("FILLPATH", 0, 0, -1, -1)
    return e


def stripes(e, left, top, right, bottom, width, colours, first=10):
    """Vertical stripes of solid colours, each `width` wide."""
    e.stock(NULL_PEN)
    x, i = left, 0
    while x < right:
        e.brush(first, BS_SOLID, colours[i % len(colours)]).select(first)
        e.rec("RECTANGLE", x, top, x + width + 1, bottom)
        e.stock(WHITE_BRUSH).delete(first)
        x, i = x + width, i + 1
    return e


STRIPES = (rgb(220, 40, 40), rgb(40, 160, 40), rgb(40, 40, 220))


def clips():
    """An ellipse as clip path over stripes; EMR_EXTSELECTCLIPRGN with two
    rectangles over a blue one; LibreOffice's clipped stripes: EMR_SAVEDC,
    EMR_INTERSECTCLIPRECT, stripes wider than the clip, EMR_RESTOREDC, then
    a rectangle that the clip no longer cuts."""
    e = Emf(W, H)
    e.path(None, lambda e: e.rec("ELLIPSE", 20, 20, 140, 120))
    e.rec("SELECTCLIPPATH", RGN_COPY)
    stripes(e, 10, 10, 150, 130, 20, STRIPES)
    e.clip_region([])
    e.clip_region([(170, 20, 220, 120), (250, 20, 300, 120)])
    e.brush(1, BS_SOLID, rgb(40, 40, 220)).select(1).rec("RECTANGLE", 160, 10, 310, 130)
    e.clip_region([])
    e.rec("SAVEDC").rec("INTERSECTCLIPRECT", 40, 150, 280, 220)
    stripes(e, 0, 140, 320, 230, 16, (rgb(250, 200, 60), rgb(250, 160, 40), rgb(240, 120, 20)))
    e.rec("RESTOREDC", -1)
    e.brush(2, BS_SOLID, rgb(0, 0, 0)).select(2).rec("RECTANGLE", 290, 200, 310, 235)
    return e


def clip_twice():
    """EMR_INTERSECTCLIPRECT twice, then a red rectangle over everything:
    the second rectangle replaces the first (GDI and LibreOffice
    intersect them)."""
    e = Emf(W, H)
    e.rec("INTERSECTCLIPRECT", 20, 20, 160, 120).rec("INTERSECTCLIPRECT", 100, 60, 300, 220)
    e.stock(NULL_PEN).brush(1, BS_SOLID, rgb(220, 0, 0)).select(1).rec("RECTANGLE", 0, 0, 320, 240)
    return e


SRCCOPY, SRCPAINT, SRCAND, SRCINVERT, NOTSRCCOPY = 0xCC0020, 0xEE0086, 0x8800C6, 0x660046, 0x330008
PATCOPY, PATINVERT, BLACKNESS, WHITENESS = 0xF00021, 0x5A0049, 0x42, 0xFF0062
HS_CROSS = 4


def dib(w, h, bits, pixel):
    """BITMAPINFO and bits of a bottom-up bitmap of 24 or 32 bits, colour
    (r, g, b[, a]) = pixel(x, y) with y from the top."""
    bmi = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, 0, 0, 0, 0, 0)
    stride = (w * bits // 8 + 3) & ~3
    rows = []
    for y in reversed(range(h)):
        row = b""
        for x in range(w):
            c = pixel(x, y)
            row += bytes([c[2], c[1], c[0]] + ([c[3]] if bits == 32 else []))
        rows.append(row + bytes(stride - len(row)))
    return bmi, b"".join(rows)


def rle8(w, h, colours, index):
    """An RLE8 bitmap: one run per pixel, rows bottom-up, palette `colours`."""
    bits = b""
    for y in reversed(range(h)):
        bits += b"".join(bytes([1, index(x, y)]) for x in range(w)) + b"\0\0"
    bits += b"\0\1"
    bmi = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 1, len(bits), 0, 0, len(colours), 0)
    bmi += b"".join(bytes([c[2], c[1], c[0], 0]) for c in colours)
    return bmi, bits


def stretch_dibits(e, x, y, cx, cy, rop, bmi, bits, w, h):
    """EMR_STRETCHDIBITS of the whole bitmap from (x, y) over (cx, cy)."""
    at = 80
    bounds = (min(x, x + cx), min(y, y + cy), max(x, x + cx), max(y, y + cy))
    e.raw(81, struct.pack("<4i6i4I2I2i", *bounds, x, y, 0, 0, w, h,
                          at, len(bmi), at + len(bmi), len(bits), 0, rop, cx, cy) + bmi + bits)


def blt(e, rtype, x, y, cx, cy, rop, bmi=b"", bits=b"", src=(0, 0, 0, 0)):
    """EMR_BITBLT (76), EMR_STRETCHBLT (77) or EMR_ALPHABLEND (114)."""
    at = 100 if rtype == 76 else 108
    body = struct.pack("<4i4iI2i6iII", x, y, x + cx, y + cy, x, y, cx, cy, rop, src[0], src[1],
                       f32(1), 0, 0, f32(1), 0, 0, 0, 0)
    body += struct.pack("<4I", at if bmi else 0, len(bmi), at + len(bmi) if bmi else 0, len(bits))
    if rtype != 76:
        body += struct.pack("<2i", src[2], src[3])
    e.raw(rtype, body + bmi + bits)


def mask_blt(e, x, y, cx, cy, bmi, bits, mbmi, mbits):
    at = 128
    mat = at + len(bmi) + len(bits)
    body = struct.pack("<4i4iI2i6iII", x, y, x + cx, y + cy, x, y, cx, cy, SRCCOPY, 0, 0,
                       f32(1), 0, 0, f32(1), 0, 0, 0, 0)
    body += struct.pack("<4I2iI4I", at, len(bmi), at + len(bmi), len(bits), 0, 0, 0,
                        mat, len(mbmi), mat + len(mbmi), len(mbits))
    e.raw(78, body + bmi + bits + mbmi + mbits)


def fill_rgn(e, rects, brush):
    left, top = min(r[0] for r in rects), min(r[1] for r in rects)
    right, bottom = max(r[2] for r in rects), max(r[3] for r in rects)
    data = struct.pack("<4I4i", 32, 1, len(rects), 16 * len(rects), left, top, right, bottom)
    data += b"".join(struct.pack("<4i", *r) for r in rects)
    e.raw(71, struct.pack("<4iII", left, top, right - 1, bottom - 1, len(data), brush) + data)


# Bitmaps of 16 pixels a side at least: the slide show turns every image
# into JPEG, whose chroma subsampling would mix the colours of smaller ones.
QUARTERS = dib(16, 16, 24, lambda x, y: [(220, 0, 0), (0, 160, 0), (0, 0, 220), (250, 200, 0)][y // 8 * 2 + x // 8])


def blits():
    """Bitmap records over a light grey ground: a one-pixel red SRCCOPY
    blit; a four-colour bitmap copied, inverted (NOTSRCCOPY) and mirrored
    (negative cxDest); SRCAND and SRCPAINT pictures over a yellow band; a
    hatched PATCOPY blit; BLACKNESS; an oversized EMR_STRETCHBLT source cut
    to its right half; a masked blit; a 32-bit EMR_ALPHABLEND; EMR_FILLRGN
    over a coloured rectangle; a mask/picture pair as the corpus draws
    pictures (RLE8 mask with SRCPAINT, then the picture with SRCAND)."""
    e = Emf(W, H)
    e.stock(NULL_PEN).brush(1, BS_SOLID, rgb(200, 200, 200)).select(1).rec("RECTANGLE", 0, 0, 321, 241)
    bmi, bits = dib(1, 1, 24, lambda x, y: (220, 0, 0))
    blt(e, 76, 10, 10, 60, 40, SRCCOPY, bmi, bits)
    stretch_dibits(e, 80, 10, 60, 40, SRCCOPY, *QUARTERS, 16, 16)
    stretch_dibits(e, 150, 10, 60, 40, NOTSRCCOPY, *QUARTERS, 16, 16)
    stretch_dibits(e, 280, 10, -60, 40, SRCCOPY, *QUARTERS, 16, 16)
    e.brush(2, BS_SOLID, rgb(250, 230, 60)).select(2).rec("RECTANGLE", 10, 60, 311, 111)
    white_left = dib(16, 16, 24, lambda x, y: (60, 60, 200) if x >= 8 else (255, 255, 255))
    stretch_dibits(e, 10, 65, 60, 40, SRCAND, *white_left, 16, 16)
    stretch_dibits(e, 80, 65, 60, 40, SRCPAINT, *white_left, 16, 16)
    e.brush(3, BS_HATCHED, rgb(0, 0, 160), HS_CROSS).select(3)
    blt(e, 76, 150, 65, 60, 40, PATCOPY)
    blt(e, 76, 220, 65, 40, 40, BLACKNESS)
    wide = dib(32, 16, 24, lambda x, y: (220, 0, 0) if x < 16 else (0, 160, 0))
    blt(e, 77, 270, 65, 40, 40, SRCCOPY, *wide, src=(16, 0, 16, 16))
    # Mask bit 0 (the left half) lets the source through.
    mbmi = struct.pack("<IiiHHIIiiII", 40, 16, 16, 1, 1, 0, 0, 0, 0, 2, 0) + bytes([0, 0, 0, 0, 255, 255, 255, 0])
    mask_blt(e, 10, 120, 60, 40, *QUARTERS, mbmi, bytes([0x00, 0xFF, 0, 0]) * 16)
    alpha = dib(16, 16, 32, lambda x, y: (0, 0, 200, 255) if x < 8 else (0, 0, 0, 0))
    blt(e, 114, 80, 120, 60, 40, 0x00FF0000 | (1 << 24), *alpha, src=(0, 0, 16, 16))
    e.brush(4, BS_SOLID, rgb(0, 150, 150)).select(4).rec("RECTANGLE", 150, 120, 211, 161)
    e.rec("SETBKCOLOR", rgb(240, 100, 180))
    fill_rgn(e, [(155, 125, 180, 145), (180, 140, 205, 156)], 4)
    # White in the mask and any colour in the picture: the picture; black
    # and white: the ground.
    mask = rle8(16, 16, [(0, 0, 0), (255, 255, 255)], lambda x, y: 1 if x < 8 else 0)
    picture = dib(16, 16, 24, lambda x, y: (255, 255, 255) if x >= 8 else (200, 0, 160))
    stretch_dibits(e, 220, 120, 90, 40, SRCPAINT, *mask, 16, 16)
    stretch_dibits(e, 220, 120, 90, 40, SRCAND, *picture, 16, 16)
    return e


FIXTURES = {
    "figures-mm-text": figures_mm_text,
    "figures-anisotropic-world": figures_anisotropic_world,
    "arcs": arcs,
    "dashes": dashes,
    "brushes": brushes,
    "pixels-gradients-16bit": pixels_gradients_small,
    "text-alignment": text_alignment,
    "text-options": text_options,
    "text-rotation": text_rotation,
    "text-records": text_records,
    "paths": paths,
    "path-strokes": path_strokes,
    "clips": clips,
    "clip-twice": clip_twice,
    "blits": blits,
}
