// The text printed by "slidewright compile --parse-only": the tree of a
// script followed by the trees of the class files it uses.
#pragma once

#include <string>
#include <string_view>

namespace sw {

class TCompileContext;

// Parses `source` in `context`, loads the used classes and returns the
// printed trees; the compilation is ended afterwards. Failures propagate
// as exceptions.
std::string ParseListing(TCompileContext& context, std::string_view source);

}  // namespace sw
