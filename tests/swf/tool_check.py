#!/usr/bin/env python3
"""Checks the slidewright dump/resave commands, on the example deck as
convert makes it, with Python's own json, zlib and lzma modules as outside
parties."""
import json
import lzma
import subprocess
import sys
import zlib
from pathlib import Path

tool, work = sys.argv[1], Path(sys.argv[2])
work.mkdir(parents=True, exist_ok=True)


def run(*args):
    return subprocess.run([tool, *args], check=True, capture_output=True).stdout


demo, plain, again = work / "deck.swf", work / "plain.swf", work / "again.swf"
deck = sorted((Path(__file__).resolve().parents[2] / "examples" / "deck").glob("slide-*.emf"))
assert deck, "the example deck is missing"
run("convert", *map(str, deck), "-o", str(demo), "--no-html", "--no-preloader", "-q")
doc = json.loads(run("dump", "--json", str(demo)))
assert doc["header"]["signature"] == "CWS", doc["header"]
assert doc["header"]["version"] == 8
codes = [t["code"] for t in doc["tags"]]
# One frame per slide (each waits), each labelled; every raster slide is a
# JPEG image; the navigation bar is placed at depth 64999.
assert codes[-1] == 0 and codes.count(1) == doc["header"]["frameCount"] == len(deck), codes
assert codes.count(43) == len(deck) and codes.count(21) == len(deck), codes
assert any(t["code"] == 26 and t["fields"].get("depth") == 64999 for t in doc["tags"]), codes
for tag in doc["tags"]:
    assert {"code", "name", "length"} <= tag.keys(), tag

# The compressed file is a zlib stream of the uncompressed one.
run("resave", str(demo), "-o", str(plain), "--no-compress")
packed, flat = demo.read_bytes(), plain.read_bytes()
assert flat[:3] == b"FWS" and packed[:3] == b"CWS"
assert zlib.decompress(packed[8:]) == flat[8:]
assert int.from_bytes(packed[4:8], "little") == len(flat) == int.from_bytes(flat[4:8], "little")

# Resaving a file of known tags gives the same bytes.
run("resave", str(plain), "-o", str(again), "--compress")
assert again.read_bytes() == packed

# An LZMA movie (ZWS: lengths, 5 property bytes, LZMA data) made by Python's
# lzma module reads as the uncompressed one, and resaves to it.
alone = lzma.compress(flat[8:], format=lzma.FORMAT_ALONE)  # properties, size, data
zws = work / "lzma.swf"
data = alone[13:]
zws.write_bytes(b"ZWS\x0d" + flat[4:8] + len(data).to_bytes(4, "little") + alone[:5] + data)
flat_doc, zws_doc = json.loads(run("dump", "--json", str(plain))), json.loads(run("dump", "--json", str(zws)))
assert zws_doc["header"]["signature"] == "ZWS" and zws_doc["header"]["version"] == 13, zws_doc["header"]
assert zws_doc["tags"] == flat_doc["tags"]
unpacked = work / "unpacked.swf"
run("resave", str(zws), "-o", str(unpacked), "--no-compress")
assert unpacked.read_bytes() == b"FWS\x0d" + flat[4:]

# resave --compress lzma writes ZWS that Python's lzma decodes (the data ends
# with an end marker, so the size field of the .lzma form stays unknown).
packed_lzma = work / "packed_lzma.swf"
run("resave", str(plain), "-o", str(packed_lzma), "--compress", "lzma")
z = packed_lzma.read_bytes()
assert z[:4] == b"ZWS\x0d" and z[4:8] == flat[4:8], z[:8]
assert int.from_bytes(z[8:12], "little") == len(z) - 17
assert lzma.decompress(z[12:17] + b"\xff" * 8 + z[17:], format=lzma.FORMAT_ALONE) == flat[8:]

# A ZWS header whose file length disagrees with the data is refused.
bad = work / "bad_lzma.swf"
bad.write_bytes(z[:4] + (len(flat) + 100).to_bytes(4, "little") + z[8:])
failed = subprocess.run([tool, "dump", str(bad)], capture_output=True)
assert failed.returncode != 0 and b"ZWS header: file length" in failed.stderr, failed

# Names that are not UTF-8 and control bytes still make well-formed JSON.
odd = work / "odd.swf"
body = bytes([0xC5, 0x0A]) + b"\xe9\x01\"\\\x00" + bytes([0x00, 0x00])
header = b"\x00\x00\x0c\x01\x00"
odd.write_bytes(b"FWS\x08" + (8 + len(header) + len(body)).to_bytes(4, "little") + header + body)
doc = json.loads(run("dump", "--json", str(odd)))
assert doc["tags"][0]["fields"]["name"] == "\u00e9\u0001\"\\", doc
print("tool checks passed")
