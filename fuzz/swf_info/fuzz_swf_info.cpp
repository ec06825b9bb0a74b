// Fuzzes the SWF header reader: any input must give a header, cleared
// fields or an exception of the toolkit, never a crash or a large
// allocation.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "swf/file_info_reader.h"
#include "swf/swf_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sw::TSWFFileInfoReader info;
  try {
    sw::TByteSpanStream in(data, size);
    info.ReadStream(in);
    const std::string& s = info.Signature();
    if (!s.empty() && s != "FWS" && s != "CWS" && s != "ZWS") __builtin_trap();
    info.SetInPixels(false);
    int32_t twips = info.Xmax();
    info.SetInPixels(true);
    if (info.Xmax() != twips / 20) __builtin_trap();
  } catch (const sw::ESWFError&) {
  } catch (const sw::EStreamError&) {
  }
  return 0;
}
