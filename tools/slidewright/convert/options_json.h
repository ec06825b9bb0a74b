// The options record as JSON, for --print-options: every field under its
// own name, colours as "#RRGGBB", texts in UTF-8.
#pragma once

#include <string>

#include "presentation/options/emf2swf_options.h"

namespace swtool {

std::string OptionsJson(const sw::TEMF2SWFOptions& options);

}  // namespace swtool
