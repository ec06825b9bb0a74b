#!/usr/bin/python3
"""Real text, not pictures: every shared-corpus slide is played through
`slidewright render --script` into one movie, a frame per slide, whose
frame script walks every clip with `for (k in clip)` and traces the text of
each clip's TextSnapshot (and, for TextFields, their clip, position,
selectability and text). The traced strings of a frame must equal the
slide's non-blank text runs, taken from the metafile (as sorted lists: the
enumeration order is the player's). A run drawn character by character
gives a field per character: the fields of one clip are joined from left
to right. Run with embedded glyphs (static texts) and with
--device-fonts (selectable TextFields).

Without the player, each text-only slide's `dump --json` must hold no
bitmap tag, and each DefineFont2 exactly the distinct characters drawn in
its face and style.

    run_text_walk.py SLIDEWRIGHT OUT_DIR
"""

import glob
import json
import os
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
CORPUS = os.path.abspath(os.path.join(ROOT, "..", "shared", "corpus", "slides"))
# Slides of text and plain vector records only.
TEXT_ONLY = ["01_text_fonts/slide-00%d.emf" % i for i in (1, 2, 3, 5, 6)] + \
            ["08_timings/slide-00%d.emf" % i for i in range(1, 9)]

WALK = r"""
function walk(clip) {
  var snap = clip.getTextSnapshot();
  var n = snap.getCount();
  if (n > 0) trace("text:" + snap.getText(0, n, false));
  for (var k in clip) {
    var v = clip[k];
    if (typeof(v) == "movieclip") {
      if (v._parent == clip) walk(v);
    } else if (v instanceof TextField) {
      trace("field:" + clip + ":" + v._x + ":" + v.selectable + ":" + v.text);
    }
  }
}
trace("frame:" + _root._currentframe);
walk(_root);
if (_root._currentframe == _root._totalframes) {
  stop();
  trace("walk done");
}
"""

EXTTEXTOUTW, EXTCREATEFONTINDIRECTW, SELECTOBJECT, EOF = 84, 82, 37, 14


def runs(path):
    """The text runs of a metafile with the face, bold and italic of the
    font each is drawn in."""
    data = open(path, "rb").read()
    fonts, current, out, at = {}, None, [], 0
    while at + 8 <= len(data):
        rtype, size = struct.unpack_from("<II", data, at)
        if size < 8 or at + size > len(data):
            break
        if rtype == EXTCREATEFONTINDIRECTW:
            index, height, width, esc, orient, weight = struct.unpack_from("<Iiiiii", data, at + 8)
            italic = data[at + 32]
            face = data[at + 40:at + 40 + 64].decode("utf-16-le").split("\0")[0]
            fonts[index] = (face, weight == 700, bool(italic))
        elif rtype == SELECTOBJECT:
            index = struct.unpack_from("<I", data, at + 8)[0]
            if index in fonts:
                current = fonts[index]
        elif rtype == EXTTEXTOUTW:
            n, off = struct.unpack_from("<II", data, at + 44)
            text = data[at + off:at + off + 2 * n].decode("utf-16-le", "replace")
            out.append((text, current))
        elif rtype == EOF:
            break
        at += size
    return out


def run(cmd):
    return subprocess.run(cmd, check=False, capture_output=True, text=True)


def walk(slidewright, slides, out_dir, device):
    name = "text-walk-device" if device else "text-walk"
    swf = os.path.join(out_dir, name + ".swf")
    script = os.path.join(out_dir, "walk.as")
    with open(script, "w") as f:
        f.write(WALK)
    cmd = [slidewright, "render", *slides, "-o", swf, "--script", script] + (["--device-fonts"] if device else [])
    r = run(cmd)
    if r.returncode != 0:
        return ["render failed: " + r.stderr]
    r = run(["node", os.path.join(ROOT, "tests", "player", "harness.mjs"), swf, "--until-trace", "walk done",
             "--timeout", "300000"])
    if r.returncode != 0:
        return ["harness failed: " + r.stderr[-2000:]]
    rep = json.loads(r.stdout)
    problems = ["player: " + e for e in rep["errors"] + rep["warnings"]]
    if rep.get("stoppedBy") != "trace":
        problems.append("the walk did not finish: stopped by %s" % rep.get("stoppedBy"))
    frames, frame = {}, None
    for t in rep["traces"]:
        if t.startswith("frame:"):
            frame = int(t[6:])
            frames[frame] = []
        elif frame is not None and (t.startswith("text:") or t.startswith("field:")):
            frames[frame].append(t)
    for i, slide in enumerate(slides):
        want = sorted(text for text, _ in runs(slide) if text.strip())
        got = frames.get(i + 1, [])
        if device:
            fields = [t.split(":", 4)[1:] for t in got if t.startswith("field:")]
            joined = {}
            for clip, x, sel, text in fields:
                joined.setdefault(clip, []).append((float(x), text))
            texts = sorted("".join(t for _, t in sorted(parts)) for parts in joined.values())
            texts = [t for t in texts if t.strip()]
            unselectable = [t for _, _, sel, t in fields if sel != "true"]
            if unselectable:
                problems.append("%s: fields not selectable: %s" % (slide, unselectable[:5]))
            if any(t.startswith("text:") and t[5:].strip() for t in got):
                problems.append("%s: static text with device fonts" % slide)
        else:
            texts = sorted(t[5:] for t in got if t.startswith("text:") and t[5:].strip())
            if any(t.startswith("field:") for t in got):
                problems.append("%s: text fields with embedded glyphs" % slide)
        if texts != want:
            missing = sorted(set(want) - set(texts))
            extra = sorted(set(texts) - set(want))
            problems.append("%s (%s): missing %s, extra %s" % (os.path.relpath(slide, CORPUS), name, missing[:5],
                                                               extra[:5]))
    return problems


def fonts_hold_drawn_characters(slidewright, slide, out_dir):
    swf = os.path.join(out_dir, "font-check.swf")
    r = run([slidewright, "render", slide, "-o", swf])
    if r.returncode != 0:
        return ["render failed: " + r.stderr]
    r = run([slidewright, "dump", "--json", swf])
    if r.returncode != 0:
        return ["dump failed: " + r.stderr]
    tags = json.loads(r.stdout)["tags"]
    problems = []
    names = [t["name"] for t in tags]
    bitmaps = [n for n in names if n.startswith("DefineBits")]
    if bitmaps:
        problems.append("%s: bitmap tags %s" % (slide, bitmaps))
    drawn = {}
    for text, font in runs(slide):
        # Blank runs are drawn too: LibreOffice writes every run with ETO_OPAQUE.
        drawn.setdefault(font, set()).update(text)
    seen = set()
    for t in tags:
        if t["name"] != "DefineFont2":
            continue
        f = t["fields"]
        flags = f.get("flags", "").split()
        key = (f["name"], "bold" in flags, "italic" in flags)
        seen.add(key)
        codes = set(f.get("codes", ""))
        if codes != drawn.get(key, set()):
            problems.append("%s: font %s holds %r, drawn %r" % (os.path.relpath(slide, CORPUS), key,
                                                                "".join(sorted(codes)),
                                                                "".join(sorted(drawn.get(key, set())))))
    for key in drawn:
        if key not in seen:
            problems.append("%s: no font for %s" % (slide, key))
    return problems


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    slidewright, out_dir = argv[0], argv[1]
    os.makedirs(out_dir, exist_ok=True)
    slides = sorted(glob.glob(os.path.join(CORPUS, "*", "slide-*.emf")))
    problems = []
    for slide in TEXT_ONLY:
        problems += fonts_hold_drawn_characters(slidewright, os.path.join(CORPUS, slide), out_dir)
    problems += walk(slidewright, slides, out_dir, device=False)
    problems += walk(slidewright, slides, out_dir, device=True)
    for p in problems:
        print(p)
    print("text walk: %d slides, %s" % (len(slides), "ok" if not problems else "%d problems" % len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
