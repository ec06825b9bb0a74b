// LZMA of ZWS movies (SWF 13 and later). After the 8-byte header ("ZWS",
// version, uncompressed file length) a ZWS file holds the length of the LZMA
// data (UI32, the 5 property bytes not counted), the 5 LZMA property bytes,
// then the LZMA data of everything after the header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sw {

// Decodes the part of a ZWS file after its 8-byte header (`data`, `size`
// bytes). `fileLength` is the header's uncompressed file length; at most
// `limit` bytes are decoded (fewer when only the start is wanted), and the
// output grows only with what the decoder produces. When `limit` reaches
// the whole file, the data must hold exactly fileLength - 8 bytes. Sizes
// that disagree with the stream, damaged data and dictionaries beyond the
// memory limit throw ESWFError.
std::vector<uint8_t> DecompressZWS(const uint8_t* data, size_t size, uint32_t fileLength, uint64_t limit);

// Encodes `rest` (everything after the 8-byte header) as the part of a ZWS
// file that follows its header.
std::vector<uint8_t> CompressZWS(const std::vector<uint8_t>& rest);

}  // namespace sw
