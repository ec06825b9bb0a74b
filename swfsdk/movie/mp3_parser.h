// MPEG audio (MP3) parsing: frame headers, ID3 tag sizes, the first-frame
// search and the frame list of a file or of the data chunk of a WAV file.
#pragma once

#include <cstdint>
#include <vector>

#include "swf/stream.h"

namespace sw {

// The fields of a 4-byte MPEG audio frame header (byte 0 first).
struct TMP3Header {
  uint32_t Raw = 0;
  int Version = 0;     // 1 MPEG-1, 2 MPEG-2, 25 MPEG-2.5
  int Layer = 0;       // 1, 2 or 3
  bool Protected = false;  // a 16-bit CRC follows the header
  int BitRate = 0;     // kbit/s
  int SampleRate = 0;  // Hz
  bool Padding = false;
  int ChannelMode = 0;  // 3 is mono
  int Channels() const { return ChannelMode == 3 ? 1 : 2; }
  // Bytes of the whole frame, header included.
  int FrameLength() const;
  int SamplesPerFrame() const;
  // Where a Xing/Info tag starts in a frame of this layout: after the
  // header and the Layer III side information (36, 21 or 13).
  int TagOffset() const;
};

// Decodes `b` (4 bytes) when it is a valid header: sync, no reserved
// version, layer, bit-rate, sample-rate or emphasis value.
bool ParseMP3Header(const uint8_t* b, TMP3Header& header);

struct TMP3Frame {
  int64_t Position = 0;  // in the file
  int32_t Size = 0;      // bytes, header included
  uint32_t Header = 0;   // the 4 header bytes, byte 0 in the top byte
  bool HasAudio = true;  // false for Xing/Info/LAME tag frames
};

// What a parse found. All fields stay 0 (no frames) when no two
// consecutive valid headers were found in the searched windows.
struct TMP3Info {
  int64_t ID3v2Size = 0;  // bytes before the audio, tag header included
  int64_t ID3v1Size = 0;  // 128 when the file ends in a "TAG" block
  int64_t FirstFrame = 0;  // position of the first frame
  TMP3Header First;        // the first frame's header
  std::vector<TMP3Frame> Frames;
  uint32_t XingFrames = 0;  // frame count of a "Xing" (variable bit rate) tag
  bool VariableBitRate = false;  // a Xing tag, or audio frames of different bit rates
  int SamplesPerFrame = 0;
  double Duration = 0;  // seconds
  bool Found() const { return !Frames.empty(); }
};

// Parses the bytes [begin, end) of `stream` as MPEG audio. With `tags`, ID3v2
// at `begin` and ID3v1 before `end` are recognised and skipped.
TMP3Info ParseMP3(TStream& stream, int64_t begin, int64_t end, bool tags);

}  // namespace sw
