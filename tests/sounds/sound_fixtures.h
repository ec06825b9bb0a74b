// Sound fixtures made at test time by Debian's tools (sox, lame, ffmpeg,
// espeak-ng) in a folder of this process, and what those tools report about
// them (soxi, ffprobe): the expected values of the sound tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace swtest {

// A fresh folder under the temporary directory, removed with its files.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Runs a shell command; returns its standard output. Throws with the
// command and its output when it fails.
std::string Shell(const std::string& command);
std::string Quote(const std::string& path);

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// soxi -s: samples per channel.
int64_t SoxSamples(const std::string& file);
// The whole audio as signed 16-bit little-endian samples, decoded by
// ffmpeg (`-ar` resamples when rate is not 0).
std::vector<int16_t> FFmpegDecode(const std::string& file, int rate = 0, const std::string& extra = "");
// The audio packets ffprobe finds in a file: position and size.
struct TProbePacket {
  int64_t pos = 0;
  int32_t size = 0;
};
std::vector<TProbePacket> ProbePackets(const std::string& file);
// One stream field from ffprobe (sample_rate, channels, duration, codec_name ...).
std::string ProbeStream(const std::string& file, const std::string& field);
// ffprobe's container duration in seconds.
double ProbeDuration(const std::string& file);

}  // namespace swtest
