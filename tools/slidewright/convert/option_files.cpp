/*
 * Checks the files that the options record points at before anything is written: the navigation
 * bar template, the soundtrack and the preloader picture. Each check appends a problem that names
 * the file and gives a reason, and exceptions from readers are caught and turned into problems.
 * This way every problem can be reported together. Only features switched on in the record are
 * checked, and the kind of each file comes from sniffing its content.
 */
#include "option_files.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "movie/sound.h"
#include "movie/wave_reader.h"
#include "presentation/resources/library_resources.h"
#include "presentation/resources/navigation_template.h"
#include "swf/stream_reader.h"

namespace swtool {

namespace fs = std::filesystem;

namespace {

// Compares the prefix without regard to letter case, so a lowercase prefix also counts as a
// built-in resource name.
bool HasResourcePrefix(const std::string& name) {
  const std::string prefix = sw::kResourcePrefix;
  if (name.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), name.begin(),
                    [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b)); });
}

// A regular file, or the reason it is not one.
bool Exists(const std::string& path, std::string& reason) {
  // The error_code overloads keep a missing or unreadable path from throwing; such a path reads as
  // "no such file".
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) return true;
  reason = fs::exists(path, ec) ? "not a regular file" : "no such file";
  return false;
}

void CheckNavigationBar(const std::string& name, std::vector<TInputProblem>& problems) {
  if (name.empty()) return;
  if (HasResourcePrefix(name)) {
    // The lookup uses the name with the prefix removed.
    if (!sw::FindLibraryResource(name.substr(std::string(sw::kResourcePrefix).size())))
      problems.push_back({name, std::string("no built-in navigation bar of that name (") +
                                    sw::kBuiltInNavigationTemplate + " is one)"});
    return;
  }
  std::string reason;
  if (!Exists(name, reason)) {
    problems.push_back({name, "navigation bar template: " + reason});
    return;
  }
  const TFileKind kind = SniffFile(name);
  if (kind != TFileKind::Swf) {
    problems.push_back({name, std::string("navigation bar template: a ") + FileKindName(kind) +
                                  ", not an SWF movie"});
    return;
  }
  try {
    // A bad signature and a thrown exception both become problems.
    sw::TSWFStreamReader reader(name);
    if (!reader.SignatureValid()) problems.push_back({name, "navigation bar template: the SWF header does not read"});
  } catch (const std::exception& e) {
    problems.push_back({name, std::string("navigation bar template: ") + e.what()});
  }
}

void CheckSoundtrack(const std::string& name, std::vector<TInputProblem>& problems) {
  std::string reason;
  if (!Exists(name, reason)) {
    problems.push_back({name, "soundtrack: " + reason});
    return;
  }
  const TFileKind kind = SniffFile(name);
  if (kind != TFileKind::Wav && kind != TFileKind::Mp3) {
    problems.push_back({name, std::string("soundtrack: a ") + FileKindName(kind) + ", not a WAV or MP3 file"});
    return;
  }
  const std::string ext = LowerExtension(name);
  // The name must match the content: MP3 data in "music.wav" is refused with a hint to rename it.
  const std::string wanted = kind == TFileKind::Wav ? ".wav" : ".mp3";
  if (ext != wanted) {
    problems.push_back({name, std::string("soundtrack: the content is a ") + FileKindName(kind) +
                                  " but the name ends in \"" + ext + "\"; rename it to end in " + wanted});
    return;
  }
  try {
    sw::TWaveReader reader(name);
    // An MPEG file needs both frames and samples; a wave file needs samples.
    const bool audio = reader.IsMPEG() ? reader.FrameCount > 0 && reader.SampleCount > 0 : reader.SampleCount > 0;
    if (!audio) {
      problems.push_back({name, "soundtrack: the file holds no audio"});
      return;
    }
    sw::TFlashSound sound;
    // Loading the whole sound lets its decoding errors be reported here as problems.
    sound.LoadFromFile(name);
  } catch (const std::exception& e) {
    problems.push_back({name, std::string("soundtrack: ") + e.what()});
  }
}

void CheckPreloaderImage(const std::string& name, std::vector<TInputProblem>& problems) {
  TSlideFile picture;
  picture.path = name;
  std::string reason;
  // Uses the same inspection as a slide file, then accepts only BMP and JPEG.
  if (!InspectSlideFile(picture, reason)) {
    problems.push_back({name, "preloader image: " + reason});
  } else if (picture.kind != TFileKind::Bmp && picture.kind != TFileKind::Jpeg) {
    problems.push_back({name, std::string("preloader image: a ") + FileKindName(picture.kind) +
                                  "; the preloader shows BMP or JPEG pictures"});
  }
}

}  // namespace

void CheckOptionFiles(const sw::TEMF2SWFOptions& options, std::vector<TInputProblem>& problems) {
  if (options.AddButtons()) CheckNavigationBar(options.SWFButtonFile(), problems);
  // An empty audio file name is not checked here, while an empty template name is skipped inside
  // CheckNavigationBar.
  if (options.AddSoundtrack() && !options.AudioFile().empty()) CheckSoundtrack(options.AudioFile(), problems);
  if (options.AddPreloader() && !options.PreloaderImageFile().empty())
    CheckPreloaderImage(options.PreloaderImageFile(), problems);
}

}  // namespace swtool
