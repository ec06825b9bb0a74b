"""Shared set-up of the slidewright package's tests.

ctest passes the build's files in the environment: the C interface library
(SLIDEWRIGHT_AUTOMATION_LIBRARY, which the package loads), the sample server
library (SW_SAMPLE_SERVER), the Slidewright library (SW_SLIDEWRIGHT_LIBRARY),
the slidewright program (SW_PROGRAM), the out-of-process test server and its
module folder (SW_TEST_SERVER, SW_LOCAL_SERVER_PY_DIR) and the office
stand-in (SW_OFFICE_SERVER). Every test session works in a registry store of
its own."""

import json
import os
import subprocess
import sys
import tempfile

import pytest

_session_folder = tempfile.TemporaryDirectory(prefix="sw-python-")
os.environ["SLIDEWRIGHT_REGISTRY"] = os.path.join(_session_folder.name, "user.reg")
os.environ.setdefault("SLIDEWRIGHT_OOP_TIMEOUT_MS", "60000")

import slidewright  # noqa: E402

CALCULATOR_CLSID = "{C0000000-0000-0000-0000-0000000000C1}"
OFFICE_CLSID = "{91493441-5A91-11CF-8700-00AA0060263B}"


def env(name):
    value = os.environ.get(name)
    if not value:
        pytest.fail("%s is not set: run the tests through ctest" % name)
    return value


def register_command(progid, clsid, command):
    subprocess.run([env("SW_PROGRAM"), "register", "--progid", progid, "--clsid", clsid, "--command", command],
                   check=True, capture_output=True)


@pytest.fixture(scope="session")
def sample_server():
    slidewright.register_server(env("SW_SAMPLE_SERVER"))
    return "SwTest.Sample"


@pytest.fixture(scope="session")
def calculator():
    """Test.Calculator, the run time's out-of-process test server."""
    register_command("Test.Calculator", CALCULATOR_CLSID,
                     '%s "%s" "%s"' % (sys.executable, env("SW_TEST_SERVER"), env("SW_LOCAL_SERVER_PY_DIR")))
    return "Test.Calculator"


@pytest.fixture(scope="session")
def slidewright_library():
    slidewright.register_server(env("SW_SLIDEWRIGHT_LIBRARY"))
    return env("SW_SLIDEWRIGHT_LIBRARY")


@pytest.fixture
def fake_office(tmp_path):
    """PowerPoint.Application served by the office stand-in's scripted fake
    with a deck of three slides."""
    description = tmp_path / "fake.json"
    description.write_text(json.dumps({"slides": [{"advance_time": 2.5}, {"advance_time": 0}, {"advance_time": 1}]}))
    register_command("PowerPoint.Application", OFFICE_CLSID,
                     '/usr/bin/python3 "%s" --fake "%s"' % (env("SW_OFFICE_SERVER"), description))
    return "PowerPoint.Application"


@pytest.fixture
def no_leaks():
    """Fails the test when it leaves more live automation objects than it
    found."""
    before = slidewright.live_objects()
    yield
    import gc
    gc.collect()
    assert slidewright.live_objects() == before
