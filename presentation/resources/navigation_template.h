// Navigation bar templates: from the option naming a template to the bytes
// of the SWF movie the assembler imports, and the size it places the bar
// with. A name holding "RES://" (any letter case) names a resource of the
// library; a name that is not an existing file gives the built-in bar;
// anything else is a template file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "swf/stream.h"

namespace sw {

// The built-in template's name and the resource prefix.
inline constexpr const char* kBuiltInNavigationTemplate = "RES://SLWR_DEF_BUTTONS";
inline constexpr const char* kResourcePrefix = "RES://";

struct TNavigationTemplate {
  bool IsResource = false;
  std::string Name;                  // the resource's name, or the file's path
  std::unique_ptr<TStream> Stream;   // read-only, at the start of the movie
};

// Resolves a template name. An unknown resource fails naming it; a file that
// exists but cannot be opened fails with the file system's message (path
// and reason).
TNavigationTemplate ResolveNavigationTemplate(const std::string& name);

struct TBarSize {
  int32_t Width = 0;
  int32_t Height = 0;
};

// 150 x 50 for a resource template; for a file the frame rectangle in
// pixels, each coordinate divided by 20 (truncated) before the subtraction;
// 0 x 0 for a file that is not an SWF movie.
TBarSize NavigationBarSize(const TNavigationTemplate& navigationTemplate);

}  // namespace sw
