#!/usr/bin/env python3
"""Writes the small seed files of fuzz_emf and fuzz_wmf (run from any folder)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def emf(records, frame=(0, 0, 2540, 2540)):
    body = b"".join(records)
    eof = struct.pack("<IIIII", 14, 20, 0, 16, 20)
    n = len(records) + 2
    header = struct.pack("<II4i4iIIIIHHIII2i2i", 1, 88, 0, 0, 96, 96, *frame,
                         0x464D4520, 0x10000, 88 + len(body) + 20, n, 8, 0, 0, 0, 0,
                         1024, 768, 271, 203)
    return header + body + eof


def rec(t, payload):
    payload += b"\0" * (-len(payload) % 4)
    return struct.pack("<II", t, 8 + len(payload)) + payload


def ints(*v):
    return struct.pack("<%di" % len(v), *v)


def dib24(w, h, pixel=b"\x00\x00\xff"):
    stride = (w * 3 + 3) & ~3
    bmi = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, stride * h, 0, 0, 0, 0)
    row = pixel * w + b"\0" * (stride - w * 3)
    return bmi, row * h


def stretchdibits(x, y, w, h, rop):
    bmi, bits = dib24(2, 2)
    head = 80
    return rec(81, ints(0, 0, 0, 0, x, y, 0, 0, 2, 2, head, len(bmi), head + len(bmi),
                        len(bits), 0) + struct.pack("<I", rop) + ints(w, h) + bmi + bits)


def text(x, y, s):
    u = s.encode("utf-16-le")
    n = len(s)
    off = 76
    dx = ints(*([10] * n))
    offdx = off + ((len(u) + 3) & ~3)
    return rec(84, ints(0, 0, 0, 0, 1) + struct.pack("<ff", 1, 1) + ints(x, y, n, off, 0, 0, 0, 0, 0, offdx) +
               u + b"\0" * (-len(u) % 4) + dx)


def font(index, height, face):
    f = face.encode("utf-16-le")[:62]
    return rec(82, ints(index, height, 0, 0, 0, 700) + bytes(8) + f + bytes(64 - len(f)))


def emf_seeds():
    yield "shapes.emf", emf([
        rec(17, ints(8)), rec(9, ints(2540, 2540)), rec(11, ints(96, 96)),
        rec(39, ints(1, 0, 0x0000FF, 0)), rec(37, ints(1)),
        rec(38, ints(2, 1, 3, 0, 0x00FF00)), rec(37, ints(2)),
        rec(43, ints(100, 100, 1200, 900)), rec(42, ints(300, 300, 2000, 2000)),
        rec(3, ints(0, 0, 0, 0, 3, 0, 0, 2000, 0, 1000, 2000)),
        rec(47, ints(0, 0, 2000, 2000, 2000, 1000, 1000, 0)),
        rec(20, ints(7)), rec(44, ints(100, 100, 2400, 2400, 300, 300)), rec(20, ints(13)),
        rec(40, ints(1)), rec(40, ints(2)),
    ])
    yield "path-clip.emf", emf([
        rec(33, b""), rec(30, ints(0, 0, 50, 50)),
        rec(59, b""), rec(27, ints(5, 5)), rec(5, ints(0, 0, 0, 0, 3, 10, 0, 20, 40, 40, 40)),
        rec(6, ints(0, 0, 0, 0, 2, 0, 40, 5, 5)), rec(61, b""), rec(60, b""), rec(62, ints(0, 0, 0, 0)),
        rec(59, b""), rec(43, ints(10, 10, 30, 30)), rec(60, b""), rec(67, ints(5)),
        rec(42, ints(0, 0, 96, 96)), rec(34, ints(-1)),
        rec(35, struct.pack("<6f", 0.7, 0.7, -0.7, 0.7, 20, 0)),
        rec(36, struct.pack("<6f", 1, 0, 0, 1, 5, 5) + ints(2)),
        rec(43, ints(0, 0, 40, 20)),
    ])
    yield "bitmaps-text.emf", emf([
        stretchdibits(0, 0, 50, 50, 0x00EE0086), stretchdibits(10, 10, -30, 30, 0x008800C6),
        font(1, -20, "Liberation Sans"), rec(37, ints(1)), rec(22, ints(24)),
        rec(18, ints(1)), text(5, 60, "Hi!"),
    ])


def dib_rle8(w, h, codes, colors=(0x0000FF, 0xFF0000, 0x00FF00)):
    bmi = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 1, len(codes), 0, 0, len(colors), 0)
    bmi += b"".join(struct.pack("<I", c) for c in colors)
    return bmi, bytes(codes)


def dib_rle4(w, h, codes, colors=(0x000000, 0xFFFFFF, 0x00FFFF)):
    bmi = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 2, len(codes), 0, 0, len(colors), 0)
    bmi += b"".join(struct.pack("<I", c) for c in colors)
    return bmi, bytes(codes)


def stretchdibits_of(x, y, w, h, rop, bmi, bits, sw, sh):
    head = 80
    return rec(81, ints(0, 0, 0, 0, x, y, 0, 0, sw, sh, head, len(bmi), head + len(bmi),
                        len(bits), 0) + struct.pack("<I", rop) + ints(w, h) + bmi + bits)


def plgblt(points, bmi, bits, sw, sh, mask=None):
    head = 140
    mbmi, mbits = mask if mask else (b"", b"")
    at = head + len(bmi) + len(bits)
    return rec(79, ints(0, 0, 0, 0, *points, 0, 0, sw, sh) + struct.pack("<6f", 1, 0, 0, 1, 0, 0) +
               ints(0, 0, head, len(bmi), head + len(bmi), len(bits), 0, 0, 0,
                    at if mask else 0, len(mbmi), at + len(mbmi) if mask else 0, len(mbits)) +
               bmi + bits + mbmi + mbits)


def rle_seeds():
    """Bitmap records with RLE bits, parallelogram blits and flood fills."""
    rle8 = dib_rle8(6, 4, [3, 1, 0, 0, 0, 4, 2, 0, 1, 2, 0, 0, 0, 2, 1, 1, 2, 2, 0, 1])
    rle4 = dib_rle4(5, 2, [5, 0x12, 0, 0, 0, 5, 0x01, 0x20, 0x10, 0, 0, 1])
    mask = (struct.pack("<IiiHHIIiiII", 40, 6, 4, 1, 1, 0, 16, 0, 0, 2, 0) + struct.pack("<II", 0, 0xFFFFFF),
            bytes([0xA8, 0, 0, 0, 0x54, 0, 0, 0, 0xFC, 0, 0, 0, 0x00, 0, 0, 0]))
    yield "rle-bitmaps.emf", emf([
        stretchdibits_of(0, 0, 60, 40, 0x00CC0020, *rle8, 6, 4),
        stretchdibits_of(10, 50, 50, 20, 0x00EE0086, *rle4, 5, 2),
        rec(94, ints(1, 0, 32, len(rle8[0]), 32 + len(rle8[0]), len(rle8[1])) + rle8[0] + rle8[1]),
        rec(37, ints(1)), rec(43, ints(60, 0, 90, 30)),
    ], frame=(0, 0, 2540, 2540))
    yield "plgblt-floodfill.emf", emf([
        plgblt((40, 0, 80, 20, 20, 40), *rle8, 6, 4, mask),
        plgblt((0, 0, 0, 30, 30, 0), *dib24(2, 2), 2, 2),
        rec(38, ints(1, 0, 1, 0, 0)), rec(37, ints(1)),
        rec(39, ints(2, 2, 0x00FF00, 5)), rec(37, ints(2)),
        rec(43, ints(10, 50, 60, 90)),
        rec(39, ints(3, 0, 0xFF00FF, 0)), rec(37, ints(3)),
        rec(53, ints(30, 70, 0, 0)), rec(53, ints(1, 1, 0xFFFFFF, 1)),
    ])


def wmf(records, placeable=True):
    body = b"".join(records) + struct.pack("<IH", 3, 0)
    size_words = (18 + len(body)) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, size_words, 4, 64, 0)
    data = header + body
    if placeable:
        p = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 1000, 1000, 1440, 0)
        checksum = 0
        for i in range(0, 20, 2):
            checksum ^= struct.unpack_from("<H", p, i)[0]
        data = p + struct.pack("<H", checksum) + data
    return data


def wrec(fn, *params, raw=b""):
    payload = struct.pack("<%dh" % len(params), *params) + raw
    payload += b"\0" * (len(payload) % 2)
    return struct.pack("<IH", 3 + len(payload) // 2, fn) + payload


def wmf_seeds():
    bmi, bits = dib24(2, 2)
    yield "shapes.wmf", wmf([
        wrec(0x0103, 8), wrec(0x020B, 0, 0), wrec(0x020C, 1000, 1000),
        wrec(0x02FA, 0, 20, 0, raw=struct.pack("<I", 0xFF0000)),
        wrec(0x02FC, raw=struct.pack("<HIH", 0, 0x00FF00, 0)),
        wrec(0x012D, 0), wrec(0x012D, 1),
        wrec(0x041B, 800, 900, 100, 100), wrec(0x0418, 900, 900, 300, 300),
        wrec(0x0324, 3, 0, 0, 500, 0, 250, 500),
        wrec(0x0538, 2, 3, 3, 0, 0, 100, 0, 50, 100, 200, 200, 300, 200, 250, 300),
        wrec(0x0817, 500, 500, 0, 500, 1000, 1000, 0, 0),
        wrec(0x01F0, 0),
        wrec(0x02FB, -100, 0, 0, 0, 400, raw=bytes(8) + b"Arial\0"),
        wrec(0x012D, 0), wrec(0x0521, 2, raw=b"Hi" + struct.pack("<hh", 500, 100)),
        wrec(0x0A32, 600, 100, 3, 0, raw=b"abc\0" + struct.pack("<3h", 40, 40, 40)),
        wrec(0x0F43, raw=struct.pack("<IH8h", 0x00CC0020, 0, 2, 2, 0, 0, 300, 300, 600, 600) + bmi + bits),
    ])
    yield "plain.wmf", wmf([wrec(0x020C, 100, 100), wrec(0x041B, 50, 50, 0, 0)], placeable=False)
    rbmi, rbits = dib_rle8(4, 2, [2, 1, 0, 2, 1, 0, 1, 2, 0, 1])
    yield "rle-floodfill.wmf", wmf([
        wrec(0x020B, 0, 0), wrec(0x020C, 1000, 1000),
        wrec(0x0F43, raw=struct.pack("<IH8h", 0x00CC0020, 0, 2, 4, 0, 0, 400, 400, 0, 0) + rbmi + rbits),
        wrec(0x0D33, raw=struct.pack("<9h", 0, 1, 0, 0, 0, 2, 4, 500, 500) + rbmi + rbits),
        wrec(0x02FC, raw=struct.pack("<HIH", 0, 0x0000FF, 0)), wrec(0x012D, 0),
        wrec(0x041B, 900, 900, 600, 600),
        wrec(0x0419, raw=struct.pack("<I", 0) + struct.pack("<hh", 700, 700)),
        wrec(0x0548, 1, raw=struct.pack("<I", 0xFFFFFF) + struct.pack("<hh", 10, 10)),
    ])


def all_emf_seeds():
    yield from emf_seeds()
    yield from rle_seeds()


for folder, seeds in (("fuzz_emf", all_emf_seeds()), ("fuzz_wmf", wmf_seeds())):
    os.makedirs(os.path.join(HERE, "corpus", folder), exist_ok=True)
    for name, data in seeds:
        with open(os.path.join(HERE, "corpus", folder, name), "wb") as f:
            f.write(data)
