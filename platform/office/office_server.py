#!/usr/bin/python3
"""The "PowerPoint.Application" automation server: LibreOffice Impress
behind the members the Slidewright add-on and wizard use.

    office_server.py                 the registered command (a relay to the
                                     user's one instance, started on demand)
    office_server.py --instance      the per-user instance (started by the relay)
    office_server.py --fake FILE     a scripted stand-in for tests (fake_office.py)

Run it with Debian's /usr/bin/python3: only that interpreter imports uno.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
for folder in (HERE, os.path.join(HERE, "..", "automation", "python")):
    if os.path.isfile(os.path.join(folder, "sw_local_server.py")):
        sys.path.insert(0, folder)
        break
sys.path.insert(0, HERE)

import sw_local_server as sls  # noqa: E402
import ppt_objects  # noqa: E402

RUNTIME_NAME = "slidewright-office"


def main(argv):
    if argv[:1] == ["--fake"] and len(argv) >= 2:
        import fake_office
        fake_office.serve_fake(argv[1])
        return 0
    folder = sls.runtime_folder(RUNTIME_NAME)
    if argv[:1] == ["--instance"]:
        ready_fd = int(argv[2]) if argv[1:2] == ["--ready-fd"] else None
        import impress
        sls.serve_instance(folder, lambda: impress.ImpressOffice(folder).start(),
                           ppt_objects.SOURCE, ready_fd)
        return 0
    sls.relay(folder, [sys.executable, os.path.abspath(__file__), "--instance"],
              ppt_objects.SOURCE, forward_env=(ppt_objects.VERSION_VARIABLE,))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
