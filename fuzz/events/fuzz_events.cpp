// Event-handler scripts on arbitrary input: each input is compiled onto a
// button and onto a placed sprite through the catching forms, then the
// movie is made and written; nothing crashes, hangs or leaks whatever
// the handlers compiled before a failure. Includes are disabled so that no
// input can read files.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "compile_context.h"
#include "movie/button.h"
#include "movie/flash_movie.h"
#include "movie/place_object.h"
#include "movie/sprite.h"
#include "swf/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  sw::TFlashMovie movie(0, 0, 100, 100, 8);
  movie.SetVersion(size > 0 && (data[0] & 1) ? 5 : 8);
  movie.CompileContext().IncludesEnabled = false;
  sw::TFlashButton& button = movie.AddButton(true);
  sw::TFlashSprite& sprite = movie.AddSprite();
  sw::TFlashPlaceObject& placement = movie.PlaceObject(&sprite, 1);
  button.CompileActions(source);
  placement.CompileClipEvents(source);
  movie.ShowFrame();
  movie.MakeStream();
  sw::TMemoryStream out;
  movie.SaveToStream(out);
  return 0;
}
