// Entry point of the ActionScript parser.
#pragma once

#include <string_view>

namespace sw {

class TCompileContext;
class TCompileUnit;

// Parses `source` into `unit` (its Program), with the context's scopes and
// tables. `fileName` is the string-table index of the file name, 0 for the
// script handed in. Raises EActionCompileError with "Parse Error in line:
// %d pos: %d" (or "Parse Error in file: "%s" line: %d pos: %d" inside an
// included or class file), or with the message of a semantic error.
void ParseSource(TCompileContext& context, TCompileUnit& unit,
                 std::string_view source, int fileName);

}  // namespace sw
