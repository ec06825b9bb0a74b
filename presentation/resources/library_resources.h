// The library's resources: named byte blocks compiled into the library (the
// navigation bar templates), looked up without regard to letter case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sw {

struct TLibraryResource {
  const char* Name;
  const uint8_t* Data;
  size_t Size;
};

// The resource of that name (any letter case); null when there is none.
const TLibraryResource* FindLibraryResource(std::string_view name);

// Every resource, in the order they were compiled in.
const TLibraryResource* LibraryResources(size_t& count);

}  // namespace sw
