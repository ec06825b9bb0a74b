// Scanner and parser on arbitrary bytes: every input either parses or
// fails with an exception; nothing crashes, hangs or leaks. Includes are
// disabled so that no input can read files.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "compile_context.h"
#include "tree_printer.h"
#include "compile_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  // The first byte picks SWF 4 mode (slash paths) for half of the inputs.
  bool swf4 = size > 0 && (data[0] & 1);
  sw::TCompileContext context;
  context.IncludesEnabled = false;
  if (swf4) context.Flags |= sw::TCompileContext::cfSwf4;
  try {
    sw::TCompileUnit& unit = context.ParseScript(source);
    // Walk the whole tree as later stages do.
    (void)sw::TTreePrinter::Print(*unit.Program, context.Strings());
  } catch (const sw::EActionCompileError&) {
  } catch (const sw::ELexScannerError&) {
  }
  // The same context compiles again after any outcome.
  try {
    context.ParseScript("x = 1;");
  } catch (...) {
    __builtin_trap();
  }
  return 0;
}
