"""10,000 create / call / release cycles through the package leave the run
time's live-object count where it started: the Presentation with an
options view, a put, a get and a failing call; the sample server's
collection and its items. Run on its own by ctest (also in the sanitizer
tree, under AddressSanitizer and LeakSanitizer)."""

import gc

import pytest

import slidewright

CYCLES = 10_000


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
            p.ShowOptionsDialog(0)  # fails: no dialog in this build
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
