#include "lzma_codec.h"

#include <lzma.h>

#include <algorithm>
#include <string>

#include "swf_object.h"

namespace sw {

namespace {

// Dictionaries above this are refused (the file length then being above it
// too): a hostile header cannot make the decoder allocate gigabytes.
constexpr uint64_t kMemoryLimit = uint64_t(256) << 20;

constexpr size_t kPropertyBytes = 5;

// Ends the lzma_stream however the caller leaves.
struct TLzmaStream {
  lzma_stream s = LZMA_STREAM_INIT;
  ~TLzmaStream() { lzma_end(&s); }
};

std::string LzmaMessage(lzma_ret rc) {
  switch (rc) {
    case LZMA_MEM_ERROR: return "out of memory";
    case LZMA_MEMLIMIT_ERROR: return "dictionary too large";
    case LZMA_FORMAT_ERROR: return "not LZMA data";
    case LZMA_OPTIONS_ERROR: return "unsupported LZMA properties";
    case LZMA_DATA_ERROR: return "corrupt data";
    case LZMA_BUF_ERROR: return "data ends too early";
    default: return "error " + std::to_string(static_cast<int>(rc));
  }
}

uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

std::vector<uint8_t> DecompressZWS(const uint8_t* data, size_t size, uint32_t fileLength, uint64_t limit) {
  if (size < 4 + kPropertyBytes) throw ESWFError("ZWS header is truncated");
  uint64_t packedLength = Le32(data);
  size_t available = size - 4 - kPropertyBytes;
  if (packedLength > available)
    throw ESWFError("ZWS header: LZMA data length " + std::to_string(packedLength) + " is more than the " +
                    std::to_string(available) + " bytes that follow");
  if (fileLength < 8) throw ESWFError("ZWS header: file length " + std::to_string(fileLength) + " is below 8");
  const uint64_t expected = fileLength - 8;

  // The .lzma ("alone") format is the 5 property bytes, the uncompressed
  // size as a 64-bit number, then the data: the ZWS fields rearranged. The
  // size is left unknown, so the decoder runs until the end marker or the
  // end of the data, and one byte too many shows a file length too small.
  std::vector<uint8_t> alone(data + 4, data + 4 + kPropertyBytes);
  alone.insert(alone.end(), 8, 0xFF);
  const uint64_t want = std::min(limit, expected + 1);
  // No match reaches further back than the output is long, so a dictionary
  // larger than the output is cut to it: a header cannot make the decoder
  // allocate more than the movie needs.
  const uint64_t dictionary = Le32(alone.data() + 1);
  const uint64_t enough = std::max<uint64_t>(want, LZMA_DICT_SIZE_MIN);
  if (dictionary > enough)
    for (int i = 0; i < 4; ++i) alone[static_cast<size_t>(1 + i)] = static_cast<uint8_t>(enough >> (8 * i));
  TLzmaStream z;
  lzma_ret rc = lzma_alone_decoder(&z.s, kMemoryLimit);
  if (rc != LZMA_OK) throw ESWFError("Cannot start LZMA decompression: " + LzmaMessage(rc));
  z.s.next_in = alone.data();
  z.s.avail_in = alone.size();
  const uint8_t* packed = data + 4 + kPropertyBytes;
  bool headerFed = false;

  std::vector<uint8_t> out;
  while (out.size() < want) {
    if (z.s.avail_in == 0 && !headerFed) {
      z.s.next_in = packed;
      z.s.avail_in = static_cast<size_t>(packedLength);
      headerFed = true;
    }
    size_t chunk = static_cast<size_t>(std::min<uint64_t>(want - out.size(), 1 << 20));
    size_t old = out.size();
    out.resize(old + chunk);
    z.s.next_out = out.data() + old;
    z.s.avail_out = chunk;
    rc = lzma_code(&z.s, headerFed ? LZMA_FINISH : LZMA_RUN);
    out.resize(old + chunk - z.s.avail_out);
    if (rc == LZMA_STREAM_END) break;
    if (rc == LZMA_OK) continue;
    if (rc == LZMA_BUF_ERROR && headerFed && z.s.avail_in == 0) break;  // the data ran out
    throw ESWFError("Compressed SWF data is damaged: " + LzmaMessage(rc));
  }
  if (limit > expected && out.size() != expected)
    throw ESWFError("ZWS header: file length " + std::to_string(fileLength) + " disagrees with the " +
                    std::to_string(out.size() + 8) + " bytes the LZMA data holds");
  return out;
}

std::vector<uint8_t> CompressZWS(const std::vector<uint8_t>& rest) {
  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, LZMA_PRESET_DEFAULT)) throw ESWFError("Cannot start LZMA compression");
  // A dictionary no larger than the data: most movies are far below the
  // preset's 8 MiB, and players allocate what the header asks for.
  uint64_t dict = LZMA_DICT_SIZE_MIN;
  while (dict < rest.size() && dict < options.dict_size) dict *= 2;
  options.dict_size = static_cast<uint32_t>(std::min<uint64_t>(dict, options.dict_size));
  TLzmaStream z;
  lzma_ret rc = lzma_alone_encoder(&z.s, &options);
  if (rc != LZMA_OK) throw ESWFError("Cannot start LZMA compression: " + LzmaMessage(rc));
  std::vector<uint8_t> alone(lzma_stream_buffer_bound(rest.size()) + 64);
  z.s.next_in = rest.data();
  z.s.avail_in = rest.size();
  z.s.next_out = alone.data();
  z.s.avail_out = alone.size();
  while ((rc = lzma_code(&z.s, LZMA_FINISH)) == LZMA_OK) {
    size_t used = alone.size() - z.s.avail_out;
    alone.resize(alone.size() * 2);
    z.s.next_out = alone.data() + used;
    z.s.avail_out = alone.size() - used;
  }
  if (rc != LZMA_STREAM_END) throw ESWFError("LZMA compression failed: " + LzmaMessage(rc));
  alone.resize(alone.size() - z.s.avail_out);
  // Drop the .lzma size field (13 bytes of header: properties, size); the
  // data ends with an end marker, as the size is left unknown there.
  const size_t header = kPropertyBytes + 8;
  if (alone.size() < header) throw ESWFError("LZMA compression failed");
  uint64_t packedLength = alone.size() - header;
  if (packedLength > UINT32_MAX) throw ESWFError("Movie is too large for an SWF file");
  std::vector<uint8_t> out;
  out.reserve(4 + kPropertyBytes + packedLength);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(packedLength >> (8 * i)));
  out.insert(out.end(), alone.begin(), alone.begin() + kPropertyBytes);
  out.insert(out.end(), alone.begin() + header, alone.end());
  return out;
}

}  // namespace sw
