// TEMF2SWFConverter: the slide-show assembler. Turns a list of slides
// (BMP or JPEG pictures, EMF or WMF metafiles) and the generation options
// into one movie: every slide a sprite "slide_image_<n>" with its own span
// of frames labelled "slide_<n>", the timing, navigation and stage settings
// written as ActionScript and compiled into the movie, around them the
// preloader, the soundtrack and the navigation bar.
//
//   TEMF2SWFConverter converter;
//   converter.Options().SetSlideShowMode(ssmFixed);
//   converter.Generate({{"a.jpg", 5}, {"b.emf", 0}});
//   converter.Movie()->SaveToFile("show.swf");
//
// Generate runs the three steps a driver may also call itself: StartMovie,
// AddSlide once per slide (after CalcScaleFactors for a metafile slide),
// FinishMovie. Failures are exceptions carrying the message; the preloader's
// is an automation::EOleError with E_FAIL.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas/image_addon.h"
#include "platform/gdi/dib.h"
#include "presentation/options/emf2swf_options.h"

namespace sw {

class TFlashImage;
class TFlashMovie;
class TFlashPlaceObject;
class TFlashShape;
class TFlashSprite;
namespace gdi {
class EnhMetaFile;
}

// What the assembler reports while it works: a slide added (Slide of
// SlideCount), or the movie's own progress while it is made (Kind and
// Percent of the movie's OnProgress: 1 writing objects, 2 compressing,
// 3 a vector slide's records played onto the canvas, Slide being that
// slide; for 1 and 2 Slide is the number of slides done).
struct TConverterProgress {
  enum TStage { psSlide, psMovie };
  TStage Stage = psSlide;
  int32_t Slide = 0;
  int32_t SlideCount = 0;
  int Kind = 0;
  int Percent = 0;
};
using TConverterProgressEvent = std::function<void(const TConverterProgress&)>;

struct TSlideSource {
  std::string FileName;
  int32_t Delay = 0;  // seconds
};

class TEMF2SWFConverter {
 public:
  // A sprite's or the main timeline's frame count is 16-bit in the file.
  static constexpr int32_t kMaxFrames = 65535;
  // Depth of the navigation bar.
  static constexpr uint16_t kNavigationBarDepth = 64999;
  // Largest side of a raster slide picture (an image tag's sizes are
  // 16-bit) and its largest pixel count (the GDI layer's bitmap limit).
  static constexpr int64_t kMaxRasterSide = 65535;
  static constexpr int64_t kMaxRasterPixels = gdi::kMaxDibPixels;
  // The canvas's images of a vector slide become JPEG of this quality,
  // whatever the options' JPEGQuality says.
  static constexpr int kVectorJpegQuality = 75;

  TEMF2SWFConverter();
  ~TEMF2SWFConverter();
  TEMF2SWFConverter(const TEMF2SWFConverter&) = delete;
  TEMF2SWFConverter& operator=(const TEMF2SWFConverter&) = delete;

  TEMF2SWFOptions& Options() { return *options_; }
  // The movie being built; null before StartMovie.
  TFlashMovie* Movie() const { return movie_.get(); }
  // One decimal text per added slide: the part of a vector slide below
  // the movie's height, the picture height of a raster slide, "0" for an
  // image slide.
  std::vector<std::string>& ScrollHeights() { return scrollHeights_; }

  // 1-based number of the next slide.
  int32_t CurrentSlide = 1;
  // Number of slides the show has (the frame scripts name them all).
  int32_t SlideCount = 0;
  // Metafile scale factors (CalcScaleFactors).
  double ScaleX = 0;
  double ScaleY = 0;
  // The pending frame script; statements are only ever appended to it, so
  // slide n's frame script holds those of StartMovie and slides 1 to n.
  std::string ScriptText;
  // Slide n lies at depth BaseDepth + n.
  int32_t BaseDepth = 0;
  bool CalcScrollHeights = true;

  TConverterProgressEvent OnProgress;
  // How the canvas of each new movie finds the image add-on of vector
  // slides: by default the class registered as kImageAddonProgID
  // (image_addon_loader.h).
  std::function<std::unique_ptr<TImageAddon>()> ImageAddonLookup;

  // The scale factors for a metafile of the frame size the GDI layer
  // reports (FrameSize96). A frame without width or height fails naming
  // `fileName`.
  void CalcScaleFactors(const gdi::EnhMetaFile& metafile, const std::string& fileName);

  // A new movie with everything that precedes the slides. Empties
  // ScrollHeights and ScriptText, so that a second generation gives the
  // same movie as the first.
  void StartMovie();
  // Adds slide CurrentSlide, shown for `delay` seconds (by the options'
  // slide-show mode).
  void AddSlide(const std::string& fileName, int32_t delay);
  // The scroll-height script first in the movie, then MakeStream.
  void FinishMovie();

  // The whole generation: SlideCount, StartMovie, each slide (with its
  // scale factors when it is a metafile), FinishMovie.
  void Generate(const std::vector<TSlideSource>& slides);

  // True for ".EMF" and ".WMF" in any letter case.
  static bool IsMetafileName(const std::string& fileName);
  // The slide's metafile (EMF, or WMF converted); a file that cannot be
  // read fails with "Cannot read the metafile ..." and the reason.
  static gdi::EnhMetaFile LoadSlideMetafile(const std::string& fileName);

 private:
  void AddPreloader();
  void AddStageScript();
  void AddSoundtrack();
  void AddNavigationBar();
  // A metafile played onto the movie's canvas into the slide rectangle;
  // its sprite placed as slide n. Returns that placement.
  TFlashPlaceObject& AddVectorSlide(const std::string& fileName, int32_t n);
  // The two kinds of slide picture: a metafile drawn into a white bitmap
  // and kept as a JPEG, or an image file as it is. Each leaves the picture,
  // its sprite and the rectangle it fills for PlaceSlide.
  void AddRasterSlide(const std::string& fileName, int32_t n);
  void AddImageSlide(const std::string& fileName);
  // The picture fills the rectangle, which the sprite shows; the sprite is
  // placed as slide n. Returns that placement.
  TFlashPlaceObject& PlaceSlide(int32_t n);
  int32_t SlideFrames(int32_t delay) const;
  void Report(const TConverterProgress& progress) const;

  std::unique_ptr<TEMF2SWFOptions> options_;
  std::unique_ptr<TFlashMovie> movie_;
  std::vector<std::string> scrollHeights_;
  // The slide being added.
  TFlashImage* pendingImage_ = nullptr;
  TFlashSprite* pendingSprite_ = nullptr;
  TFlashShape* pendingShape_ = nullptr;
};

}  // namespace sw
