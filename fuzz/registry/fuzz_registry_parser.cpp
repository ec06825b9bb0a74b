// Registry file parser: any input either parses or fails with
// ERegistryFileError, and whatever parses writes back to a text that parses
// to the same hive and the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/registry/reg_file.h"
#include "platform/registry/registry_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  sw::registry::THive hive;
  try {
    hive = sw::registry::ParseRegFile(text, "fuzz.reg");
  } catch (const sw::registry::ERegistryFileError& e) {
    if (e.Line() == 0) std::abort();  // every error names a line
    return 0;
  }
  std::string written = sw::registry::FormatRegFile(hive);
  sw::registry::THive again = sw::registry::ParseRegFile(written, "fuzz.reg");
  if (!(again == hive)) std::abort();
  if (sw::registry::FormatRegFile(again) != written) std::abort();
  return 0;
}
