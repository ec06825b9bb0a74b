// Natural order of file names: runs of digits compare by their value, so
// "slide-2" comes before "slide-10"; letters compare without regard to case.
#pragma once

#include <string_view>

namespace swtool {

// True when a sorts before b. Names equal but for letter case or leading
// zeros are ordered by their bytes, so the order is total.
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace swtool
