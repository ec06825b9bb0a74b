// Code generation on arbitrary scripts: every input compiles or fails with
// an exception, and what compiles writes as a DoAction; nothing crashes,
// hangs or leaks. Includes are disabled so that no input can read files.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "codegen.h"
#include "compile_context.h"
#include "flash_action_script.h"
#include "swf/bits_engine.h"
#include "swf/stream.h"
#include "compile_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  sw::TCompileContext context(size > 0 && (data[0] & 1) ? 6 : 8);
  context.IncludesEnabled = false;
  sw::TFlashActionScript script;
  try {
    sw::CompileScript(context, source, script);
    sw::TMemoryStream out;
    sw::TBitsEngine be(out);
    script.WriteToStream(be);
  } catch (const sw::EActionCompileError&) {
  } catch (const sw::ELexScannerError&) {
  } catch (const sw::ESWFError&) {
  } catch (const sw::EStreamError&) {
  }
  return 0;
}
