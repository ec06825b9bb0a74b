/*
 * Prints what the WAV/MP3 reader finds in one file, then the DefineSound fields that the sound
 * object would write. TWaveReader's fields are printed first, with extra blocks for Microsoft
 * ADPCM and MPEG input. A separate TFlashSound then loads the same file, applies the optional
 * ADPCM code size and fills a TSWFDefineSound, whose format, rate, sample size, channels and
 * sample count follow. A file the reader cannot classify, or one the sound object refuses, ends
 * with status 1.
 */
#include <CLI/CLI.hpp>

#include <algorithm>
#include <optional>
#include <cstdio>
#include <iostream>
#include <string>

#include "command.h"
#include "movie/sound.h"
#include "movie/wave_reader.h"

namespace {

// Any tag not listed reads "other". The numeric tag is always printed next to the name, so no
// information is lost.
std::string FormatName(uint16_t tag) {
  switch (tag) {
    case sw::kWaveFormatPCM: return "PCM";
    case sw::kWaveFormatMSADPCM: return "Microsoft ADPCM";
    case sw::kWaveFormatFloat: return "IEEE float";
    case sw::kWaveFormatMPEG: return "MPEG Layer I/II in WAV";
    case sw::kWaveFormatMPEGLayer3: return "MPEG Layer III in WAV";
    case sw::kWaveFormatMP3File: return "MP3 file";
    default: return "other";
  }
}

int RunSoundInfo(const swtool::Args& args) {
  CLI::App app;
  std::string file;
  // This is optional, so without --bits the sound object's own code size is left untouched. With
  // it, the value must be 0..5.
  std::optional<int> bits;
  app.add_option("FILE", file)->required();
  app.add_option("--bits", bits)->check(CLI::Range(0, 5));
  if (auto status = swtool::ParseCommandLine(app, "sound-info", args)) return *status;
  sw::TWaveReader r(file);
  if (r.Kind == sw::TWaveReader::TKind::None) {
    std::cerr << "slidewright sound-info: \"" << file << "\" is neither a .wav nor an .mp3 file\n";
    return 1;
  }
  // The duration is formatted with snprintf, which gives a fixed six-decimal form whatever state
  // cout's number formatting is in.
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.6f", r.Duration);
  std::cout << "file: " << file << '\n'
            << "format: " << FormatName(r.FormatTag) << " (tag " << r.FormatTag << ")\n"
            << "rate: " << r.SampleRate << '\n'
            << "channels: " << r.Channels << '\n'
            << "bits: " << r.BitsPerSample << '\n'
            << "samples: " << r.SampleCount << '\n'
            << "duration: " << duration << '\n'
            << "data offset: " << r.DataOffset << '\n'
            << "data size: " << r.DataSize << '\n';
  if (r.FormatTag == sw::kWaveFormatMSADPCM) {
    std::cout << "block align: " << r.BlockAlign << '\n'
              << "samples per block: " << r.SamplesPerBlock << '\n'
              << "coefficients: " << r.Coefficients.size() << '\n';
  }
  if (r.IsMPEG()) {
    // Frames without audio are counted as tag frames. Frames in the total that carry audio are the
    // rest.
    int tagFrames = static_cast<int>(std::count_if(r.Frames.begin(), r.Frames.end(), [](const sw::TMP3Frame& f) { return !f.HasAudio; }));
    std::cout << "layer: " << r.MPEGLayer << '\n'
              << "frames: " << r.FrameCount << '\n'
              << "tag frames: " << tagFrames << '\n'
              << "samples per frame: " << r.SamplesPerFrame << '\n'
              << "first frame size: " << r.FrameSize << '\n'
              << "bit rate: " << r.BitRate << (r.VariableBitRate ? " (variable)" : "") << '\n';
  }
  sw::TFlashSound sound;
  try {
    // Only ESoundError is caught here. It prints "refused" on standard output and the reason on
    // standard error. Other exceptions pass out of the command.
    sound.LoadFromFile(file);
  } catch (const sw::ESoundError& e) {
    std::cout << "definesound: refused\n";
    std::cerr << "slidewright sound-info: " << e.what() << '\n';
    return 1;
  }
  // The code size is applied after loading and before FillDefineSound, so the printed fields
  // reflect it.
  if (bits) sound.SetWaveCompressBit(*bits);
  sw::TSWFDefineSound tag;
  sound.FillDefineSound(tag);
  // A non-zero SoundSize prints as 16 bits and zero as 8. A non-zero SoundType prints as stereo.
  std::cout << "definesound format: " << sw::SoundFormatName(tag.SoundFormat) << " (" << int(tag.SoundFormat) << ")\n"
            << "definesound rate: " << sw::SoundRateHz(tag.SoundRate) << " (code " << int(tag.SoundRate) << ")\n"
            << "definesound size: " << (tag.SoundSize ? 16 : 8) << '\n'
            << "definesound type: " << (tag.SoundType ? "stereo" : "mono") << '\n'
            << "definesound samples: " << tag.SampleCount << '\n';
  if (tag.SoundFormat == sw::kSoundFormatMP3) std::cout << "definesound seek: " << tag.SeekSamples << '\n';
  if (tag.SoundFormat == sw::kSoundFormatADPCM) {
    // Values below 2 print as 4: a code size of 3 prints 3, while 0 or 1 prints 4.
    std::cout << "adpcm bits: " << (sound.WaveCompressBit() >= 2 ? sound.WaveCompressBit() : 4) << '\n';
  }
  return 0;
}

}  // namespace

SW_COMMAND("sound-info", "show what the sound reader finds in a WAV or MP3 file",
           "usage: slidewright sound-info FILE.wav|FILE.mp3 [--bits N]\n\n"
           "Prints what the reader found (format, rate, channels, bits, samples,\n"
           "duration, data offset and size; Microsoft ADPCM block layout; MPEG layer,\n"
           "frames and tag frames, samples per frame, bit rate) and the DefineSound\n"
           "fields the file would be written with: format, rate (PCM and ADPCM are\n"
           "resampled to it), sample size, channels, sample count (at that rate).\n"
           "--bits sets the ADPCM code size (0 writes PCM uncompressed; default 4).\n"
           "A file SWF sound cannot carry shows \"definesound: refused\" and the reason\n"
           "on standard error, with exit status 1.\n",
           RunSoundInfo);
