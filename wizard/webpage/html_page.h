// The web page that plays a movie: the data folder's template with the
// movie's name and size filled in, written beside the movie together with
// the Ruffle files it loads.
#pragma once

#include <string>

#include "user_prompts.h"

namespace sw::wizard {

// The page of a movie: its path with the extension replaced by ".html".
std::string HTMLPagePath(const std::string& moviePath);

// The template's lines with the four placeholders replaced, in this order:
// "<%HTMLPageTitle%>" by the movie's file name as HTML text,
// "<%SWFFileName%>" by the file name as a relative URL (HTML-escaped),
// "<%SWFWidth%>" and "<%SWFHeight%>" by the size in decimal. Lines end
// with CR LF.
std::string FillHTMLPage(const std::string& templateText, const std::string& movieFileName, int width,
                         int height);

// Writes the page of moviePath from dataFolder's template. A missing
// template is reported as "HTMLPageTemplate.html not found"; an existing
// page is only replaced when the user answers Yes. Before the page, the
// folder "ruffle" beside it gets Ruffle's files from dataFolder/ruffle.
// Returns true when the page was written; throws TWebPageError when a file
// cannot be read or written.
bool WriteHTMLPage(const std::string& moviePath, int width, int height, TUserPrompts& prompts,
                   const std::string& dataFolder);

}  // namespace sw::wizard
