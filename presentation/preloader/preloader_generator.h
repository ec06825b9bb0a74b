// TPreloaderGenerator: adds a loading screen in front of a slide show. The
// movie's first frame shows an optional picture, a bar that grows with the
// bytes loaded and a text with the percentage; the frame stops, and a clip
// action of the screen's sprite plays on to frame 2 once everything is
// loaded. Frame 2 removes the screen.
//
//   TPreloaderGenerator preloader;
//   preloader.SetMovie(&movie);
//   preloader.SetText(u"Loading (%d% completed)...");
//   if (!preloader.Generate()) throw ...;
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sw {

class TFlashMovie;

class TPreloaderGenerator {
 public:
  static constexpr std::u16string_view kDefaultText = u"Loading (%d%)...";

  // Create: the defaults of InitProperties.
  TPreloaderGenerator();

  // No movie, black to white at full opacity, no picture, the default text,
  // not suppressed.
  void InitProperties();

  // The movie the screen is added to (not owned).
  TFlashMovie* Movie() const { return movie_; }
  void SetMovie(TFlashMovie* movie) { movie_ = movie; }
  // Platform colours (0x00BBGGRR or a system colour 0x800000nn). The bar's
  // gradient runs from EndColor to StartColor.
  uint32_t StartColor() const { return startColor_; }
  void SetStartColor(uint32_t color) { startColor_ = color; }
  uint32_t EndColor() const { return endColor_; }
  void SetEndColor(uint32_t color) { endColor_ = color; }
  // StartAlpha also sets how opaque the bar's background and the text are.
  uint8_t StartAlpha() const { return startAlpha_; }
  void SetStartAlpha(uint8_t alpha) { startAlpha_ = alpha; }
  uint8_t EndAlpha() const { return endAlpha_; }
  void SetEndAlpha(uint8_t alpha) { endAlpha_ = alpha; }
  // Position of the picture in the movie's image list; below 0: none.
  int32_t ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int32_t index) { imageIndex_ = index; }
  // The progress text; the first "%d" (either case) marks where the
  // percentage goes. Leading and trailing blanks and control characters are
  // dropped. The 8-bit form is in the system code page.
  const std::u16string& Text() const { return text_; }
  void SetText(std::u16string_view text);
  void SetText(std::string_view text);
  // When set, Generate builds nothing and reports failure.
  bool Suppressed() const { return suppressed_; }
  void SetSuppressed(bool suppressed) { suppressed_ = suppressed; }

  // Adds the screen to the movie: true when it was built. False without a
  // movie, when suppressed, and when any step failed (what was added so far
  // stays in the movie); nothing is thrown.
  bool Generate();

 private:
  bool Build();

  TFlashMovie* movie_ = nullptr;
  uint32_t startColor_ = 0;
  uint32_t endColor_ = 0xFFFFFF;
  uint8_t startAlpha_ = 255;
  uint8_t endAlpha_ = 255;
  int32_t imageIndex_ = -1;
  std::u16string text_;
  bool suppressed_ = false;
};

}  // namespace sw
