"""Failures: creation, unknown members, argument count and type, server
failures with their description, source and HRESULT, the running-object
look-up with nothing running, and a library that cannot serve."""

import os
import subprocess
import sys

import pytest

import slidewright
from slidewright import AutomationError


def test_unknown_progid():
    with pytest.raises(AutomationError) as caught:
        slidewright.Dispatch("No.Such.Class")
    e = caught.value
    assert e.hresult == slidewright.REGDB_E_CLASSNOTREG
    assert e.description == "Class not registered: No.Such.Class"
    assert e.member is None
    assert e.source == "No.Such.Class"
    assert str(e) == "Class not registered: No.Such.Class (No.Such.Class, 0x80040154)"


def test_a_progid_must_be_text():
    with pytest.raises(TypeError, match="ProgID is a str"):
        slidewright.Dispatch(b"SwTest.Sample")


def test_unknown_member(sample_server, calculator):
    for progid in (sample_server, calculator):
        obj = slidewright.Dispatch(progid)
        for action in (lambda: obj.NoSuchMember, lambda: setattr(obj, "NoSuchMember", 1),
                       lambda: obj.call("NoSuchMember", 1)):
            with pytest.raises(AttributeError) as caught:
                action()
            assert isinstance(caught.value, slidewright.UnknownMemberError)
            assert caught.value.member == "NoSuchMember"
            assert "NoSuchMember" in caught.value.description
        assert not hasattr(obj, "NoSuchMember")
        assert getattr(obj, "nosuchmember", "fallback") == "fallback"


def test_wrong_argument_count_and_type(sample_server):
    s = slidewright.Dispatch(sample_server)
    with pytest.raises(AutomationError) as caught:
        s.Concat("only one")
    assert caught.value.hresult == slidewright.DISP_E_BADPARAMCOUNT
    assert caught.value.description == "Concat takes 2 argument(s), not 1"
    assert caught.value.member == "Concat"
    with pytest.raises(AutomationError) as caught:
        s.Value = "forty-two"
    assert caught.value.hresult == slidewright.DISP_E_TYPEMISMATCH
    assert caught.value.description == "Argument Value of Value: cannot convert BSTR to I4"
    assert caught.value.source == "SwTest.Sample"
    with pytest.raises(AutomationError) as caught:
        s.Value = 1e12
    assert caught.value.hresult == slidewright.DISP_E_OVERFLOW
    with pytest.raises(AutomationError) as caught:
        s.Items = 3  # a read-only property has no put
    assert caught.value.hresult == slidewright.DISP_E_MEMBERNOTFOUND


def test_server_failure_carries_description_source_and_hresult(sample_server, calculator):
    s = slidewright.Dispatch(sample_server)
    with pytest.raises(AutomationError) as caught:
        s.Fail("Disk full while writing show.swf", 0x80004005 - 2**32)
    e = caught.value
    assert (e.hresult, e.description, e.source, e.member) == (
        0x80004005, "Disk full while writing show.swf", "SwTest.Sample", "Fail")
    assert str(e) == "Disk full while writing show.swf (SwTest.Sample, 0x80004005)"
    assert e.args == (str(e),)

    calc = slidewright.Dispatch(calculator)
    with pytest.raises(AutomationError) as caught:
        calc.Fail("Can not open presentation file")
    assert (caught.value.hresult, caught.value.description, caught.value.source) == (
        slidewright.E_ABORT, "Can not open presentation file", "Test.Calculator")
    with pytest.raises(AutomationError) as caught:
        calc.Crash()
    assert (caught.value.hresult, caught.value.description) == (slidewright.E_FAIL, "plain python failure")
    assert calc.Add(2, 40) == 42, "the server still answers after failures"


def test_running_object_lookup_with_nothing_running(sample_server, calculator):
    for progid in (sample_server, calculator, "No.Such.Class"):
        with pytest.raises(AutomationError) as caught:
            slidewright.GetActiveObject(progid)
        assert caught.value.hresult == slidewright.MK_E_UNAVAILABLE, progid


def test_running_object_lookup_finds_a_running_server(calculator, monkeypatch):
    monkeypatch.setenv("TEST_SERVER_RUNNING", "1")
    with slidewright.GetActiveObject(calculator) as calc:
        assert calc.Add(1, 2) == 3


def _import_with(library):
    env = dict(os.environ, SLIDEWRIGHT_AUTOMATION_LIBRARY=library)
    r = subprocess.run([sys.executable, "-c", "import slidewright"], env=env, capture_output=True, text=True)
    assert r.returncode != 0
    return r.stderr.strip().splitlines()[-1]


def test_a_missing_library_or_another_interface_version_fails_the_import(tmp_path):
    message = _import_with(str(tmp_path / "libsw_automation.so"))
    assert message.startswith("ImportError: Cannot load the Slidewright automation library")
    assert "SLIDEWRIGHT_AUTOMATION_LIBRARY" in message
    message = _import_with("libm.so.6")
    assert message.startswith("ImportError: ") and "no sw_abi_version" in message
    message = _import_with(os.environ["SW_OTHER_ABI_LIBRARY"])
    assert message.startswith("ImportError: ")
    assert "has interface version 99; this slidewright package needs version 1" in message
