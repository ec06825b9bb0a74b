// `convert`: a slide show of pictures and metafiles, or of a deck, with every
// generation option as a flag, and the web page that plays it. Everything
// the command can check is checked before any work, every problem reported;
// the movie and the page are then made by the library and put in place
// atomically. A deck goes through the library's Presentation object and its
// PowerPoint add-on, which export the slides through "PowerPoint.Application".
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "command.h"
#include "convert/convert_args.h"
#include "convert/deck_conversion.h"
#include "convert/delay_list.h"
#include "convert/option_files.h"
#include "convert/options_json.h"
#include "convert/output_files.h"
#include "convert/png_loader.h"
#include "convert/progress_line.h"
#include "convert/slide_files.h"
#include "movie/flash_movie.h"
#include "platform/automation/variant.h"
#include "platform/registry/registry.h"
#include "presentation/library_server.h"
#include "presentation/presentation_object.h"
#include "presentation/assembler/slide_show_generation.h"
#include "swf/stream.h"
#include "swf/swf_stream.h"
#include "wizard/webpage/data_folder.h"
#include "wizard/webpage/html_page.h"
#include "wizard/webpage/user_prompts.h"

namespace {

namespace fs = std::filesystem;
using swtool::Printable;
using swtool::TInputProblem;
using swtool::TProgressLine;
using swtool::TSlideFile;

constexpr const char* kName = "slidewright convert";

// The page unit's questions, answered as a command line must: an existing
// page is replaced as the movie is (--no-clobber was checked before), and
// an error message ends the conversion.
class TCommandLinePrompts : public sw::wizard::TUserPrompts {
 public:
  void ShowMessage(const std::string& text, const std::string&, sw::wizard::TMessageIcon icon) override {
    if (icon == sw::wizard::TMessageIcon::Error) throw std::runtime_error(text);
    std::fprintf(stderr, "%s: %s\n", kName, text.c_str());
  }
  bool AskYesNo(const std::string&, const std::string&) override { return true; }
};

int32_t SlideFrames(const sw::TEMF2SWFOptions& o, int32_t delay) {
  int64_t seconds = 0;
  if (o.SlideShowMode() == sw::ssmNormal && delay >= 1) seconds = delay;
  if (o.SlideShowMode() == sw::ssmFixed && o.AutomaticFixedTime() >= 1) seconds = o.AutomaticFixedTime();
  return seconds == 0 ? 1 : static_cast<int32_t>(seconds * 8);
}

std::string SizeText(uintmax_t bytes) {
  char text[32];
  if (bytes < 1024) std::snprintf(text, sizeof text, "%ju bytes", bytes);
  else if (bytes < 1024 * 1024) std::snprintf(text, sizeof text, "%.1f KB", bytes / 1024.0);
  else std::snprintf(text, sizeof text, "%.1f MB", bytes / (1024.0 * 1024.0));
  return text;
}

// A path as one word for a POSIX shell.
std::string ShellWord(const std::string& text) {
  if (!text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_./+,:@") ==
                           std::string::npos)
    return text;
  std::string word = "'";
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// The problems with the flags first, then those of the files.
void Report(const std::vector<std::string>& flagProblems, const std::vector<TInputProblem>& problems) {
  for (const std::string& p : flagProblems) std::fprintf(stderr, "%s: %s\n", kName, Printable(p).c_str());
  for (const TInputProblem& p : problems)
    std::fprintf(stderr, "%s: %s: %s\n", kName, Printable(p.path).c_str(), Printable(p.reason).c_str());
}

// The slides with their delays, from --list or the inputs; problems of the
// inputs and the delay flags are added.
std::vector<TSlideFile> CollectSlides(const swtool::TConvertArgs& args, std::vector<TInputProblem>& problems) {
  int32_t delay = 0;
  if (args.delay && !swtool::ParseSeconds(*args.delay, delay)) {
    problems.push_back({"--delay", "\"" + *args.delay + "\" is not a whole number of seconds from 0 to " +
                                       std::to_string(swtool::kMaxSlideSeconds)});
  }
  std::vector<TSlideFile> slides;
  if (args.listFile) {
    if (!args.inputs.empty()) problems.push_back({"--list", "give the slides either in the list or as inputs"});
    try {
      for (const swtool::TListedSlide& listed : swtool::ReadSlideList(*args.listFile))
        slides.push_back({listed.path, swtool::TFileKind::Unknown, 0, 0, listed.hasDelay ? listed.delay : delay});
    } catch (const std::exception& e) {
      problems.push_back({"--list", e.what()});
    }
    if (slides.empty() && problems.empty()) problems.push_back({*args.listFile, "the list names no slides"});
    return slides;
  }
  if (args.inputs.empty()) {
    problems.push_back({"INPUT", "no slides given (files or folders, or --list FILE)"});
    return slides;
  }
  for (const std::string& path : swtool::ExpandInputs(args.inputs, problems))
    slides.push_back({path, swtool::TFileKind::Unknown, 0, 0, delay});
  if (args.delays) {
    try {
      const std::vector<int32_t> delays = swtool::ParseDelayList(*args.delays);
      if (delays.size() != slides.size()) {
        problems.push_back({"--delays", std::to_string(delays.size()) + " delays for " + std::to_string(slides.size()) +
                                            " slides; give one per slide"});
      } else {
        for (size_t i = 0; i < slides.size(); ++i) slides[i].delay = delays[i];
      }
    } catch (const std::exception& e) {
      problems.push_back({"--delays", e.what()});
    }
  }
  return slides;
}

void PrintPlan(const std::vector<TSlideFile>& slides, const sw::TEMF2SWFOptions& options, const std::string& output,
               const std::string& page) {
  int64_t frames = 0;
  for (size_t i = 0; i < slides.size(); ++i) {
    const TSlideFile& s = slides[i];
    const int32_t n = SlideFrames(options, s.delay);
    frames += n;
    std::printf("slide %zu: %s  %s  %d x %d  delay %d s  %d frame%s\n", i + 1, s.path.c_str(),
                swtool::FileKindName(s.kind), s.width, s.height, s.delay, n, n == 1 ? "" : "s");
  }
  std::printf("movie: %s  %d x %d  %zu slide%s  %lld frames at 8 per second%s\n", output.c_str(), options.SlideWidth(),
              options.SlideHeight(), slides.size(), slides.size() == 1 ? "" : "s", static_cast<long long>(frames),
              options.AddPreloader() ? " and the preloader's" : "");
  if (!page.empty()) std::printf("page: %s\n", page.c_str());
}

// The options: the defaults, or the registry's values with --registry-key
// (the library itself never reads the registry here). Returns an exit
// status when the key cannot be used, 0 otherwise.
int LoadStoredOptions(const swtool::TConvertArgs& args, sw::TEMF2SWFOptions& options) {
  options.SetUseRegistry(false);
  if (!args.registryKey) return 0;
  options.SetRegistryKey(*args.registryKey);
  try {
    // Reading a key creates it when missing; a mistyped key is an error
    // here, not a new empty key.
    sw::registry::TRegistry registry;
    const std::string key = options.RegistryKey().empty() ? std::string(sw::kDefaultRegistryKey) : options.RegistryKey();
    if (!registry.KeyExists(key)) {
      std::fprintf(stderr, "%s: --registry-key %s: no options are stored under that key\n", kName,
                   Printable(key).c_str());
      return 2;
    }
    options.LoadFromRegistry(registry);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: --registry-key %s: %s\n", kName, Printable(*args.registryKey).c_str(), e.what());
    return 1;
  }
  return 0;
}

// The files the options name (soundtrack, preloader picture, bar template),
// which the output must not replace.
void AddOptionFiles(const sw::TEMF2SWFOptions& options, std::vector<std::string>& inputs) {
  if (options.AddSoundtrack()) inputs.push_back(options.AudioFile());
  if (options.AddPreloader()) inputs.push_back(options.PreloaderImageFile());
  if (options.AddButtons() && !options.SWFButtonFile().starts_with("RES://")) inputs.push_back(options.SWFButtonFile());
  std::erase(inputs, std::string());
}

// Everything the command can check before any work: the slides, the files
// the options name, the output and the movie's length.
void CheckFiles(const swtool::TConvertArgs& args, const sw::TEMF2SWFOptions& options, const std::string& page,
                std::vector<TSlideFile>& slides, std::vector<TInputProblem>& problems) {
  for (TSlideFile& slide : slides) {
    std::string reason;
    if (!swtool::InspectSlideFile(slide, reason)) problems.push_back({slide.path, reason});
  }
  swtool::CheckOptionFiles(options, problems);
  std::vector<std::string> inputs;
  for (const TSlideFile& slide : slides) inputs.push_back(slide.path);
  AddOptionFiles(options, inputs);
  swtool::CheckOutput(args.output, page, args.noClobber, inputs, problems);
  int64_t frames = 0;
  for (const TSlideFile& slide : slides) frames += SlideFrames(options, slide.delay);
  if (frames > sw::TEMF2SWFConverter::kMaxFrames) {
    problems.push_back({"delays", "the slides take " + std::to_string(frames) +
                                      " frames (8 a second), more than the 65535 a movie can count; shorten them"});
  }
}

// The movie made, its page written beside it, and the movie renamed into
// place, with Ctrl-C held back meanwhile: the old files or the new ones.
void WriteFiles(const std::function<void(const std::string& path)>& saveMovie, const sw::TEMF2SWFOptions& options,
                const std::string& output, const std::string& page, TProgressLine& progress) {
  swtool::TSignalHold hold;
  swtool::TPendingFile pending(output);
  saveMovie(pending.TempPath());
  if (!page.empty()) {
    progress.Phase("writing the page", 100);
    TCommandLinePrompts prompts;
    sw::wizard::WriteHTMLPage(output, options.SlideWidth(), options.SlideHeight(), prompts,
                              sw::wizard::ProgramDataFolder());
  }
  pending.Commit();
}

// Generates the show and writes its files; false (the error printed) when
// the library or a file failed.
bool Convert(sw::TEMF2SWFConverter& converter, const std::vector<TSlideFile>& slides, const std::string& output,
             const std::string& page, TProgressLine& progress) {
  const int count = static_cast<int>(slides.size());
  converter.OnProgress = [&](const sw::TConverterProgress& p) {
    if (p.Stage == sw::TConverterProgress::psSlide) {
      if (p.Slide < count) progress.Slide(p.Slide + 1, count, slides[static_cast<size_t>(p.Slide)].path);
    } else if (p.Kind == sw::kProgressCanvas) {
      // The records of a vector slide being played (Slide is 1-based here).
      if (p.Slide >= 1 && p.Slide <= count)
        progress.SlideDrawing(p.Slide, count, slides[static_cast<size_t>(p.Slide - 1)].path, p.Percent);
    } else if (p.Kind == 1) {
      progress.Phase("writing the movie", p.Percent);
    } else if (p.Kind == 2) {
      progress.Phase("compressing", p.Percent);
    }
  };
  std::vector<sw::TSlideEntry> entries;
  for (const TSlideFile& slide : slides) entries.push_back({slide.path, std::to_string(slide.delay)});
  try {
    {
      swtool::TPngLoaderScope pngLoader;
      if (count > 0) progress.Slide(1, count, slides[0].path);
      sw::GenerateSlideShow(converter, entries);
    }
    sw::TFlashMovie& movie = *converter.Movie();
    const auto& messages = movie.CompileMessages().Bytes();
    if (!messages.empty()) {
      progress.Clear();
      std::fprintf(stderr, "%s: warning: script compile messages:\n%s\n", kName,
                   std::string(messages.begin(), messages.end()).c_str());
    }
    WriteFiles(
        [&](const std::string& path) {
          sw::TFileStream file(path, sw::TFileMode::Create);
          movie.SaveToStream(file);
          file.Close();
        },
        converter.Options(), output, page, progress);
  } catch (const std::exception& e) {
    progress.Clear();
    std::fprintf(stderr, "%s: %s\n", kName, Printable(e.what()).c_str());
    return false;
  }
  return true;
}

// What can be checked of a deck conversion before the office is started:
// one deck alone, no delay flags (the deck's advance times are the delays),
// the deck a file, the files the options name, the output.
void CheckDeck(const swtool::TConvertArgs& args, const sw::TEMF2SWFOptions& options, const std::string& page,
               std::vector<TInputProblem>& problems) {
  const std::string& deck = args.inputs.front();
  if (args.inputs.size() > 1)
    problems.push_back({"INPUT", "a deck (.ppt, .pptx, .odp) is converted on its own: give it as the only input"});
  for (const auto& [flag, given] : {std::pair<const char*, bool>{"--delay", args.delay.has_value()},
                                    {"--delays", args.delays.has_value()},
                                    {"--list", args.listFile.has_value()}})
    if (given) problems.push_back({flag, "a deck's slides keep the deck's own advance times; leave it out"});
  std::error_code ec;
  const fs::file_status status = fs::status(deck, ec);
  if (!fs::exists(status)) problems.push_back({deck, "no such file or folder"});
  else if (fs::is_directory(status)) problems.push_back({deck, "is a folder, not a deck"});
  swtool::CheckOptionFiles(options, problems);
  std::vector<std::string> inputs = {deck};
  AddOptionFiles(options, inputs);
  swtool::CheckOutput(args.output, page, args.noClobber, inputs, problems);
}

// The deck's show: the add-on exports the slides into a Presentation with
// these options, which makes the movie; false (the error printed) when the
// office, the add-on or the library failed. `slides` receives the count.
bool ConvertDeckFile(const sw::TEMF2SWFOptions& options, const std::string& deck, const std::string& output,
                     const std::string& page, TProgressLine& progress, size_t& slides) {
  using sw::automation::TLateBound;
  using sw::automation::Variant;
  auto presentation = sw::automation::TAutoObject::Create<sw::presentation::TPresentationAutoObject>(
      sw::presentation::SlidewrightServer());
  presentation->Options().Assign(options);
  const std::string name = fs::path(deck).filename().string();
  int count = 0;
  presentation->Converter().OnProgress = [&](const sw::TConverterProgress& p) {
    swtool::ThrowIfInterrupted();
    if (p.Stage == sw::TConverterProgress::psSlide) {
      if (p.Slide < count) progress.Slide(p.Slide + 1, count, name + ", drawing");
    } else if (p.Kind == 1) {
      progress.Phase("writing the movie", p.Percent);
    } else if (p.Kind == 2) {
      progress.Phase("compressing", p.Percent);
    }
  };
  swtool::TDeckSteps steps;
  steps.counted = [&](int n) { count = n; };
  steps.exporting = [&](int k, int n) {
    swtool::ThrowIfInterrupted();
    progress.Slide(k, n, name + ", exporting");
  };
  steps.save = [&](const TLateBound& show) {
    // Generated first, so that only the writing holds Ctrl-C back.
    show.Call("GenerateFlashPresentation");
    const auto& messages = presentation->Converter().Movie()->CompileMessages().Bytes();
    if (!messages.empty()) {
      progress.Clear();
      std::fprintf(stderr, "%s: warning: script compile messages:\n%s\n", kName,
                   std::string(messages.begin(), messages.end()).c_str());
    }
    WriteFiles([&](const std::string& path) { show.Call("SaveToFile", {Variant::FromUtf8(path)}); },
               presentation->Options(), output, page, progress);
  };
  try {
    swtool::ConvertDeck(*presentation, deck, steps);
  } catch (const std::exception& e) {
    // By now the add-on is gone and its exported slides with it.
    if (swtool::Interrupted()) swtool::EndByInterrupt();
    progress.Clear();
    std::fprintf(stderr, "%s: %s\n", kName, Printable(e.what()).c_str());
    return false;
  }
  // A signal held back while the files were put in place acts now.
  if (swtool::Interrupted()) swtool::EndByInterrupt();
  slides = static_cast<size_t>(count);
  return true;
}

// The closing lines: what was written, and how to play it.
void ReportWritten(const swtool::TConvertArgs& args, const std::string& page, size_t count,
                   std::chrono::steady_clock::time_point started, TProgressLine& progress) {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::error_code ec;
  char timeText[32];
  std::snprintf(timeText, sizeof timeText, "%.1f s", seconds);
  progress.Line("wrote " + Printable(args.output) + " (" + SizeText(fs::file_size(args.output, ec)) + ", " +
                std::to_string(count) + (count == 1 ? " slide" : " slides") + ") in " + timeText);
  if (!page.empty()) {
    const std::string folder = fs::path(args.output).parent_path().string();
    progress.Line("wrote " + Printable(page) + "; to play it, run: slidewright serve " +
                  Printable(ShellWord(folder.empty() ? "." : folder)));
  }
}

int RunConvert(const swtool::Args& rawArgs) {
  CLI::App app;
  swtool::TConvertArgs args;
  swtool::DefineConvertArgs(app, args);
  try {
    std::vector<std::string> reversed(rawArgs.rbegin(), rawArgs.rend());
    app.parse(swtool::SeparateLoopCount(reversed));
  } catch (const CLI::CallForHelp&) {
    std::fputs(swtool::ConvertHelp().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "%s: %s (see slidewright convert --help)\n", kName, e.what());
    return 2;
  }

  sw::TEMF2SWFConverter converter;
  sw::TEMF2SWFOptions& options = converter.Options();
  if (const int status = LoadStoredOptions(args, options)) return status;
  std::vector<std::string> flagProblems;
  swtool::ApplyConvertArgs(args, options, flagProblems);
  if (args.printOptions) {
    if (!flagProblems.empty()) {
      Report(flagProblems, {});
      return 2;
    }
    std::fputs(swtool::OptionsJson(options).c_str(), stdout);
    return 0;
  }

  std::vector<TInputProblem> problems;
  const std::string page = args.noHtml || args.output.empty() ? std::string() : sw::wizard::HTMLPagePath(args.output);
  if (!args.inputs.empty() && std::any_of(args.inputs.begin(), args.inputs.end(), swtool::IsDeckPath)) {
    CheckDeck(args, options, page, problems);
    if (!flagProblems.empty() || !problems.empty()) {
      Report(flagProblems, problems);
      return 2;
    }
    if (args.dryRun) {
      std::printf("deck: %s  its slides and advance times come through PowerPoint.Application\n",
                  args.inputs.front().c_str());
      std::printf("movie: %s  %d x %d\n", args.output.c_str(), options.SlideWidth(), options.SlideHeight());
      if (!page.empty()) std::printf("page: %s\n", page.c_str());
      return 0;
    }
    const auto started = std::chrono::steady_clock::now();
    TProgressLine progress(stderr, TProgressLine::ModeFor(stderr, args.quiet, args.verbose));
    // The add-on must delete its exported slides before the process ends.
    swtool::InstallDeferredInterruptHandlers(progress.Mode() == TProgressLine::TMode::Terminal);
    size_t count = 0;
    if (!ConvertDeckFile(options, args.inputs.front(), args.output, page, progress, count)) return 1;
    ReportWritten(args, page, count, started, progress);
    return 0;
  }
  std::vector<TSlideFile> slides = CollectSlides(args, problems);
  CheckFiles(args, options, page, slides, problems);
  if (!flagProblems.empty() || !problems.empty()) {
    Report(flagProblems, problems);
    return 2;
  }
  if (args.dryRun) {
    PrintPlan(slides, options, args.output, page);
    return 0;
  }

  // Until the files are put in place nothing is written, so Ctrl-C or
  // SIGTERM may simply end the process.
  const auto started = std::chrono::steady_clock::now();
  TProgressLine progress(stderr, TProgressLine::ModeFor(stderr, args.quiet, args.verbose));
  swtool::InstallInterruptHandlers(progress.Mode() == TProgressLine::TMode::Terminal);
  if (!Convert(converter, slides, args.output, page, progress)) return 1;
  ReportWritten(args, page, slides.size(), started, progress);
  return 0;
}

}  // namespace

static const std::string kConvertHelp = swtool::ConvertHelp();

SW_COMMAND("convert", "make a slide show (SWF) and its web page from pictures, metafiles or a deck", kConvertHelp.c_str(),
           RunConvert);
