#!/usr/bin/python3
# A stand-in file manager on the session bus: it owns
# org.freedesktop.FileManager1 and records each URI that ShowItems is asked
# to show, with the path Python's URL parser decodes from it, NUL-separated:
# URI, scheme, host, decoded path.
#   file_manager_standin.py RECORD
import sys
import urllib.parse

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

record = sys.argv[1]


class FileManager(dbus.service.Object):
    @dbus.service.method("org.freedesktop.FileManager1", in_signature="ass", out_signature="")
    def ShowItems(self, uris, startup_id):
        with open(record, "ab") as out:
            for uri in uris:
                parts = urllib.parse.urlsplit(str(uri))
                for field in (str(uri).encode(), parts.scheme.encode(), parts.netloc.encode(),
                              urllib.parse.unquote_to_bytes(parts.path)):
                    out.write(field + b"\0")


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName("org.freedesktop.FileManager1", bus)
FileManager(bus, "/org/freedesktop/FileManager1")
GLib.MainLoop().run()
