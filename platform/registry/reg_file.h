// Reading and writing the REGEDIT4 text form of a hive:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Quennel\Slidewright]
//   "SlideWidth"=dword:00000280
//   "PreloaderText"="Loading (%d% completed)..."
//   @="default value"
//
// Strings are UTF-8 with the escapes \\ and \" (and \n, \r, \t, \xHH for
// control characters, so every string survives a round trip). Values of
// other types (hex: and hex(n): byte lists, possibly continued over several
// lines with a trailing backslash) are kept as raw bytes. Lines starting with
// ';' are comments.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/registry/hive.h"

namespace sw::registry {

// Parses the text of a registry file. `file` only names the source in
// errors: ERegistryFileError carries it with the 1-based line. An empty text
// is an empty hive.
THive ParseRegFile(std::string_view text, const std::filesystem::path& file);

// The text of a registry file holding `hive`; ParseRegFile reads it back to
// an equal hive.
std::string FormatRegFile(const THive& hive);

}  // namespace sw::registry
