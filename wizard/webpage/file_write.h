// Whole-file reads and writes of the web page unit.
#pragma once

#include <string>

namespace sw::wizard {

// The bytes of a file; throws TWebPageError.
std::string ReadWholeFile(const std::string& path);

// Writes bytes to a temporary file in path's folder and renames it over
// path, so a reader sees the old file or the new one, never a torn one.
// The new file gets the permissions a newly created file has. Throws
// TWebPageError (and leaves no temporary file behind).
void WriteFileReplacing(const std::string& path, const std::string& bytes);

}  // namespace sw::wizard
