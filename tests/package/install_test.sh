#!/usr/bin/env bash
# The Debian package of this build tree, unpacked into a temporary root (as
# dpkg would install it, without touching the system): the program runs
# from there, finds its libraries, its web page files and its templates.
# usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/*.deb)
dpkg-deb --field "$deb" Package | grep -x slidewright >/dev/null
dpkg-deb -x "$deb" "$work/root"
sw="$work/root/usr/bin/slidewright"

# Runs from the unpacked root, not from the build tree.
test -x "$sw"
test -f "$work/root/usr/lib/libSlidewright.so"
test -f "$work/root/usr/lib/slidewright-options-dialog.so"
test -f "$work/root/usr/share/slidewright/office/office_server.py"
test -f "$work/root/usr/share/man/man1/slidewright-convert.1"
"$sw" version | grep -x "slidewright [0-9.]*" >/dev/null
if ldd "$sw" | grep "not found" >/dev/null; then ldd "$sw"; exit 1; fi
if ldd "$sw" | grep "$(cd "$build" && pwd)" >/dev/null; then echo "linked against the build tree"; ldd "$sw"; exit 1; fi

# A slide show and its page with Ruffle beside it, from the installed files.
python3 - "$work/slide.bmp" <<'PY'
import struct, sys
w, h = 8, 6
row = bytes([0x22, 0x11, 0xcc] * w)  # BGR
pixels = row * h
header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(header + info + pixels)
PY
(cd "$work" && "$sw" convert slide.bmp -o show.swf --quiet)
test -s "$work/show.swf"
test -s "$work/show.html"
test -d "$work/ruffle"

# Registration finds the installed server library beside the program.
SLIDEWRIGHT_REGISTRY="$work/user.reg" "$sw" register >"$work/register.log" 2>&1 || { cat "$work/register.log"; exit 1; }
grep -q "registered $work/root/usr/lib/libSlidewright.so" "$work/register.log"
echo "installed and ran from $work/root"
