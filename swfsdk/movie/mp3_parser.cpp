#include "mp3_parser.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace sw {
namespace {

// kbit/s by [MPEG-1?][layer - 1][index]
const int kBitRates[2][3][16] = {
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}}};

const int kSampleRates[3] = {44100, 48000, 32000};

// The first frame is searched in this many bytes.
constexpr int64_t kSearchWindow = 3457;

// Reads up to `count` bytes at `pos` (not beyond `end`); returns how many.
size_t ReadAt(TStream& s, int64_t pos, int64_t end, uint8_t* buffer, size_t count) {
  if (pos < 0 || pos >= end) return 0;
  count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), end - pos));
  s.SetPosition(pos);
  size_t done = 0;
  while (done < count) {
    size_t n = s.Read(buffer + done, count - done);
    if (n == 0) break;
    done += n;
  }
  return done;
}

bool HeaderAt(TStream& s, int64_t pos, int64_t end, TMP3Header& h) {
  uint8_t b[4];
  return ReadAt(s, pos, end, b, 4) == 4 && ParseMP3Header(b, h);
}

// "Xing" (variable bit rate) and "Info" (constant) mark a tag frame. LAME
// fills the ancillary data of quiet audio frames with "LAME3.xx" and "UUUU",
// which can start right after the side information: those frames carry
// audio and stay.
bool IsTagName(const uint8_t* p) { return std::memcmp(p, "Info", 4) == 0 || std::memcmp(p, "Xing", 4) == 0; }

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The first position in [from, from + window) where a valid header is
// followed, one frame length later, by another; -1 when there is none.
int64_t FindFirstFrame(TStream& s, int64_t from, int64_t end) {
  std::vector<uint8_t> buffer(static_cast<size_t>(kSearchWindow + 3));
  size_t got = ReadAt(s, from, end, buffer.data(), buffer.size());
  for (size_t i = 0; i + 4 <= got && i < static_cast<size_t>(kSearchWindow); ++i) {
    TMP3Header h, next;
    if (buffer[i] != 0xFF || !ParseMP3Header(&buffer[i], h)) continue;
    int64_t pos = from + static_cast<int64_t>(i);
    if (HeaderAt(s, pos + h.FrameLength(), end, next)) return pos;
  }
  return -1;
}

}  // namespace

bool ParseMP3Header(const uint8_t* b, TMP3Header& h) {
  if (b[0] != 0xFF || b[1] < 0xE0) return false;
  int versionBits = (b[1] >> 3) & 3;
  int layerBits = (b[1] >> 1) & 3;
  int rateIndex = b[2] >> 4;
  int srIndex = (b[2] >> 2) & 3;
  if (versionBits == 1 || layerBits == 0 || rateIndex == 0 || rateIndex == 15 || srIndex == 3 || (b[3] & 3) == 2) {
    return false;
  }
  h.Raw = BigEndian32(b);
  h.Version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
  h.Layer = 4 - layerBits;
  h.Protected = (b[1] & 1) == 0;
  h.BitRate = kBitRates[h.Version == 1 ? 1 : 0][h.Layer - 1][rateIndex];
  h.SampleRate = kSampleRates[srIndex] / (h.Version == 1 ? 1 : h.Version == 2 ? 2 : 4);
  h.Padding = (b[2] >> 1) & 1;
  h.ChannelMode = b[3] >> 6;
  return true;
}

int TMP3Header::FrameLength() const {
  if (Layer == 1) return (12 * BitRate * 1000 / SampleRate + (Padding ? 1 : 0)) * 4;
  int k = Layer == 3 && Version != 1 ? 72 : 144;
  return k * BitRate * 1000 / SampleRate + (Padding ? 1 : 0);
}

int TMP3Header::SamplesPerFrame() const {
  if (Layer == 1) return 384;
  if (Layer == 2) return 1152;
  return Version == 1 ? 1152 : 576;
}

int TMP3Header::TagOffset() const {
  int side = Version == 1 ? (Channels() == 1 ? 17 : 32) : (Channels() == 1 ? 9 : 17);
  // Encoders place the tag there whether or not a CRC follows the header.
  return 4 + side;
}

TMP3Info ParseMP3(TStream& s, int64_t begin, int64_t end, bool tags) {
  TMP3Info info;
  end = std::min(end, s.Size());
  if (begin < 0 || begin >= end) return info;
  if (tags) {
    uint8_t b[10];
    if (end - begin >= 128 && ReadAt(s, end - 128, end, b, 3) == 3 && std::memcmp(b, "TAG", 3) == 0) {
      info.ID3v1Size = 128;
    }
    if (ReadAt(s, begin, end, b, 10) == 10 && std::memcmp(b, "ID3", 3) == 0) {
      // 28-bit synchsafe size of the tag body, then the 10-byte header.
      info.ID3v2Size = ((b[6] & 0x7F) << 21 | (b[7] & 0x7F) << 14 | (b[8] & 0x7F) << 7 | (b[9] & 0x7F)) + 10;
    }
  }
  int64_t audioBegin = begin + info.ID3v2Size;
  int64_t audioEnd = end - info.ID3v1Size;
  if (audioBegin >= audioEnd) return TMP3Info{};
  int64_t first = FindFirstFrame(s, audioBegin, audioEnd);
  if (first < 0) first = FindFirstFrame(s, audioBegin + (audioEnd - audioBegin) / 2, audioEnd);
  if (first < 0) {
    TMP3Info none;
    none.ID3v1Size = info.ID3v1Size;
    none.ID3v2Size = info.ID3v2Size;
    return none;
  }
  info.FirstFrame = first;
  HeaderAt(s, first, audioEnd, info.First);

  std::set<int> bitRates;
  int64_t pos = first;
  while (pos < audioEnd) {
    uint8_t head[64] = {};
    size_t got = ReadAt(s, pos, audioEnd, head, sizeof head);
    TMP3Header h;
    if (got < 4 || !ParseMP3Header(head, h)) break;
    TMP3Frame frame;
    frame.Position = pos;
    frame.Size = h.FrameLength();
    frame.Header = h.Raw;
    for (int offset : {36, h.TagOffset()}) {
      if (offset + 4 <= static_cast<int>(got) && offset + 4 <= frame.Size && IsTagName(head + offset)) {
        frame.HasAudio = false;
        bool counted = info.XingFrames == 0 && std::memcmp(head + offset, "Xing", 4) == 0;
        if (counted && offset + 12 <= static_cast<int>(got) && (BigEndian32(head + offset + 4) & 1)) {
          info.XingFrames = BigEndian32(head + offset + 8);
        }
        break;
      }
    }
    if (frame.HasAudio) bitRates.insert(h.BitRate);
    info.Frames.push_back(frame);
    pos += frame.Size;
  }

  const TMP3Header& h = info.First;
  info.SamplesPerFrame = h.SamplesPerFrame();
  info.VariableBitRate = info.XingFrames > 0 || bitRates.size() > 1;
  if (info.XingFrames > 0) {
    info.Duration = double(info.XingFrames) * info.SamplesPerFrame / h.SampleRate;
  } else if (info.VariableBitRate) {
    size_t audio = std::count_if(info.Frames.begin(), info.Frames.end(), [](const TMP3Frame& f) { return f.HasAudio; });
    info.Duration = double(audio) * info.SamplesPerFrame / h.SampleRate;
  } else {
    // The audio bytes: tag frames carry none.
    int64_t bytes = audioEnd - first;
    for (const TMP3Frame& f : info.Frames) {
      if (!f.HasAudio) bytes -= f.Size;
    }
    info.Duration = double(std::max<int64_t>(bytes, 0)) * 8.0 / (h.BitRate * 1000.0);
  }
  return info;
}

}  // namespace sw
