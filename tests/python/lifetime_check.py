"""10,000 create / call / release cycles through the package leave the run
time's live-object count where it started: the Presentation with an
options view, a put, a get and a failing call; the sample server's
collection and its items. Run on its own by ctest (also in the sanitizer
tree, under AddressSanitizer and LeakSanitizer)."""

import ctypes
import gc
import os
import re
import tempfile

import pytest

import slidewright

# The options dialog fails at once without a display; with one it would wait
# for a user.
for _name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
    os.environ.pop(_name, None)

CYCLES = 10_000
# Frames of the code this run judges: the run time and the servers, by
# library (unsymbolized) or by source folder (symbolized).
OURS = re.compile(r"lib(sw_automation|Slidewright|sw_sample_server)\.so|/(platform|presentation|swfsdk|tests)/")


def leak_report():
    """LeakSanitizer's report now (the preloaded runtime's recoverable
    check), as text."""
    saved = os.dup(2)
    with tempfile.TemporaryFile() as report:
        os.dup2(report.fileno(), 2)
        try:
            ctypes.CDLL(None).__lsan_do_recoverable_leak_check()
        finally:
            os.dup2(saved, 2)
            os.close(saved)
        report.seek(0)
        return report.read().decode("utf-8", "replace")


def test_cycles_leave_no_live_object(slidewright_library, sample_server):
    gc.collect()
    before = slidewright.live_objects()
    for i in range(CYCLES):
        p = slidewright.Dispatch("Slidewright.Presentation")
        assert p.AddSlideFromFileName("/nonexistent/slide %d.bmp" % i, i % 7) == 0
        options = p.Options
        options.FlashMovieWidth = 320 + i % 100
        assert options.FlashMovieWidth == 320 + i % 100
        with pytest.raises(slidewright.AutomationError):
            p.ShowOptionsDialog(0)  # fails: no display
        s = slidewright.Dispatch(sample_server)
        s.Value = 2
        items = s.Items
        assert items[2].Value == 2 and items.Item(1).Value == 1
        assert s.Echo(s) is not None
        with pytest.raises(slidewright.AutomationError):
            items(3)
        # Three ways to let go: at once, by a with block, by collection.
        if i % 3 == 0:
            options.release()
            p.release()
            s.release()
        elif i % 3 == 1:
            with p, options, s:
                pass
        del p, options, s, items
    gc.collect()
    assert slidewright.live_objects() == before
    if os.environ.get("SW_SANITIZED"):
        # Under the preloaded AddressSanitizer runtime, with PYTHONMALLOC=malloc
        # so that the interpreter's heap is scanned as well: LeakSanitizer's
        # verdict now, while the interpreter still holds what it uses. The
        # interpreter keeps a few blocks LeakSanitizer cannot see a pointer to
        # (the check at exit, which would list its teardown, is off); a leak
        # is ours when an allocating frame lies in one of our libraries.
        records = re.split(r"\n(?=(?:Direct|Indirect) leak of )", leak_report())
        ours = [r for r in records if "leak of" in r and OURS.search(r)]
        print("LeakSanitizer: %d leak record(s) of the interpreter, %d of ours"
              % (sum("leak of" in r for r in records) - len(ours), len(ours)))
        assert not ours, "\n\n".join(ours)
