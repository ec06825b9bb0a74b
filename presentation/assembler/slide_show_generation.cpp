#include "presentation/assembler/slide_show_generation.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "movie/flash_movie.h"
#include "platform/gdi/emf.h"
#include "swf/stream.h"

namespace sw {

namespace {

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int32_t SlideDelayFromText(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  if (begin < end && text[begin] == '+') ++begin;
  int32_t value = 0;
  const char* first = text.data() + begin;
  const char* last = text.data() + end;
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last || first == last) return 0;
  return value;
}

void GenerateSlideShow(TEMF2SWFConverter& converter, const std::vector<TSlideEntry>& slides,
                       TMemoryStream* memoryImage) {
  TEMF2SWFOptions& options = converter.Options();
  if (options.UseRegistry()) options.LoadFromRegistry();

  // Without fitting by height, every metafile is read once up front, so an
  // unreadable one fails before any movie exists. A missing file is left
  // to AddSlide, which names it.
  if (!options.FitSlidesByHeight()) {
    for (const TSlideEntry& slide : slides) {
      if (TEMF2SWFConverter::IsMetafileName(slide.FileName) && FileExists(slide.FileName))
        TEMF2SWFConverter::LoadSlideMetafile(slide.FileName);
    }
  }

  converter.SlideCount = static_cast<int32_t>(std::min<size_t>(slides.size(), INT32_MAX));
  converter.StartMovie();
  for (const TSlideEntry& slide : slides) {
    if (TEMF2SWFConverter::IsMetafileName(slide.FileName) && FileExists(slide.FileName))
      converter.CalcScaleFactors(TEMF2SWFConverter::LoadSlideMetafile(slide.FileName), slide.FileName);
    converter.AddSlide(slide.FileName, SlideDelayFromText(slide.Delay));
  }
  converter.FinishMovie();

  if (memoryImage) {
    TFlashMovie& movie = *converter.Movie();
    memoryImage->Clear();
    movie.SaveToStream(*memoryImage);
    // The objects are no longer needed once the body is made; the body and
    // the header settings stay, so the movie can still be saved.
    const uint16_t frames = movie.FrameCount();
    movie.Clear();
    movie.SetFrameCount(frames);
  }
}

}  // namespace sw
