#include "sound_source.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "movie/adpcm.h"
#include "movie/wave_reader.h"

namespace sw {
namespace {

constexpr size_t kChunkFrames = 4096;

int16_t Clamp16(double v) { return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0)); }

// PCM and float samples read from the data chunk in chunks.
class TPCMSource : public TSampleSource {
 public:
  explicit TPCMSource(TWaveReader& r)
      : reader_(r), bytes_(r.BitsPerSample / 8), isFloat_(r.FormatTag == kWaveFormatFloat) {
    frameBytes_ = static_cast<size_t>(bytes_) * r.Channels;
    frames_ = r.DataSize / static_cast<int64_t>(frameBytes_);
  }
  int Channels() const override { return reader_.Channels; }
  uint32_t Rate() const override { return reader_.SampleRate; }
  int64_t FrameCount() const override { return frames_; }
  void Rewind() override { next_ = 0; }

  size_t Read(int16_t* out, size_t frames) override {
    size_t want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(frames), frames_ - next_));
    buffer_.resize(want * frameBytes_);
    size_t got = reader_.ReadAt(reader_.DataOffset + next_ * static_cast<int64_t>(frameBytes_), buffer_.data(), buffer_.size());
    // A file shorter than it was when opened reads as silence.
    std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(got), buffer_.end(), bytes_ == 1 ? 0x80 : 0);
    size_t samples = want * static_cast<size_t>(reader_.Channels);
    const uint8_t* p = buffer_.data();
    for (size_t i = 0; i < samples; ++i, p += bytes_) out[i] = Convert(p);
    next_ += static_cast<int64_t>(want);
    return want;
  }

 private:
  int16_t Convert(const uint8_t* p) const {
    if (isFloat_) {
      double v;
      if (bytes_ == 4) {
        float f;
        std::memcpy(&f, p, 4);
        v = f;
      } else {
        std::memcpy(&v, p, 8);
      }
      return std::isnan(v) ? 0 : Clamp16(std::nearbyint(v * 32768.0));
    }
    switch (bytes_) {
      case 1: return static_cast<int16_t>((p[0] - 128) * 256);
      case 2: return static_cast<int16_t>(p[0] | p[1] << 8);
      case 3: {
        int32_t v = static_cast<int32_t>(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        return Clamp16(std::floor((v + 128) / 256.0));
      }
      default: {
        int32_t v = static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        return Clamp16(std::floor((double(v) + 32768.0) / 65536.0));
      }
    }
  }

  TWaveReader& reader_;
  int bytes_;
  bool isFloat_;
  size_t frameBytes_;
  int64_t frames_;
  int64_t next_ = 0;
  std::vector<uint8_t> buffer_;
};

// Microsoft ADPCM decoded one block at a time; the sound has the reader's
// SampleCount frames (silence where the data ends early).
class TMSADPCMSource : public TSampleSource {
 public:
  explicit TMSADPCMSource(TWaveReader& r) : reader_(r), block_(r.BlockAlign), decoded_(size_t(r.SamplesPerBlock) * r.Channels) {}
  int Channels() const override { return reader_.Channels; }
  uint32_t Rate() const override { return reader_.SampleRate; }
  int64_t FrameCount() const override { return reader_.SampleCount; }
  void Rewind() override {
    next_ = 0;
    blockIndex_ = 0;
    have_ = used_ = 0;
  }

  size_t Read(int16_t* out, size_t frames) override {
    size_t ch = reader_.Channels;
    size_t done = 0;
    while (done < frames && next_ < FrameCount()) {
      if (used_ == have_) NextBlock();
      size_t n = std::min({frames - done, have_ - used_, static_cast<size_t>(FrameCount() - next_)});
      std::copy_n(decoded_.begin() + static_cast<std::ptrdiff_t>(used_ * ch), n * ch, out + done * ch);
      used_ += n;
      done += n;
      next_ += static_cast<int64_t>(n);
    }
    return done;
  }

 private:
  void NextBlock() {
    int64_t at = int64_t(blockIndex_++) * reader_.BlockAlign;
    size_t size = at < reader_.DataSize ? static_cast<size_t>(std::min<int64_t>(reader_.BlockAlign, reader_.DataSize - at)) : 0;
    size = reader_.ReadAt(reader_.DataOffset + at, block_.data(), size);
    have_ = DecodeMSADPCMBlock(block_.data(), size, reader_.Channels, reader_.SamplesPerBlock, reader_.Coefficients, decoded_.data());
    if (have_ == 0) {
      // Past the data or a damaged block: a block of silence.
      have_ = reader_.SamplesPerBlock;
      std::fill(decoded_.begin(), decoded_.end(), 0);
    }
    used_ = 0;
  }

  TWaveReader& reader_;
  std::vector<uint8_t> block_;
  std::vector<int16_t> decoded_;
  int64_t next_ = 0;
  uint32_t blockIndex_ = 0;
  size_t have_ = 0, used_ = 0;
};

// A source at another rate; its length is the source's scaled to the new
// rate, rounded, so the sound's sample count is known before it is made.
class TResampledSource : public TSampleSource {
 public:
  TResampledSource(std::unique_ptr<TSampleSource> source, uint32_t rate) : source_(std::move(source)), rate_(rate) {
    frames_ = ResampledFrameCount(source_->FrameCount(), source_->Rate(), rate);
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    io.flags |= SOXR_NO_DITHER;  // the same input always gives the same output
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    soxr_ = soxr_create(source_->Rate(), rate, static_cast<unsigned>(source_->Channels()), &error, &io, &quality, &runtime);
    if (!soxr_ || error) throw ESoundError(std::string("Cannot resample the sound: ") + (error ? error : "no resampler"));
  }
  ~TResampledSource() override { soxr_delete(soxr_); }
  TResampledSource(const TResampledSource&) = delete;
  TResampledSource& operator=(const TResampledSource&) = delete;

  int Channels() const override { return source_->Channels(); }
  uint32_t Rate() const override { return rate_; }
  int64_t FrameCount() const override { return frames_; }
  void Rewind() override {
    source_->Rewind();
    soxr_clear(soxr_);
    next_ = 0;
    inUsed_ = inHave_ = 0;
    inputEnded_ = false;
  }

  size_t Read(int16_t* out, size_t frames) override {
    size_t ch = static_cast<size_t>(Channels());
    frames = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(frames), frames_ - next_));
    size_t done = 0;
    while (done < frames) {
      if (inUsed_ == inHave_ && !inputEnded_) {
        input_.resize(kChunkFrames * ch);
        inHave_ = source_->Read(input_.data(), kChunkFrames);
        inUsed_ = 0;
        if (inHave_ == 0) inputEnded_ = true;
      }
      size_t used = 0, made = 0;
      const int16_t* in = inputEnded_ ? nullptr : input_.data() + inUsed_ * ch;
      soxr_error_t error = soxr_process(soxr_, in, inHave_ - inUsed_, &used, out + done * ch, frames - done, &made);
      if (error) throw ESoundError(std::string("Cannot resample the sound: ") + error);
      inUsed_ += used;
      done += made;
      if (inputEnded_ && made == 0) {
        // The resampler is drained: the rest up to the rounded length is silence.
        std::fill(out + done * ch, out + frames * ch, 0);
        done = frames;
      }
    }
    next_ += static_cast<int64_t>(done);
    return done;
  }

 private:
  std::unique_ptr<TSampleSource> source_;
  uint32_t rate_;
  int64_t frames_;
  soxr_t soxr_ = nullptr;
  int64_t next_ = 0;
  std::vector<int16_t> input_;
  size_t inUsed_ = 0, inHave_ = 0;
  bool inputEnded_ = false;
};

}  // namespace

int64_t ResampledFrameCount(int64_t frames, uint32_t fromRate, uint32_t toRate) {
  if (fromRate == toRate || fromRate == 0) return frames;
  return static_cast<int64_t>(std::llround(double(frames) * toRate / fromRate));
}

bool CanDecodeSamples(const TWaveReader& r) {
  if (r.Channels < 1 || r.Channels > 2 || r.SampleRate == 0) return false;
  switch (r.FormatTag) {
    case kWaveFormatPCM: return r.BitsPerSample == 8 || r.BitsPerSample == 16 || r.BitsPerSample == 24 || r.BitsPerSample == 32;
    case kWaveFormatFloat: return r.BitsPerSample == 32 || r.BitsPerSample == 64;
    case kWaveFormatMSADPCM: return r.BlockAlign > 0 && r.SamplesPerBlock > 0 && !r.Coefficients.empty();
    default: return false;
  }
}

std::unique_ptr<TSampleSource> OpenSampleSource(TWaveReader& reader, uint32_t rate) {
  if (!CanDecodeSamples(reader)) throw ESoundError("The sound file \"" + reader.FileName + "\" cannot be decoded");
  std::unique_ptr<TSampleSource> source;
  if (reader.FormatTag == kWaveFormatMSADPCM) {
    source = std::make_unique<TMSADPCMSource>(reader);
  } else {
    source = std::make_unique<TPCMSource>(reader);
  }
  if (rate == 0 || rate == reader.SampleRate) return source;
  return std::make_unique<TResampledSource>(std::move(source), rate);
}

}  // namespace sw
