"""A late-bound client of the Slidewright library for the dialog's X11
checks: registers the library, creates a Presentation with the given
registry key and template folder, calls ShowOptionsDialog(parent) and
prints one JSON line with the result (or the error), then calls another
member to show the object is still usable.

usage: dialog_client.py LIBRARY KEY TEMPLATE_FOLDER PARENT"""

import json
import sys

import slidewright


def main():
    library, key, folder, parent = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4], 0)
    slidewright.register_server(library)
    p = slidewright.Dispatch("Slidewright.Presentation")
    options = p.Options
    options.RegistryKey = key
    options.NavigationTemplatesFolder = folder
    report = {}
    try:
        report["result"] = bool(p.ShowOptionsDialog(parent))
    except slidewright.AutomationError as e:
        report["hresult"] = e.hresult
        report["error"] = e.description
    report["after"] = p.AddSlideFromFileName("/tmp/x.bmp", 1)
    report["width"] = options.FlashMovieWidth
    print(json.dumps(report), flush=True)


if __name__ == "__main__":
    main()
