// The harness's audio recordings: a 16-bit PCM WAV file, read back as
// samples, and the loudness and pitch measures the sound checks use.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "player_client.h"

namespace sw::player {
namespace {

uint32_t Le32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

uint16_t Le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

}  // namespace

PlayerAudio PlayerAudio::Load(const PlayerReport& report) {
  if (!report.audio) throw PlayerError("player: the report has no audio recording\n" + report.Summary());
  const std::string& path = report.audio->path;
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    throw PlayerError("player: " + path + " is not a WAV file");
  }
  PlayerAudio audio;
  int channels = 0, bits = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const uint32_t size = Le32(bytes, at + 4);
    const size_t body = at + 8;
    if (size > bytes.size() - body) break;
    if (bytes.compare(at, 4, "fmt ") == 0 && size >= 16) {
      channels = Le16(bytes, body + 2);
      audio.rate_ = static_cast<int>(Le32(bytes, body + 4));
      bits = Le16(bytes, body + 14);
    } else if (bytes.compare(at, 4, "data") == 0) {
      if (channels != 2 || bits != 16) throw PlayerError("player: " + path + " is not 16-bit stereo");
      for (size_t i = body; i + 4 <= body + size; i += 4) {
        audio.left_.push_back(static_cast<int16_t>(Le16(bytes, i)) / 32768.0f);
        audio.right_.push_back(static_cast<int16_t>(Le16(bytes, i + 2)) / 32768.0f);
      }
    }
    at = body + size + (size & 1);
  }
  if (audio.rate_ <= 0) throw PlayerError("player: " + path + " has no sample rate");
  audio.start_ = report.audio->start.value_or(0);
  return audio;
}

double PlayerAudio::Seconds() const { return rate_ > 0 ? static_cast<double>(left_.size()) / rate_ : 0; }

size_t PlayerAudio::Frame(int ms) const {
  const double f = std::floor(static_cast<double>(ms - start_) * rate_ / 1000.0);
  if (f <= 0) return 0;
  return std::min(left_.size(), static_cast<size_t>(f));
}

double PlayerAudio::Loudness(int fromMs, int toMs) const {
  const size_t from = Frame(fromMs), to = Frame(toMs);
  if (to <= from) return 0;
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += left_[i] * left_[i] + right_[i] * right_[i];
  return std::sqrt(sum / (2.0 * static_cast<double>(to - from)));
}

double PlayerAudio::Frequency(int fromMs, int toMs) const {
  const size_t from = Frame(fromMs), to = Frame(toMs);
  // From the first rising crossing to the last: whole periods only.
  size_t first = 0, last = 0, count = 0;
  for (size_t i = from + 1; i < to; ++i) {
    if (left_[i - 1] < 0 && left_[i] >= 0) {
      if (count == 0) first = i;
      last = i;
      ++count;
    }
  }
  if (count < 2) return 0;
  return static_cast<double>(count - 1) * rate_ / static_cast<double>(last - first);
}

std::vector<PlayerAudio::Span> PlayerAudio::Spans(double share, int mergeMs) const {
  const size_t window = static_cast<size_t>(rate_ / 100);
  std::vector<double> loudness;
  for (size_t at = 0; window > 0 && at + window <= left_.size(); at += window) {
    double sum = 0;
    for (size_t i = at; i < at + window; ++i) sum += left_[i] * left_[i] + right_[i] * right_[i];
    loudness.push_back(std::sqrt(sum / (2.0 * static_cast<double>(window))));
  }
  double loudest = 0;
  for (double l : loudness) loudest = std::max(loudest, l);
  std::vector<Span> spans;
  if (loudest <= 0) return spans;
  for (size_t w = 0; w < loudness.size(); ++w) {
    if (loudness[w] <= loudest * share) continue;
    const int from = start_ + static_cast<int>(w * 10), to = from + 10;
    if (!spans.empty() && from - spans.back().to < mergeMs) {
      spans.back().to = to;
    } else {
      spans.push_back({from, to});
    }
  }
  return spans;
}

std::vector<PlayerAudio::Span> PlayerAudio::Sounds(int minMs, double share, int mergeMs) const {
  std::vector<Span> spans = Spans(share, mergeMs);
  std::erase_if(spans, [minMs](const Span& s) { return s.Length() < minMs; });
  return spans;
}

double PlayerAudio::Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::string PlayerAudio::Describe(const std::vector<Span>& spans) {
  std::string text;
  for (const Span& s : spans) text += " " + std::to_string(s.from) + ".." + std::to_string(s.to);
  return text;
}

}  // namespace sw::player
