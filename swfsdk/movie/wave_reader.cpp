#include "wave_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace sw {
namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

bool EndsWith(const std::string& name, const char* ext) {
  size_t n = std::strlen(ext);
  return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, ext) == 0;
}

}  // namespace

TWaveReader::TKind TWaveReader::KindOf(const std::string& fileName) {
  if (EndsWith(fileName, ".wav")) return TKind::WAV;
  if (EndsWith(fileName, ".mp3")) return TKind::MP3;
  return TKind::None;
}

TWaveReader::TWaveReader(const std::string& fileName) : FileName(fileName) {
  TKind kind = KindOf(fileName);
  if (kind == TKind::None) return;
  stream_ = std::make_unique<TFileStream>(fileName, TFileMode::OpenRead);
  Open(kind);
}

TWaveReader::TWaveReader(std::unique_ptr<TStream> stream, TKind kind, const std::string& name)
    : FileName(name), stream_(std::move(stream)) {
  if (kind != TKind::None && stream_) Open(kind);
}

void TWaveReader::Fail(const std::string& what) const {
  throw ESoundError("The sound file \"" + FileName + "\" " + what);
}

size_t TWaveReader::ReadAt(int64_t position, void* buffer, size_t count) {
  if (!stream_ || position < 0) return 0;
  int64_t size = stream_->Size();
  if (position >= size) return 0;
  count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), size - position));
  stream_->SetPosition(position);
  size_t done = 0;
  while (done < count) {
    size_t n = stream_->Read(static_cast<uint8_t*>(buffer) + done, count - done);
    if (n == 0) break;
    done += n;
  }
  return done;
}

void TWaveReader::Open(TKind kind) {
  Kind = kind;
  if (kind == TKind::MP3) {
    FormatTag = kWaveFormatMP3File;
    ReadMP3(0, stream_->Size(), true);
  } else {
    ReadWave();
  }
  if (Duration == 0 && SampleRate != 0) Duration = double(SampleCount) / SampleRate;
}

void TWaveReader::ReadMP3(int64_t begin, int64_t end, bool tags) {
  TMP3Info info = ParseMP3(*stream_, begin, end, tags);
  if (!info.Found()) {
    // No MPEG properties; the data stays what the container says.
    if (tags) {
      DataOffset = std::min<int64_t>(begin + info.ID3v2Size, end);
      DataSize = std::max<int64_t>(0, end - info.ID3v1Size - DataOffset);
    }
    return;
  }
  DataOffset = info.FirstFrame;
  DataSize = std::max<int64_t>(0, end - info.ID3v1Size - info.FirstFrame);
  Channels = static_cast<uint16_t>(info.First.Channels());
  SampleRate = static_cast<uint32_t>(info.First.SampleRate);
  BitsPerSample = 16;
  MPEGLayer = info.First.Layer;
  SamplesPerFrame = info.SamplesPerFrame;
  FrameSize = info.First.FrameLength();
  BitRate = info.First.BitRate;
  VariableBitRate = info.VariableBitRate;
  Frames = std::move(info.Frames);
  FrameCount = static_cast<int>(Frames.size());
  Duration = info.Duration;
  SampleCount = static_cast<uint32_t>(std::min(std::nearbyint(SampleRate * Duration), 4294967295.0));
}

void TWaveReader::ReadWave() {
  int64_t fileSize = stream_->Size();
  uint8_t head[12];
  if (ReadAt(0, head, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
    Fail("is not a WAVE file");
  }
  // The chunk walk ignores the RIFF size: streaming writers leave it wrong.
  std::vector<uint8_t> fmt;
  bool haveFmt = false, haveData = false;
  int64_t pos = 12;
  while (!(haveFmt && haveData) && pos + 8 <= fileSize) {
    uint8_t chunk[8];
    if (ReadAt(pos, chunk, 8) != 8) break;
    int64_t size = Le32(chunk + 4);
    int64_t body = pos + 8;
    if (!haveFmt && std::memcmp(chunk, "fmt ", 4) == 0) {
      haveFmt = true;
      fmt.resize(static_cast<size_t>(std::min<int64_t>(size, 1024)));
      fmt.resize(ReadAt(body, fmt.data(), fmt.size()));
    } else if (!haveData && std::memcmp(chunk, "data", 4) == 0) {
      haveData = true;
      DataOffset = body;
      // A size beyond the end of the file (0xFFFFFFFF from streaming
      // writers) is cut at the end of the file.
      DataSize = std::min(size, fileSize - body);
    }
    pos = body + size + (size & 1);
  }
  if (!haveFmt || fmt.size() < 16) Fail("has no valid format chunk");
  FormatTag = Le16(&fmt[0]);
  Channels = Le16(&fmt[2]);
  SampleRate = Le32(&fmt[4]);
  BlockAlign = Le16(&fmt[12]);
  BitsPerSample = Le16(&fmt[14]);
  uint16_t extra = fmt.size() >= 18 ? Le16(&fmt[16]) : 0;
  if (FormatTag == kWaveFormatExtensible) {
    // WAVEFORMATEXTENSIBLE: valid bits, channel mask, then the sub-format
    // GUID whose first two bytes are the format tag.
    if (extra < 22 || fmt.size() < 40) Fail("has an invalid format header");
    FormatTag = Le16(&fmt[24]);
  }
  if (Channels == 0 || SampleRate == 0) Fail("has an invalid format header");

  if (FormatTag == kWaveFormatMPEGLayer3 || FormatTag == kWaveFormatMPEG) {
    int64_t begin = DataOffset, end = DataOffset + DataSize;
    BitsPerSample = 16;
    Channels = 0;
    SampleRate = 0;
    ReadMP3(begin, end, false);
    return;
  }
  if (BitsPerSample == 0) Fail("has an invalid format header");
  if (FormatTag == kWaveFormatMSADPCM) {
    if (fmt.size() < 22 || extra < 4) Fail("has an invalid format header");
    SamplesPerBlock = Le16(&fmt[18]);
    size_t count = Le16(&fmt[20]);
    if (count == 0 || fmt.size() < 22 + count * 4) Fail("has an invalid format header");
    for (size_t i = 0; i < count; ++i) {
      Coefficients.emplace_back(static_cast<int16_t>(Le16(&fmt[22 + i * 4])), static_cast<int16_t>(Le16(&fmt[24 + i * 4])));
    }
    // Each block starts with 7 header bytes per channel holding two samples;
    // every further byte holds two 4-bit samples.
    if (BlockAlign < 7 * Channels || SamplesPerBlock == 0 ||
        SamplesPerBlock > (BlockAlign - 7 * Channels) * 2 / Channels + 2) {
      Fail("has an invalid format header");
    }
    int64_t count64 = int64_t(SamplesPerBlock) * DataSize / BlockAlign - 2;
    SampleCount = static_cast<uint32_t>(std::clamp<int64_t>(count64, 0, 0xFFFFFFFFll));
  } else {
    int64_t count64 = DataSize * 8 / (int64_t(BitsPerSample) * Channels);
    SampleCount = static_cast<uint32_t>(std::min<int64_t>(count64, 0xFFFFFFFFll));
  }
}

}  // namespace sw
