"""Enhanced metafiles for the canvas's slide check: a small writer for
hand-made fixtures and the filter that turns the records the canvas does
not draw yet (region outlines and inversions, parallelogram, DIB-to-device
and transparent blits) into GDI comments of the same size.
"""

import struct

# Record types used here.
EMR = dict(HEADER=1, POLYBEZIER=2, POLYGON=3, POLYLINE=4, POLYBEZIERTO=5, POLYLINETO=6, POLYPOLYLINE=7,
           POLYPOLYGON=8, SETWINDOWEXTEX=9, SETWINDOWORGEX=10, SETVIEWPORTEXTEX=11, SETVIEWPORTORGEX=12, EOF=14,
           SETPIXELV=15, SETMAPMODE=17, SETBKMODE=18, SETPOLYFILLMODE=19, SETROP2=20, SETTEXTALIGN=22,
           SETTEXTCOLOR=24, SETBKCOLOR=25, MOVETOEX=27, SAVEDC=33, RESTOREDC=34, SETWORLDTRANSFORM=35,
           MODIFYWORLDTRANSFORM=36, SELECTOBJECT=37, CREATEPEN=38, CREATEBRUSHINDIRECT=39, DELETEOBJECT=40,
           ANGLEARC=41, ELLIPSE=42, RECTANGLE=43, ROUNDRECT=44, ARC=45, CHORD=46, PIE=47, LINETO=54, ARCTO=55,
           SETARCDIRECTION=57, BEGINPATH=59, ENDPATH=60, CLOSEFIGURE=61, FILLPATH=62, STROKEANDFILLPATH=63,
           STROKEPATH=64, SELECTCLIPPATH=67, ABORTPATH=68, INTERSECTCLIPRECT=30, EXTSELECTCLIPRGN=75, GDICOMMENT=70, POLYBEZIER16=85, POLYGON16=86, POLYLINE16=87, POLYBEZIERTO16=88,
           POLYLINETO16=89, POLYPOLYLINE16=90, POLYPOLYGON16=91, CREATEMONOBRUSH=93, CREATEDIBPATTERNBRUSHPT=94,
           EXTCREATEPEN=95, GRADIENTFILL=118, EXTCREATEFONTINDIRECTW=82, EXTTEXTOUTA=83, EXTTEXTOUTW=84,
           SMALLTEXTOUT=108)

# What the filter comments out: EMR_FRAMERGN, EMR_INVERTRGN, EMR_PAINTRGN,
# EMR_PLGBLT, EMR_SETDIBITSTODEVICE, EMR_TRANSPARENTBLT.
BITMAPS = {72, 73, 74, 79, 80, 116}


def records(data):
    at = 0
    while at + 8 <= len(data):
        rtype, size = struct.unpack_from("<II", data, at)
        if size < 8 or at + size > len(data):
            break
        yield at, rtype, size
        at += size
        if rtype == EMR["EOF"]:
            break


def comment(size):
    """A GDI comment of `size` bytes whose data is zeros."""
    return struct.pack("<III", EMR["GDICOMMENT"], size, size - 12) + bytes(size - 12)


def filter_emf(data):
    """Those records become GDI comments of the same size, so
    that everything else stays where it was."""
    out = bytearray(data)
    for at, rtype, size in records(data):
        if rtype in BITMAPS and size >= 12:
            out[at:at + size] = comment(size)
    return bytes(out)


def f32(v):
    return struct.unpack("<i", struct.pack("<f", v))[0]


class Emf:
    """An EMF of w x h pixels on a 96-dpi reference device, in MM_TEXT
    unless the records say otherwise."""

    def __init__(self, w, h, handles=16):
        self.w, self.h, self.handles = w, h, handles
        self.body = bytearray()
        self.count = 0

    def raw(self, rtype, payload):
        payload = bytes(payload)
        payload += bytes(-len(payload) % 4)
        self.body += struct.pack("<II", rtype, 8 + len(payload)) + payload
        self.count += 1
        return self

    def rec(self, name, *ints):
        return self.raw(EMR[name], struct.pack("<%di" % len(ints), *ints))

    def poly(self, name, points, bounds=(0, 0, -1, -1)):
        small = name.endswith("16")
        fmt = "<hh" if small else "<ii"
        payload = struct.pack("<4iI", *bounds, len(points)) + b"".join(struct.pack(fmt, *p) for p in points)
        return self.raw(EMR[name], payload)

    def polypoly(self, name, parts, bounds=(0, 0, -1, -1)):
        small = name.endswith("16")
        fmt = "<hh" if small else "<ii"
        total = sum(len(p) for p in parts)
        payload = struct.pack("<4iII", *bounds, len(parts), total)
        payload += b"".join(struct.pack("<I", len(p)) for p in parts)
        payload += b"".join(struct.pack(fmt, *pt) for p in parts for pt in p)
        return self.raw(EMR[name], payload)

    def pen(self, index, style, width, color):
        return self.rec("CREATEPEN", index, style, width, 0, color)

    def brush(self, index, style, color, hatch=0):
        return self.rec("CREATEBRUSHINDIRECT", index, style, color, hatch)

    def select(self, index):
        return self.rec("SELECTOBJECT", index)

    def stock(self, number):
        return self.rec("SELECTOBJECT", 0x80000000 - 0x100000000 + number)

    def delete(self, index):
        return self.rec("DELETEOBJECT", index)

    def font(self, index, height, face="Arial", weight=400, italic=0, underline=0, strike=0, charset=0,
             escapement=0, orientation=0, width=0):
        name = face.encode("utf-16-le")[:62].ljust(64, b"\0")
        payload = struct.pack("<I5i8B", index, height, width, escapement, orientation, weight, italic, underline,
                              strike, charset, 0, 0, 0, 0) + name
        return self.raw(EMR["EXTCREATEFONTINDIRECTW"], payload)

    def _text(self, rtype, x, y, count, chars, options, rect, dx, mode, bounds):
        head = 76
        chars += bytes(-len(chars) % 4)
        off_dx = head + len(chars) if dx else 0
        payload = struct.pack("<4iIffiiIIi4iI", *bounds, mode, 1.0, 1.0, x, y, count, head, options, *rect, off_dx)
        payload += chars + b"".join(struct.pack("<i", d) for d in (dx or []))
        return self.raw(rtype, payload)

    def text_w(self, x, y, text, options=0, rect=(0, 0, 0, 0), dx=None, mode=1, bounds=(0, 0, -1, -1)):
        return self._text(EMR["EXTTEXTOUTW"], x, y, len(text), text.encode("utf-16-le"), options, rect, dx, mode,
                          bounds)

    def text_a(self, x, y, data, options=0, rect=(0, 0, 0, 0), dx=None, mode=1, bounds=(0, 0, -1, -1)):
        return self._text(EMR["EXTTEXTOUTA"], x, y, len(data), bytes(data), options, rect, dx, mode, bounds)

    def small_text(self, x, y, options, text, rect=(0, 0, 0, 0)):
        """EMR_SMALLTEXTOUT: the rectangle unless ETO_NO_RECT (0x100), 8-bit
        characters with ETO_SMALL_CHARS (0x200), else 16-bit."""
        payload = struct.pack("<iiIIIff", x, y, len(text), options, 1, 1.0, 1.0)
        if not options & 0x100:
            payload += struct.pack("<4i", *rect)
        payload += text.encode("latin-1") if options & 0x200 else text.encode("utf-16-le")
        return self.raw(EMR["SMALLTEXTOUT"], payload)

    def path(self, use, *build, bounds=(0, 0, -1, -1)):
        """EMR_BEGINPATH, the records `build` adds (callables on self),
        EMR_ENDPATH, then the record `use` names (FILLPATH, STROKEPATH,
        STROKEANDFILLPATH; None: none)."""
        self.rec("BEGINPATH")
        for b in build:
            b(self)
        self.rec("ENDPATH")
        if use:
            self.rec(use, *bounds)
        return self

    def clip_region(self, rects, mode=5):
        """EMR_EXTSELECTCLIPRGN with the rectangles (none: no region data)."""
        if not rects:
            return self.rec("EXTSELECTCLIPRGN", 0, mode)
        left = min(r[0] for r in rects)
        top = min(r[1] for r in rects)
        right = max(r[2] for r in rects)
        bottom = max(r[3] for r in rects)
        data = struct.pack("<IIII4i", 32, 1, len(rects), 16 * len(rects), left, top, right, bottom)
        data += b"".join(struct.pack("<4i", *r) for r in rects)
        return self.raw(EMR["EXTSELECTCLIPRGN"], struct.pack("<II", len(data), mode) + data)

    def bytes(self):
        w, h = self.w, self.h
        frame = (0, 0, w * 2540 // 96 - 1, h * 2540 // 96 - 1)
        mm = (w * 254 // 960, h * 254 // 960)
        um = (w * 254000 // 960, h * 254000 // 960)
        eof = struct.pack("<IIIII", EMR["EOF"], 20, 0, 16, 20)
        size = 108 + len(self.body) + len(eof)
        header = struct.pack("<II4i4iIIIIHHIIIiiiiIIIii", 1, 108, 0, 0, w - 1, h - 1, *frame, 0x464D4520, 0x10000,
                             size, self.count + 2, self.handles, 0, 0, 0, 0, w, h, *mm, 0, 0, 0, *um)
        return header + bytes(self.body) + eof


def rgb(r, g, b):
    return r | (g << 8) | (b << 16)


def size96(data):
    """The frame at 96 dpi, inclusive: (right - left + 1) x 96 / 2540,
    rounded (the canvas movie's stage size)."""
    left, top, right, bottom = struct.unpack_from("<4i", data, 24)

    def px(v):
        return int((abs(v) + 1) * 96 / 2540 + 0.5)
    return px(right - left), px(bottom - top)
