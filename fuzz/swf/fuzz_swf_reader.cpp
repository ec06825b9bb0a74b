// Fuzzes the SWF reader: load, cut into records with objects (actions
// parsed), write back, and read the written body again. Any input must end
// in a clean result or an exception of the toolkit, never a crash.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "swf/stream_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    sw::TByteSpanStream in(data, size);
    sw::TSWFStreamReader reader(in);
    if (!reader.SignatureValid()) return 0;
    reader.ParseTags(true, true);
    reader.RenumberCharacters(1);
    reader.MoveResources(0, 1, -1);
    reader.MakeStream();
    sw::TMemoryStream out;
    reader.SaveToStream(out);

    // What was written must read back to the same number of records.
    out.SetPosition(0);
    sw::TSWFStreamReader again(out);
    again.ParseTags(true, true);
    if (again.TagCount() != reader.TagCount()) __builtin_trap();
  } catch (const sw::ESWFError&) {
  } catch (const sw::EStreamError&) {
  }
  return 0;
}
