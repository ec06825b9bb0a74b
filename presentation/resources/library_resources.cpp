#include "presentation/resources/library_resources.h"

#include <cctype>

namespace sw {

// Written by the build (make_navbar) into the library's resource data file.
extern const TLibraryResource kLibraryResources[];
extern const size_t kLibraryResourceCount;

const TLibraryResource* LibraryResources(size_t& count) {
  count = kLibraryResourceCount;
  return kLibraryResources;
}

const TLibraryResource* FindLibraryResource(std::string_view name) {
  for (size_t i = 0; i < kLibraryResourceCount; ++i) {
    std::string_view candidate = kLibraryResources[i].Name;
    if (candidate.size() != name.size()) continue;
    bool same = true;
    for (size_t k = 0; k < name.size() && same; ++k) {
      same = std::toupper(static_cast<unsigned char>(candidate[k])) == std::toupper(static_cast<unsigned char>(name[k]));
    }
    if (same) return &kLibraryResources[i];
  }
  return nullptr;
}

}  // namespace sw
