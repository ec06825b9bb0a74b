#include "sound.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "movie/adpcm.h"
#include "movie/flash_movie.h"
#include "movie/sound_source.h"

namespace sw {
namespace {

constexpr size_t kChunkFrames = 4096;

std::string FormatDescription(const TWaveReader& r) {
  return "format tag " + std::to_string(r.FormatTag) + ", " + std::to_string(r.BitsPerSample) + " bits, " +
         std::to_string(r.Channels) + (r.Channels == 1 ? " channel" : " channels");
}

[[noreturn]] void Refuse(const std::string& fileName, const std::string& what) {
  throw ESoundError("The sound file \"" + fileName + "\" " + what);
}

}  // namespace

uint8_t SoundRateCode(uint32_t sampleRate) {
  switch (sampleRate / 5000) {
    case 1: return 0;
    case 2: return 1;
    case 3:
    case 4: return 2;
    case 8: return 3;
    default: break;
  }
  // Other rates: the highest SWF rate not above the source's.
  for (uint8_t code = 3; code > 0; --code) {
    if (SoundRateHz(code) <= sampleRate) return code;
  }
  return 0;
}

TFlashSound::TFlashSound(TFlashMovie* owner, const std::string& fileName) : TFlashIDObject(owner) {
  std::error_code error;
  if (!fileName.empty() && std::filesystem::exists(fileName, error)) LoadFromFile(fileName);
}

TFlashSound::~TFlashSound() = default;

void TFlashSound::SetWaveCompressBit(int bits) {
  if (bits > 5) bits = 5;
  if (bits == 1) bits = 0;
  waveCompressBit_ = bits;
}

void TFlashSound::LoadFromFile(const std::string& fileName) { LoadFromReader(std::make_unique<TWaveReader>(fileName)); }

void TFlashSound::LoadFromReader(std::unique_ptr<TWaveReader> reader) {
  const TWaveReader& r = *reader;
  const std::string& fileName = r.FileName;
  uint8_t source = kSourcePCM;
  if (r.Kind != TWaveReader::TKind::None) {
    switch (r.FormatTag) {
      case kWaveFormatPCM:
      case kWaveFormatFloat: source = kSourcePCM; break;
      case kWaveFormatMSADPCM: source = kSourceMSADPCM; break;
      case kWaveFormatMPEGLayer3:
      case kWaveFormatMP3File: source = kSourceMP3; break;
      case kWaveFormatMPEG: Refuse(fileName, "holds MPEG Layer I/II audio, which SWF sound cannot carry");
      default: Refuse(fileName, "has an unsupported format (" + FormatDescription(r) + ")");
    }
    if (r.Channels > 2) Refuse(fileName, "has " + std::to_string(r.Channels) + " channels; SWF sound has one or two");
    if (source == kSourceMP3 && r.MPEGLayer != 0 && r.MPEGLayer != 3) {
      Refuse(fileName, "holds MPEG Layer I/II audio, which SWF sound cannot carry");
    }
    if (source != kSourceMP3 && !CanDecodeSamples(r)) Refuse(fileName, "has an unsupported format (" + FormatDescription(r) + ")");
  }

  reader_ = std::move(reader);
  File = fileName;
  SourceFormat = source;
  BitsPerSample = r.BitsPerSample;
  Is16Bit = SourceFormat != kSourcePCM || BitsPerSample != 8;
  Stereo = r.Channels == 2;
  DataOffset = r.DataOffset;
  DataSize = r.DataSize;
  SamplesPerFrame = 0;
  if (SourceFormat == kSourceMP3) {
    // MP3 frames play at their own rate; the code only announces it.
    if (r.SampleRate != 0) SoundRate = SoundRateCode(r.SampleRate);
    SampleRate = r.SampleRate;
    SampleCount = r.SampleCount;
    Duration = r.Duration;
    SamplesPerFrame = r.SamplesPerFrame;
  } else if (r.SampleRate != 0) {
    SoundRate = SoundRateCode(r.SampleRate);
    SampleRate = SoundRateHz(SoundRate);
    int64_t frames = SourceFormat == kSourceMSADPCM ? r.SampleCount : r.DataSize / (r.BitsPerSample / 8 * r.Channels);
    SampleCount = static_cast<uint32_t>(std::min<int64_t>(ResampledFrameCount(frames, r.SampleRate, SampleRate), 0xFFFFFFFFll));
    Duration = double(SampleCount) / SampleRate;
  } else {
    SampleRate = 0;
    SampleCount = 0;
    Duration = 0;
  }
  streamSource_.reset();
}

void TFlashSound::Assign(const TBasedSWFObject& source) {
  TFlashIDObject::Assign(source);
  auto* s = dynamic_cast<const TFlashSound*>(&source);
  if (!s || s == this) return;
  // Without a reader of its own the copy would write headers without data.
  std::error_code error;
  if (s->reader_ && !s->File.empty() && std::filesystem::exists(s->File, error)) LoadFromFile(s->File);
  File = s->File;
  SourceFormat = s->SourceFormat;
  SoundRate = s->SoundRate;
  BitsPerSample = s->BitsPerSample;
  Is16Bit = s->Is16Bit;
  Stereo = s->Stereo;
  SampleRate = s->SampleRate;
  SampleCount = s->SampleCount;
  Duration = s->Duration;
  DataOffset = s->DataOffset;
  DataSize = s->DataSize;
  SamplesPerFrame = s->SamplesPerFrame;
  waveCompressBit_ = s->waveCompressBit_;
  Loop = s->Loop;
  StartFrame = s->StartFrame;
  InitialSeek = s->InitialSeek;
}

TSWFStartSound* TFlashSound::StartSound() { return Owner() ? &Owner()->StartSound(CharacterId()) : nullptr; }

bool TFlashSound::ADPCMOutput() const {
  return SourceFormat == kSourceMSADPCM || (SourceFormat == kSourcePCM && waveCompressBit_ != 0);
}

uint8_t TFlashSound::OutputFormat() const {
  return ADPCMOutput() ? uint8_t(kSoundFormatADPCM) : SourceFormat;
}

int TFlashSound::ADPCMBits() const {
  if (waveCompressBit_ >= 2 && waveCompressBit_ <= 5) return waveCompressBit_;
  // Microsoft ADPCM written without a code size keeps its own 4 bits.
  return std::clamp<int>(BitsPerSample, 2, 5);
}

void TFlashSound::FillDefineSound(TSWFDefineSound& tag) const {
  tag.SoundId = CharacterId();
  tag.SoundFormat = OutputFormat();
  tag.SoundRate = SoundRate;
  tag.SoundSize = SourceFormat == kSourcePCM && waveCompressBit_ == 0 ? Is16Bit : true;
  tag.SoundType = Stereo;
  tag.SampleCount = SampleCount;
  tag.SeekSamples = InitialSeek;
}

void TFlashSound::WriteToStream(TBitsEngine& be) {
  TSWFDefineSound tag;
  FillDefineSound(tag);
  tag.OnDataWrite = [this](TSWFDataObject& t, TBitsEngine& out) { WriteSoundData(t, out); };
  tag.WriteToStream(be);
}

void TFlashSound::WriteSoundData(TSWFDataObject& tag, TBitsEngine& be) {
  if (tag.TagID == 19) {
    be.FlushBits(true);
    if (!pendingBlock_.empty()) be.WriteBytes(pendingBlock_.data(), pendingBlock_.size());
    return;
  }
  WriteEventData(be);
}

void TFlashSound::CopyBytes(TBitsEngine& be, int64_t position, int64_t count) {
  std::vector<uint8_t> buffer(static_cast<size_t>(std::clamp<int64_t>(count, 0, 65536)));
  while (count > 0) {
    size_t want = static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(buffer.size())));
    size_t got = reader_ ? reader_->ReadAt(position, buffer.data(), want) : 0;
    // What the file does not hold is written as zero bytes.
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(got), buffer.begin() + static_cast<std::ptrdiff_t>(want), 0);
    be.WriteBytes(buffer.data(), want);
    position += static_cast<int64_t>(want);
    count -= static_cast<int64_t>(want);
  }
}

void TFlashSound::WriteFrames(TBitsEngine& be, const int16_t* frames, size_t count) {
  size_t samples = count * (Stereo ? 2 : 1);
  if (Is16Bit) {
    for (size_t i = 0; i < samples; ++i) be.WriteWord(static_cast<uint16_t>(frames[i]));
  } else {
    // 8-bit sound is unsigned.
    for (size_t i = 0; i < samples; ++i) be.WriteByte(static_cast<uint8_t>(std::clamp((frames[i] + 128) >> 8, -128, 127) + 128));
  }
}

void TFlashSound::WriteEventData(TBitsEngine& be) {
  if (!reader_ || SampleCount == 0) return;
  be.FlushBits(true);
  if (SourceFormat == kSourceMP3) {
    CopyBytes(be, DataOffset, DataSize);
    return;
  }
  auto source = OpenSampleSource(*reader_, SampleRate);
  size_t ch = Stereo ? 2 : 1;
  std::vector<int16_t> chunk(kChunkFrames * ch);
  std::unique_ptr<TSWFADPCMEncoder> encoder;
  if (ADPCMOutput()) encoder = std::make_unique<TSWFADPCMEncoder>(be, ADPCMBits(), static_cast<int>(ch));
  int64_t left = SampleCount;
  while (left > 0) {
    size_t n = source->Read(chunk.data(), static_cast<size_t>(std::min<int64_t>(left, kChunkFrames)));
    if (n == 0) break;
    if (encoder) {
      encoder->Write(chunk.data(), n);
    } else {
      WriteFrames(be, chunk.data(), n);
    }
    left -= static_cast<int64_t>(n);
  }
  if (encoder) encoder->Finish();
}

void TFlashSound::PrepareStreamHead(TSWFSoundStreamHead& head, double fps) {
  bool compressed = SourceFormat == kSourceMP3 || ADPCMOutput();
  head.StreamSoundCompression = OutputFormat();
  head.StreamSoundRate = SoundRate;
  head.StreamSoundSize = compressed ? true : Is16Bit;
  head.StreamSoundType = Stereo;
  head.PlaybackSoundRate = head.StreamSoundRate;
  head.PlaybackSoundSize = head.StreamSoundSize;
  head.PlaybackSoundType = head.StreamSoundType;
  head.LatencySeek = 0;
  double perFrame = fps > 0 ? std::trunc(SampleRate / fps) : 0;
  SamplesPerSWFFrame = static_cast<uint32_t>(std::min(perFrame, 65535.0));
  head.StreamSoundSampleCount = static_cast<uint16_t>(SamplesPerSWFFrame);
  blockCounter_ = 0;
  samplesEmitted_ = 0;
  nextFrame_ = 0;
  seek_ = InitialSeek;
  streamFrames_ = 0;
  streamSource_.reset();
  streamHasSamples_ = false;
  if (!reader_) return;
  if (SourceFormat == kSourceMP3) {
    streamHasSamples_ = std::any_of(reader_->Frames.begin(), reader_->Frames.end(), [](const TMP3Frame& f) { return f.HasAudio; });
  } else if (SampleCount > 0) {
    streamSource_ = OpenSampleSource(*reader_, SampleRate);
  }
}

void TFlashSound::WriteStreamBlock(TBitsEngine& be) {
  pendingBlock_.clear();
  if (SourceFormat == kSourceMP3) {
    MakeMP3Block();
  } else {
    // The stream ends with the data unless it loops.
    if (!streamSource_ || SamplesPerSWFFrame == 0 || (streamFrames_ >= streamSource_->FrameCount() && !Loop)) return;
    MakeSampleBlock();
  }
  TSWFSoundStreamBlock block;
  block.OnDataWrite = [this](TSWFDataObject& t, TBitsEngine& out) { WriteSoundData(t, out); };
  block.WriteToStream(be);
}

void TFlashSound::MakeSampleBlock() {
  size_t ch = Stereo ? 2 : 1;
  size_t want = SamplesPerSWFFrame;
  std::vector<int16_t> frames(want * ch, 0);
  size_t have = 0;
  bool rewound = false;
  while (have < want) {
    size_t n = streamSource_->Read(frames.data() + have * ch, want - have);
    have += n;
    streamFrames_ += static_cast<int64_t>(n);
    if (n > 0) {
      rewound = false;
    } else {
      // At the end of the data: from the start again, or silence.
      if (!Loop || rewound) break;
      streamSource_->Rewind();
      streamFrames_ = 0;
      rewound = true;
    }
  }
  TMemoryStream out;
  TBitsEngine outEngine(out);
  if (ADPCMOutput()) {
    TSWFADPCMEncoder encoder(outEngine, ADPCMBits(), static_cast<int>(ch));
    encoder.Write(frames.data(), want);
    encoder.Finish();
  } else {
    WriteFrames(outEngine, frames.data(), want);
  }
  pendingBlock_ = std::move(out.Bytes());
}

void TFlashSound::MakeMP3Block() {
  const int32_t B = SamplesPerFrame;
  const int32_t F = static_cast<int32_t>(SamplesPerSWFFrame);
  int32_t n = 0;
  if (B > 0) {
    n = std::abs(seek_) > B ? 0 : (seek_ + F) / B;
    if (blockCounter_ == 0) n = std::max(n, 1);
  }
  ++blockCounter_;
  if (blockCounter_ > 1) {
    seek_ = static_cast<int32_t>((int64_t(blockCounter_) - 1) * F - samplesEmitted_);
    if (std::abs(seek_) > B) {
      // The stream lost its timing: it stops for good.
      seek_ = 0;
      n = 0;
      streamHasSamples_ = false;
    }
  }
  TMemoryStream out;
  TBitsEngine outEngine(out);
  if (!streamHasSamples_ || B <= 0) {
    n = 0;
    outEngine.WriteWord(0);
    outEngine.WriteWord(0);
  } else {
    outEngine.WriteWord(static_cast<uint16_t>(n * B));
    outEngine.WriteWord(static_cast<uint16_t>(static_cast<int16_t>(seek_)));
    const auto& list = reader_->Frames;
    for (int32_t written = 0; written < n;) {
      if (nextFrame_ >= list.size()) {
        if (Loop) {
          nextFrame_ = 0;
          continue;
        }
        // Past the last frame: frames of zero bytes.
        std::vector<uint8_t> zeros(static_cast<size_t>(reader_->FrameSize), 0);
        outEngine.WriteBytes(zeros.data(), zeros.size());
        ++written;
        continue;
      }
      const TMP3Frame& frame = list[nextFrame_++];
      if (!frame.HasAudio) continue;
      CopyBytes(outEngine, frame.Position, frame.Size);
      ++written;
    }
  }
  samplesEmitted_ += int64_t(n) * B;
  seek_ = static_cast<int32_t>(int64_t(blockCounter_) * F - samplesEmitted_);
  pendingBlock_ = std::move(out.Bytes());
}

// --- the movie's sound factories

TFlashSound& TFlashMovie::AddSound(const std::string& fileName) {
  return AddCharacter(std::make_unique<TFlashSound>(this, fileName), &Sounds());
}

TFlashSound& TFlashMovie::BackgroundSound() {
  if (!backgroundSound_) {
    backgroundSound_ = std::make_unique<TFlashSound>(this);
    hasStreamSound_ = true;
  }
  return *backgroundSound_;
}

}  // namespace sw
