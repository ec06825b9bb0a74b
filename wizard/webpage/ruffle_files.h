// Ruffle's self-hosted build beside a web page: the folder "ruffle" next to
// the page holds the player's runtime files, copied from the data folder.
#pragma once

#include <string>
#include <string_view>

namespace sw::wizard {

// The name of the folder beside the page.
inline constexpr std::string_view kRuffleFolder = "ruffle";

// Ruffle's runtime files: ruffle.js, its core.ruffle.*.js chunks, the .wasm
// modules and the two licence texts. Also the page server's allow-list for
// the folder "ruffle".
bool IsRuffleRuntimeFile(std::string_view name);

// Makes pageFolder/ruffle hold every runtime file of source: a missing or
// different file is written under a temporary name and renamed into place,
// an equal one is left untouched, other files are left alone. Returns the
// number of files written. Throws TWebPageError when source holds no
// ruffle.js or a file cannot be written.
int CopyRuffleFiles(const std::string& source, const std::string& pageFolder);

}  // namespace sw::wizard
