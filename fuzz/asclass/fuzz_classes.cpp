// Classes and the SWF 4 mode on arbitrary scripts: classes defined in the
// script compile into DoInitAction sprites of a movie, which is then written
// whole; every input compiles or fails with an exception, and nothing
// crashes, hangs or leaks. Includes are disabled so that no input can read
// files. A first byte with bit 0 set selects the SWF 4 mode.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string_view>

#include "codegen.h"
#include "compile_context.h"
#include "flash_action_script.h"
#include "movie/flash_movie.h"
#include "compile_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  sw::TFlashMovie movie(0, 0, 100, 100, 12);
  sw::TCompileContext context(8, &movie);
  context.IncludesEnabled = false;
  if (size > 0 && (data[0] & 1)) context.Flags |= sw::TCompileContext::cfSwf4;
  auto script = std::make_unique<sw::TFlashActionScript>(&movie);
  try {
    sw::CompileScript(context, source, *script);
    // A second script of the same context sees the classes compiled.
    sw::TFlashActionScript again(&movie);
    sw::CompileScript(context, source, again);
  } catch (const sw::EActionCompileError&) {
  } catch (const sw::ELexScannerError&) {
  } catch (const sw::ESWFError&) {
  } catch (const sw::EStreamError&) {
  }
  try {
    movie.SetFrameActionsObject(std::move(script));
    movie.ShowFrame();
    movie.MakeStream();
  } catch (const sw::EActionCompileError&) {
  } catch (const sw::ELexScannerError&) {
  } catch (const sw::ESWFError&) {
  } catch (const sw::EStreamError&) {
  }
  return 0;
}
