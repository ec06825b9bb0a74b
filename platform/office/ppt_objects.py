"""The "PowerPoint.Application" object model a late-bound client sees:
exactly the members the add-on and the wizard use, over a back end that
does the work (the office, or the scripted fake for tests).

A back end offers:
  open(path) -> deck         an opened deck; fails with AutomationError
  quit()                     ends the office for every client
A deck offers:
  count()                    the number of slides
  advance_time(i)            slide i's automatic advance time in seconds (0: on click)
  export(i, path, kind)      writes slide i as "emf", "wmf" or "gif"
  hold(), drop()             a client reference more / less; the last drop closes it
Slides are counted from 0 inside the back end and from 1 here.
"""

import os

import sw_local_server as sls

SOURCE = "PowerPoint.Application"
DEFAULT_VERSION = "16.0"
VERSION_VARIABLE = "SLIDEWRIGHT_OFFICE_VERSION"
FILTERS = {"emf": "emf", "wmf": "wmf", "gif": "gif"}


def fail(message, hresult=sls.E_FAIL):
    raise sls.AutomationError(message, hresult, SOURCE)


def version_text(environment):
    """The version the application reports: 16.0 unless the client's
    SLIDEWRIGHT_OFFICE_VERSION says otherwise ("9.0" reaches the clients'
    WMF path)."""
    return environment.get(VERSION_VARIABLE) or DEFAULT_VERSION


def _index(value):
    if isinstance(value, bool) or value is None:
        fail("Type mismatch: slide index %r" % (value,), 0x80020005)
    try:
        number = float(value)
    except (TypeError, ValueError):
        fail("Type mismatch: slide index %r" % (value,), 0x80020005)
    if number != int(number):
        number = round(number)
    return int(number)


def _absolute(name, what):
    if not isinstance(name, str) or not name:
        fail("%s: a file name is required" % what)
    if not os.path.isabs(name):
        fail("%s: the file name %s is not absolute; the office does not share the caller's "
             "current folder" % (what, name))
    return name


class Application:
    def __init__(self, backend, environment):
        self._backend = backend
        self._version = version_text(environment)

    @property
    def Version(self):
        return self._version

    @property
    def Presentations(self):
        return Presentations(self._backend)

    def Quit(self):
        self._backend.quit()


class Presentations:
    def __init__(self, backend):
        self._backend = backend

    def Open(self, FileName=None, ReadOnly=0, Untitled=0, WithWindow=0):
        # Decks are always opened hidden and read-only, whatever the flags say:
        # the stand-in never shows, changes or saves the user's file.
        path = _absolute(FileName, "Open")
        return Presentation(self._backend.open(path))


class _DeckObject:
    """Keeps its deck open while a client holds a reference to it."""

    def __init__(self, deck):
        self._deck = deck

    def _attached(self):
        self._deck.hold()

    def _detached(self):
        self._deck.drop()


class Presentation(_DeckObject):
    @property
    def Slides(self):
        return Slides(self._deck)


class Slides(_DeckObject):
    _default_member = "Item"

    @property
    def Count(self):
        return self._deck.count()

    def Item(self, Index=None):
        i = _index(Index)
        count = self._deck.count()
        if i < 1 or i > count:
            fail("Slide index %d is out of range: the presentation has slides 1 to %d" % (i, count)
                 if count else "Slide index %d is out of range: the presentation has no slides" % i,
                 sls.DISP_E_BADINDEX)
        return Slide(self._deck, i - 1)


class Slide(_DeckObject):
    def __init__(self, deck, index):
        super().__init__(deck)
        self._index = index

    @property
    def SlideShowTransition(self):
        return SlideShowTransition(self._deck, self._index)

    def Export(self, FileName=None, FilterName=None):
        path = _absolute(FileName, "Export")
        kind = FILTERS.get(FilterName.lower()) if isinstance(FilterName, str) else None
        if kind is None:
            fail("Export: unknown filter name %r; the filters are \"EMF\", \"WMF\" and \"GIF\""
                 % (FilterName,))
        self._deck.export(self._index, path, kind)


class SlideShowTransition(_DeckObject):
    def __init__(self, deck, index):
        super().__init__(deck)
        self._index = index

    @property
    def AdvanceTime(self):
        return float(self._deck.advance_time(self._index))
