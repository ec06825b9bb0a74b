// The program's data folder: the web page template and Ruffle's files.
#pragma once

#include <string>

namespace sw::wizard {

// The name of the web page template in the data folder.
inline constexpr const char* kHTMLPageTemplate = "HTMLPageTemplate.html";

// <prefix>/share/slidecrafter beside the installed program (found from the
// running executable), or its copy in the build tree when the program runs
// from there.
std::string ProgramDataFolder();

}  // namespace sw::wizard
