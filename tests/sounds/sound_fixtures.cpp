/*
 * Implements the fixture helpers: a temporary folder removed with all its files, a shell runner
 * that captures stdout and stderr together and throws on failure, whole-file byte reading and
 * writing, and thin wrappers over soxi, ffmpeg and ffprobe. Every tool wrapper builds its command
 * through Quote, runs it through Shell and parses the text that comes back. FFmpegDecode writes a
 * side file next to its input, so that file's folder must be writable.
 */
#include "sound_fixtures.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace swtest {

TTempDir::TTempDir() {
  // mkdtemp replaces the six trailing X characters in place, so the pattern lives in a mutable
  // string whose buffer is passed.
  std::string pattern = (std::filesystem::temp_directory_path() / "sw_sounds_XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TTempDir::~TTempDir() {
  // The error_code overload keeps the destructor from throwing when the folder is already gone or
  // cannot be fully removed.
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

std::string Quote(const std::string& path) {
  std::string out = "'";
  // Inside single quotes the shell takes everything literally except the quote itself, so each '
  // becomes '\'' (close, escaped quote, reopen); for example it's becomes 'it'\''s'.
  for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Shell(const std::string& command) {
  // Stderr is merged so that a failure message carries the tool's complaints; parsers of the
  // output rely on -v error keeping a successful run quiet.
  std::string full = command + " 2>&1";
  FILE* pipe = popen(full.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run: " + command);
  std::string out;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  int status = pclose(pipe);
  // A command killed by a signal counts as failed, just like a non-zero exit.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("failed: " + command + "\n" + out);
  return out;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The state is checked after the write, so a failed open also throws here.
  if (!out) throw std::runtime_error("cannot write " + path);
}

// stoll stops at the newline soxi prints; a non-numeric reply throws std::invalid_argument.
int64_t SoxSamples(const std::string& file) { return std::stoll(Shell("soxi -s " + Quote(file))); }

std::vector<int16_t> FFmpegDecode(const std::string& file, int rate, const std::string& extra) {
  // Into a file: ffmpeg's messages go to the pipe.
  std::string raw = file + ".decoded.raw";
  Shell("ffmpeg -v error -y " + extra + " -i " + Quote(file) + (rate ? " -ar " + std::to_string(rate) : "") +
      " -f s16le -c:a pcm_s16le " + Quote(raw));
  std::vector<uint8_t> bytes = ReadBytes(raw);
  std::filesystem::remove(raw);
  std::vector<int16_t> samples(bytes.size() / 2);
  // Low byte first: bytes 0x34 0x12 give 0x1234. An odd trailing byte is dropped by the halving
  // above.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return samples;
}

std::vector<TProbePacket> ProbePackets(const std::string& file) {
  auto json = nlohmann::json::parse(
      Shell("ffprobe -v error -select_streams a:0 -show_packets -show_entries packet=pos,size -of json " + Quote(file)));
  std::vector<TProbePacket> out;
  // The code reads pos and size as JSON strings and converts them; a packet lacking either field
  // throws.
  for (const auto& p : json["packets"]) out.push_back({std::stoll(p["pos"].get<std::string>()), std::stoi(p["size"].get<std::string>())});
  return out;
}

std::string ProbeStream(const std::string& file, const std::string& field) {
  std::string out = Shell("ffprobe -v error -select_streams a:0 -show_entries stream=" + field +
                        " -of default=nw=1:nk=1 " + Quote(file));
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

double ProbeDuration(const std::string& file) {
  // Reads the container duration, not the stream's; stod throws if ffprobe prints no number.
  return std::stod(Shell("ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 " + Quote(file)));
}

}  // namespace swtest
