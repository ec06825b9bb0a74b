// Fuzzes the import of foreign movies: arbitrary bytes imported into a host
// that already holds a character, in each import mode (load, cut into
// records, renumber, write), then the host read back. Any input must end in
// a clean result or an exception of the toolkit, never a crash.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "movie/external_movie.h"
#include "movie/flash_movie.h"
#include "movie/place_object.h"
#include "movie/shape.h"
#include "movie/bmp_reader.h"
#include "movie/jpeg_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (uint8_t mode = 0; mode <= 3; ++mode) {
    try {
      sw::TFlashMovie host(0, 0, 100, 100, 12, true);
      host.RandomEngine().seed(1);
      host.AddRectangle(0, 0, 10, 10);
      sw::TByteSpanStream in(data, size);
      sw::TFlashExternalMovie& ext = host.AddExternalMovie(in, mode, true);
      if (ext.Sprite()) host.PlaceObject(ext.Sprite(), 5);
      host.ShowFrame();
      host.MakeStream();
      host.MakeStream();  // a second making rebuilds the sprite's timeline
      sw::TMemoryStream out;
      host.SaveToStream(out);
      out.SetPosition(0);
      sw::TSWFStreamReader back(out);
      if (!back.SignatureValid()) __builtin_trap();
      back.ParseTags(true, true);
    } catch (const sw::ESWFError&) {
    } catch (const sw::EStreamError&) {
    } catch (const sw::EBMPError&) {
    } catch (const sw::EJPEGError&) {
    }
  }
  return 0;
}
