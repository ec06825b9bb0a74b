// Opening movies, pages and folders on the Linux desktop, and showing a
// file in the file manager: the wizard's "open" and "show in folder".
#pragma once

#include <string>

#include "wizard/webpage/user_prompts.h"

namespace sw::wizard {

// Hands a path or URL to the desktop's opener (xdg-open) as its one
// argument, never through a shell. xdg-open may wait for the application it
// starts, so it runs detached and is never waited for. False when it cannot
// be started.
bool ShellOpen(const std::string& pathOrUrl);

// Whether the desktop names an application for SWF movies: the default
// application of application/vnd.adobe.flash.movie (the shared MIME
// database's type for .swf), as xdg-mime reports it.
bool HasMovieApplication();

// The warning shown when no application plays SWF movies.
extern const char* const kNoMovieApplicationText;
extern const char* const kNoMovieApplicationCaption;

// Opens a movie with the desktop's application for SWF movies; when there
// is none, warns (suggesting the web page) instead of doing nothing.
// Returns true when the movie was handed to the opener.
bool OpenMovie(const std::string& moviePath, TUserPrompts& prompts);

// Opens a written web page in the browser: a page from disk cannot play
// (the browser refuses Ruffle's WebAssembly to file: pages), so the page's
// folder is served over HTTP on 127.0.0.1 by the detached page server and
// its http://127.0.0.1 address is opened. The server ends after
// idleSeconds without a request. Throws TWebPageError when the server cannot
// be started; returns false when the opener cannot.
bool OpenWebPage(const std::string& pagePath, int idleSeconds = 600);

// Asks the file manager to show the file selected
// (org.freedesktop.FileManager1.ShowItems on the session bus); when no file
// manager answers, opens the file's folder instead. Does nothing when the
// file does not exist.
void ShowInExplorer(const std::string& path);

}  // namespace sw::wizard
