"""Late binding, collections, dir() and help(), lifetime and threads."""

import gc
import pydoc
import threading

import pytest

import slidewright


def test_names_without_regard_to_case(sample_server):
    s = slidewright.Dispatch(sample_server)
    s.value = 7
    assert s.VALUE == 7 and s.Value == 7
    s.TEXT = "x"
    assert s.text == "x"
    assert s.concat("a", "b") == "ab" and s.CONCAT("c", "d") == "cd"


def test_properties_read_and_methods_bind(sample_server):
    s = slidewright.Dispatch(sample_server)
    assert s.Flag is False  # a property get, read at once
    concat = s.Concat  # a method: bound, called later
    assert callable(concat) and concat("p", "q") == "pq"
    assert s.Nothing() is None
    assert s.call("Concat", "x", "y") == "xy"


def test_collection_default_member(sample_server, no_leaks):
    s = slidewright.Dispatch(sample_server)
    s.Value = 3
    items = s.Items
    assert items.Count == 3
    assert [items(i).Value for i in (1, 2, 3)] == [1, 2, 3]
    assert items[2].Value == 2 and items.Item(2).Value == 2 and items.item(3).value == 3
    assert items.call("", 1).Value == 1
    assert [item.Value for item in items] == [1, 2, 3]
    with pytest.raises(slidewright.AutomationError) as caught:
        items[4]
    assert caught.value.hresult == slidewright.DISP_E_BADINDEX
    assert caught.value.description == "Index 4 is not in 1 to 3"
    with pytest.raises(slidewright.AutomationError) as caught:
        s(1)
    assert caught.value.hresult == slidewright.DISP_E_MEMBERNOTFOUND
    assert caught.value.description == "The object has no default member"
    with pytest.raises(TypeError):
        iter(s).__next__()  # Count is not a member of a Sample


def test_office_stand_in_slides_by_default_member(fake_office, tmp_path, no_leaks):
    app = slidewright.Dispatch(fake_office)
    deck = app.Presentations.Open(str(tmp_path / "deck.ppt"), 0, 0, 0)
    slides = deck.Slides
    assert slides.Count == 3
    assert slides(1).SlideShowTransition.AdvanceTime == 2.5
    assert slides[3].SlideShowTransition.AdvanceTime == 1
    assert slides.Item(2).SlideShowTransition.AdvanceTime == 0
    assert [s.SlideShowTransition.AdvanceTime for s in slides] == [2.5, 0, 1]
    with pytest.raises(slidewright.AutomationError) as caught:
        slides(4)
    assert caught.value.hresult == slidewright.DISP_E_BADINDEX
    assert caught.value.source == "PowerPoint.Application"
    assert "Count" in dir(slides) and "Item" in dir(slides)
    text = pydoc.render_doc(slides, renderer=pydoc.plaintext)
    assert "Item(self, Index: VARIANT, /) -> VARIANT" in text
    assert "(default member)" in text
    del app, deck, slides, text


def test_dir_and_help_show_members_kinds_and_types(sample_server):
    s = slidewright.Dispatch(sample_server)
    members = dir(s)
    for name in ("Echo", "Value", "Text", "Flag", "Ratio", "Concat", "Fail", "Items", "Bytes"):
        assert name in members
    text = pydoc.render_doc(s, renderer=pydoc.plaintext)
    for line in ("Concat(self, First: BSTR, Second: BSTR, /) -> BSTR",
                 "Concat(First: BSTR, Second: BSTR) -> BSTR: method",
                 "The two texts joined",
                 "Value: I4, property get and put",
                 "Items: IItems, property get",
                 "Bytes(self, Size: I4, LowerBound: I4, /) -> UI1 array"):
        assert line in text
    items_text = pydoc.render_doc(s.Items, renderer=pydoc.plaintext)
    assert "Item(Index: I4) -> ISample: property get with parameters (default member)" in items_text


def test_calls_results_and_exceptions_leak_no_reference(sample_server, calculator, no_leaks):
    for progid in (sample_server, calculator):
        obj = slidewright.Dispatch(progid)
        for _ in range(20):
            obj.Echo("text")
            obj.Echo(obj)
            with pytest.raises(slidewright.AutomationError):
                obj.call("Fail", "no", -2147467259) if progid == sample_server else obj.Fail("no")
            with pytest.raises(OverflowError):
                obj.Echo(2**40)
            with pytest.raises(AttributeError):
                obj.Missing
        del obj


def test_with_and_release_release_at_once(sample_server):
    before = slidewright.live_objects()
    with slidewright.Dispatch(sample_server) as s:
        assert slidewright.live_objects() == before + 1
    assert slidewright.live_objects() == before
    with pytest.raises(ReferenceError, match="was released"):
        s.Value
    assert "released" in repr(s)
    t = slidewright.Dispatch(sample_server)
    t.release()
    t.release()  # a second release does nothing
    assert slidewright.live_objects() == before
    u = slidewright.Dispatch(sample_server)
    del u  # collected: released
    assert slidewright.live_objects() == before


def test_an_object_belongs_to_its_thread(sample_server):
    before = slidewright.live_objects()
    s = slidewright.Dispatch(sample_server)
    errors = []

    def use():
        try:
            s.Value
        except slidewright.WrongThreadError as e:
            errors.append(e)

    worker = threading.Thread(target=use)
    worker.start()
    worker.join()
    assert len(errors) == 1
    assert errors[0].hresult == slidewright.RPC_E_WRONG_THREAD
    assert "belongs to another thread" in errors[0].description
    errors.clear()  # its traceback holds the object
    s.Value = 1  # still fine on its own thread

    # Objects made on another thread are that thread's.
    made = []
    maker = threading.Thread(target=lambda: made.append(slidewright.Dispatch(sample_server)))
    maker.start()
    maker.join()
    with pytest.raises(slidewright.WrongThreadError):
        made[0].Value
    del use

    # A proxy dropped on another thread is released by its own thread's
    # next call, not on the foreign thread.
    holder = [s]
    del s
    dropper = threading.Thread(target=holder.clear)
    dropper.start()
    dropper.join()
    gc.collect()
    assert slidewright.live_objects() == before + 2
    slidewright.Dispatch(sample_server).release()
    assert slidewright.live_objects() == before + 1  # the other thread's object is still held
    # Once its thread has ended, nothing else can call it: released at once.
    made.clear()
    assert slidewright.live_objects() == before


def test_copies_hold_their_own_reference_and_pickling_refuses(sample_server, no_leaks):
    import copy
    import pickle

    s = slidewright.Dispatch(sample_server)
    twin = copy.copy(s)
    s.release()
    twin.Value = 5  # still alive: the copy holds a reference of its own
    assert copy.deepcopy(twin).Value == 5
    with pytest.raises(TypeError, match="cannot be pickled"):
        pickle.dumps(twin)
    with pytest.raises(TypeError, match="come from Dispatch"):
        type(twin)(12345, None)
    del twin


def test_objects_without_a_member_table(calculator, monkeypatch, no_leaks):
    """A server that does not describe its objects: every attribute read is
    a get or a parameterless call, call() takes arguments, the server's
    "member not found" is an AttributeError."""
    monkeypatch.setenv("TEST_SERVER_DESCRIBE", "none")
    calc = slidewright.Dispatch(calculator)
    monkeypatch.delenv("TEST_SERVER_DESCRIBE")
    assert type(calc) is slidewright.AutomationObject
    assert dir(calc) == ["call", "release"]
    assert calc.name == "calc"
    calc.Name = "renamed"
    assert calc.NAME == "renamed"
    assert calc.call("Add", 20, 22) == 42
    assert calc.call("", 3).Index == 3  # the default member
    assert calc(4).Index == 4 and calc[5].Index == 5
    with pytest.raises(AttributeError) as caught:
        calc.Missing
    assert caught.value.hresult == slidewright.DISP_E_MEMBERNOTFOUND
    assert not hasattr(calc, "Missing")
    del calc
