"""The installation (component python) puts the package into a Python path
with the library beside it, and the installed package finds that library
without being told."""

import glob
import os
import subprocess


def test_installed_package_finds_its_library(tmp_path):
    prefix = tmp_path / "prefix"
    subprocess.run([os.environ["SW_CMAKE"], "--install", os.environ["SW_BINARY_DIR"], "--component", "python",
                    "--prefix", str(prefix)], check=True, capture_output=True)
    packages = glob.glob(str(prefix / "lib" / "python3*" / "dist-packages" / "slidewright" / "__init__.py"))
    assert len(packages) == 1
    env = {k: v for k, v in os.environ.items() if k not in ("SLIDEWRIGHT_AUTOMATION_LIBRARY", "PYTHONPATH")}
    env["PYTHONPATH"] = os.path.dirname(os.path.dirname(packages[0]))
    r = subprocess.run(["/usr/bin/python3", "-c", "import slidewright; print(slidewright.library_path()); "
                        "print(slidewright.live_objects())"],
                       env=env, capture_output=True, text=True)
    assert r.returncode == 0, r.stderr
    assert r.stdout.split() == [str(prefix / "lib" / "libsw_automation.so"), "0"]
