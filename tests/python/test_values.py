"""Values in both directions, through an in-process server (SwTest.Sample)
and an out-of-process one (Test.Calculator over the wire): one table of
Python values and what comes back when the server returns them unchanged."""

import pytest

import slidewright

# (value sent, value expected back)
ROUND_TRIPS = [
    (None, None),
    (True, True),
    (False, False),
    (0, 0),
    (-2**31, -2**31),
    (2**31 - 1, 2**31 - 1),
    (1.5, 1.5),
    (-0.0, -0.0),
    (1e300, 1e300),
    ("", ""),
    ("Pr\u00e4sentation \u4e2d\u6587", "Pr\u00e4sentation \u4e2d\u6587"),
    ("\U0001F3AC film", "\U0001F3AC film"),  # a surrogate pair in UTF-16
    ("a\0b", "a\0b"),
    (b"", b""),
    (b"CWS\x08\x00\xff", b"CWS\x08\x00\xff"),
    (bytearray(b"\x01\x02"), b"\x01\x02"),
    (memoryview(b"abcdef")[1:4], b"bcd"),
    (memoryview(bytearray(b"xyz")), b"xyz"),
]


@pytest.fixture(params=["in-process", "out-of-process"])
def echo_object(request, sample_server, calculator):
    progid = sample_server if request.param == "in-process" else calculator
    with slidewright.Dispatch(progid) as obj:
        yield obj


@pytest.mark.parametrize("sent,expected", ROUND_TRIPS, ids=[repr(s)[:30] for s, _ in ROUND_TRIPS])
def test_round_trip(echo_object, sent, expected):
    back = echo_object.Echo(sent)
    assert type(back) is type(expected)
    assert back == expected
    if isinstance(expected, float):
        assert str(back) == str(expected)  # the sign of zero too


def test_unpaired_surrogate_in_process(sample_server):
    # A BSTR holds any UTF-16 code units; the wire speaks UTF-8 and cannot.
    with slidewright.Dispatch(sample_server) as s:
        assert s.Echo("x\ud800y") == "x\ud800y"


@pytest.mark.parametrize("value", [2**31, -2**31 - 1, 2**63, -2**64])
def test_integers_outside_32_bits_overflow(echo_object, value):
    with pytest.raises(OverflowError, match="Echo, argument 1: .* does not fit"):
        echo_object.Echo(value)


@pytest.mark.parametrize("value", [[1], (1,), {"a": 1}, 1j, object(), {1}])
def test_values_without_automation_form(echo_object, value):
    with pytest.raises(TypeError, match="Echo, argument 1: a .* has no automation form"):
        echo_object.Echo(value)


def test_objects_travel_as_proxies(sample_server, calculator):
    with slidewright.Dispatch(sample_server) as s:
        same = s.Echo(s)
        assert isinstance(same, slidewright.AutomationObject)
        same.Value = 41
        assert s.Value == 41
    with slidewright.Dispatch(calculator) as calc:
        child = calc.Child(4)
        assert calc.SameObject(child) == 4


def test_booleans_are_minus_one_and_the_run_time_coerces(sample_server):
    """Typed members: the run time converts to the declared type (a BOOL is
    -1 as an integer, a number text becomes a number, rounding half to
    even), not the package."""
    s = slidewright.Dispatch(sample_server)
    cases = [("Value", True, -1), ("Value", False, 0), ("Value", "41.5", 42), ("Value", 2.5, 2),
             ("Value", None, 0), ("Flag", 5, True), ("Flag", "false", False), ("Flag", 0.0, False),
             ("Text", 12, "12"), ("Text", True, "True"), ("Text", 1.5, "1.5"), ("Ratio", "2.25", 2.25),
             ("Ratio", 7, 7.0)]
    for member, sent, expected in cases:
        setattr(s, member, sent)
        got = getattr(s, member)
        assert type(got) is type(expected) and got == expected, (member, sent, got)


def test_byte_arrays_of_any_lower_bound_read_as_bytes(sample_server):
    s = slidewright.Dispatch(sample_server)
    for size, lower in [(0, 0), (3, 1), (4, -7), (256, 2**31 - 1000)]:
        assert s.Bytes(size, lower) == bytes(range(size))
