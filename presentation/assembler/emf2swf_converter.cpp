#include "presentation/assembler/emf2swf_converter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <filesystem>
#include <system_error>

#include "canvas/flash_canvas.h"
#include "flash_action_script.h"
#include "movie/external_movie.h"
#include "movie/flash_movie.h"
#include "movie/image.h"
#include "movie/place_object.h"
#include "movie/shape.h"
#include "movie/sound.h"
#include "movie/sprite.h"
#include "platform/automation/hresult.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/emf.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/wmf.h"
#include "presentation/assembler/image_addon_loader.h"
#include "presentation/preloader/preloader_generator.h"
#include "presentation/resources/navigation_template.h"
#include "swf/primitives.h"

namespace sw {

namespace {

constexpr const char* kDragHandlers =
    "onClipEvent(press){startDrag(this);} onClipEvent(release,releaseOutside){stopDrag();}";

// The fade-in of the soundtrack: silent at first, the volume up by 3 every
// 100 ms until it reaches 100.
constexpr const char* kFadeInScript =
    "var sound:Sound = new Sound();sound.attachSound(\"bgSound\");sound.setVolume(0);"
    "sound.start(0, 999);i = 0;step = 3;function SetVolume() {i += step;\t"
    "sound.setVolume(i);if (i>=100) {clearInterval(vol);}}vol = setInterval(SetVolume, 100);";

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Round to nearest, ties to even (the default rounding mode).
int32_t RoundEven(double value) {
  return static_cast<int32_t>(std::clamp(std::nearbyint(value), -2147483648.0, 2147483647.0));
}

int64_t TruncClamped(double value) {
  if (!(value == value)) return 0;  // NaN
  return static_cast<int64_t>(std::clamp(std::trunc(value), -9.0e15, 9.0e15));
}

}  // namespace

gdi::EnhMetaFile TEMF2SWFConverter::LoadSlideMetafile(const std::string& fileName) {
  try {
    return gdi::LoadMetaFile(fileName);
  } catch (const std::exception& e) {
    throw ESWFError("Cannot read the metafile " + Quoted(fileName) + ": " + e.what());
  }
}

TEMF2SWFConverter::TEMF2SWFConverter() : options_(std::make_unique<TEMF2SWFOptions>()) {
  options_->SetAddSoundtrack(false);
  ImageAddonLookup = LookUpImageAddon;
}

TEMF2SWFConverter::~TEMF2SWFConverter() = default;

bool TEMF2SWFConverter::IsMetafileName(const std::string& fileName) {
  std::string ext = Upper(std::filesystem::path(fileName).extension().string());
  return ext == ".EMF" || ext == ".WMF";
}

void TEMF2SWFConverter::Report(const TConverterProgress& progress) const {
  if (OnProgress) OnProgress(progress);
}

void TEMF2SWFConverter::CalcScaleFactors(const gdi::EnhMetaFile& metafile, const std::string& fileName) {
  const gdi::Size frame = metafile.FrameSize96();
  if (frame.cx <= 0 || frame.cy <= 0) {
    throw ESWFError("Cannot read the metafile " + Quoted(fileName) + ": its frame is " + std::to_string(frame.cx) +
                    " x " + std::to_string(frame.cy) + " pixels, without area");
  }
  const TEMF2SWFOptions& o = *options_;
  ScaleX = static_cast<double>(o.SlideWidth() - o.LeftMargin() - o.RightMargin()) / frame.cx;
  ScaleY = o.FitSlidesByHeight()
               ? static_cast<double>(o.SlideHeight() - o.TopMargin() - o.BottomMargin()) / frame.cy
               : ScaleX;
}

// --- StartMovie

void TEMF2SWFConverter::StartMovie() {
  const TEMF2SWFOptions& o = *options_;
  CurrentSlide = 1;
  scrollHeights_.clear();
  ScriptText.clear();
  movie_.reset();
  movie_ = std::make_unique<TFlashMovie>(0, 0, o.SlideWidth(), o.SlideHeight(), 8, true);
  movie_->SetVersion(8);
  movie_->SetCompressed(true);
  movie_->OnProgress = [this](TBasedSWFStream&, int percent, int kind) {
    TConverterProgress p;
    p.Stage = TConverterProgress::psMovie;
    // While a metafile is played the slide being drawn; otherwise the
    // slides done.
    p.Slide = kind == kProgressCanvas ? CurrentSlide : CurrentSlide - 1;
    p.SlideCount = SlideCount;
    p.Kind = kind;
    p.Percent = percent;
    Report(p);
  };
  if (o.SetBackgrColor()) movie_->BackgroundColor().SetRGB(SWFColorFromColor(o.BackgroundColor()));
  TFlashCanvas& canvas = movie_->Canvas();
  canvas.RasterOptions = o.EMF2SWF_HighestQuality() ? roRasterAnalysis | roRasterAtTarget : 0;
  canvas.EmbedFonts = true;
  canvas.ImageAddonLookup = ImageAddonLookup;
  if (o.AddPreloader()) AddPreloader();
  AddStageScript();
  if (o.AddSoundtrack() && FileExists(o.AudioFile())) AddSoundtrack();
  if (o.AddButtons()) AddNavigationBar();
  ScriptText += "_root.MaxSlides=" + std::to_string(SlideCount) + ";";
  ScriptText += "_root.PageHeight = " + std::to_string(static_cast<int64_t>(o.SlideHeight()) - 15) + ";";
  BaseDepth = static_cast<int32_t>(movie_->Objects().size());
}

void TEMF2SWFConverter::AddPreloader() {
  const TEMF2SWFOptions& o = *options_;
  int32_t imageIndex = -1;
  if (FileExists(o.PreloaderImageFile())) {
    movie_->AddImage(o.PreloaderImageFile());
    imageIndex = 0;
  }
  TPreloaderGenerator preloader;
  preloader.SetStartColor(o.ProgressBarStartColor());
  preloader.SetEndColor(o.ProgressBarEndColor());
  preloader.SetStartAlpha(180);
  preloader.SetEndAlpha(30);
  preloader.SetImageIndex(imageIndex);
  preloader.SetSuppressed(false);
  preloader.SetText(std::string_view(o.PreloaderText()));
  preloader.SetMovie(movie_.get());
  if (!preloader.Generate())
    throw automation::EOleError(automation::E_FAIL, "Error: can not generate preloader");
}

void TEMF2SWFConverter::AddStageScript() {
  const TEMF2SWFOptions& o = *options_;
  std::string text;
  if (o.FullScreen()) text += "Stage.displayState=\"fullscreen\";";
  text += o.ContextualMenu() ? "Stage.showMenu=true;" : "Stage.showMenu=false;";
  if (!o.AllowScaling()) text += "Stage.scaleMode=\"noScale\";";
  if (o.KeyboardNavigation()) text += "fscommand(\"trapallkeys\", \"true\");";
  if (o.FitToScreen()) text += "Stage.scaleMode = \"exactFit\";Stage.align = \"LTRB\";";
  // Appended directly, not through AddObject: it runs in the frame it lies
  // in, the first one after the preloader's.
  auto script = std::make_unique<TFlashActionScript>(movie_.get());
  script->Compile(text);
  movie_->Objects().push_back(std::move(script));
}

void TEMF2SWFConverter::AddSoundtrack() {
  const TEMF2SWFOptions& o = *options_;
  TFlashSound& sound = movie_->AddSound(o.AudioFile());
  // A file that exists but gave no samples would be an empty DefineSound.
  if (!sound.Reader() || sound.Reader()->Kind == TWaveReader::TKind::None || sound.SampleCount == 0) {
    throw ESoundError("The sound file " + Quoted(o.AudioFile()) +
                      " holds no audio a soundtrack can play (a WAV or MP3 file with samples is needed)");
  }
  sound.Loop = o.SoundTrackLoop();
  movie_->ExportAssets("bgSound", sound.CharacterId());
  TFlashSprite& sprite = movie_->AddSprite();
  if (o.SoundTrackFadeOut()) {
    sprite.FrameActionsScript().Compile(kFadeInScript);
  } else {
    TSWFStartSound& start = sprite.StartSound(sound.CharacterId());
    start.SoundInfo.SetLoopCount(static_cast<uint16_t>(o.SoundTrackLoopCount()));
  }
  sprite.ShowFrame(1);
  movie_->PlaceObject(&sprite, static_cast<uint16_t>(movie_->Objects().size()));
}

void TEMF2SWFConverter::AddNavigationBar() {
  const TEMF2SWFOptions& o = *options_;
  TBarSize size;
  TFlashSprite* bar = nullptr;
  {
    TNavigationTemplate source = ResolveNavigationTemplate(o.SWFButtonFile());
    TFlashExternalMovie& movie = movie_->AddExternalMovie(*source.Stream, imSprite, true, source.Name);
    // A file that is no movie would import nothing and leave the show
    // without its bar.
    if (!movie.Reader().SignatureValid())
      throw ESWFError("The navigation bar template " + Quoted(source.Name) + " is not an SWF movie");
    bar = movie.Sprite();
    size = NavigationBarSize(source);
  }  // the template's stream is released here
  if (!bar) throw ESWFError("The navigation bar template " + Quoted(o.SWFButtonFile()) + " holds no movie");
  const int32_t m = o.SlideWidth(), n = o.SlideHeight(), w = size.Width, h = size.Height;
  int32_t x = 0, y = 0;
  switch (static_cast<int>(o.ButtonsAlign())) {
    case pnbaTopLeft: x = o.LeftMargin(); y = o.TopMargin(); break;
    case pnbaTopCenter: x = RoundEven((m - w) / 2.0); y = o.TopMargin(); break;
    case pnbaTopRight: x = m - w - o.RightMargin(); y = o.TopMargin(); break;
    case pnbaRightCenter: x = m - w - o.RightMargin(); y = RoundEven((n - h) / 2.0); break;
    case pnbaBottomRight: x = m - w - o.RightMargin(); y = n - h - o.BottomMargin(); break;
    case pnbaBottomCenter: x = RoundEven((m - w) / 2.0); y = n - h - o.BottomMargin(); break;
    case pnbaBottomLeft: x = o.LeftMargin(); y = n - h - o.BottomMargin(); break;
    case pnbaLeftCenter: x = o.LeftMargin(); y = RoundEven((n - h) / 2.0); break;
    default: break;
  }
  TFlashPlaceObject& placed = movie_->PlaceObject(bar, kNavigationBarDepth);
  placed.SetTranslate(x, y);
  placed.SetScale(1.0, 1.0);
  placed.SetName("navbar");
}

// --- AddSlide

int32_t TEMF2SWFConverter::SlideFrames(int32_t delay) const {
  const TEMF2SWFOptions& o = *options_;
  int64_t seconds = 0;
  if (o.SlideShowMode() == ssmNormal && delay >= 1) seconds = delay;
  if (o.SlideShowMode() == ssmFixed && o.AutomaticFixedTime() >= 1) seconds = o.AutomaticFixedTime();
  if (seconds == 0) return 1;
  return static_cast<int32_t>(std::min<int64_t>(seconds * 8, kMaxFrames));
}

void TEMF2SWFConverter::AddSlide(const std::string& fileName, int32_t delay) {
  if (!movie_) throw ESWFError("AddSlide needs a movie: StartMovie comes first");
  if (!FileExists(fileName)) throw ESWFError("File " + fileName + " not found");
  const TEMF2SWFOptions& o = *options_;
  const int32_t n = CurrentSlide;
  const int32_t frames = SlideFrames(delay);
  if (static_cast<int64_t>(movie_->FrameCount()) + frames > kMaxFrames) {
    throw ESWFError("Slide " + std::to_string(n) + " (" + Quoted(fileName) +
                    ") would take the movie beyond 65,535 frames, more than the SWF header can count; "
                    "shorten the slides' times");
  }

  const bool metafile = IsMetafileName(fileName);
  TFlashPlaceObject* placed = nullptr;
  if (metafile && o.UseVectorImages()) {
    placed = &AddVectorSlide(fileName, n);
  } else {
    if (metafile) {
      AddRasterSlide(fileName, n);
    } else {
      AddImageSlide(fileName);
    }
    placed = &PlaceSlide(n);
  }
  placed->SetName("slide_image_" + std::to_string(n));
  placed->CompileClipEvents(kDragHandlers);

  // The frame script: this slide shown at its place, every other hidden.
  for (int32_t k = 1; k <= SlideCount; ++k) {
    const std::string name = "_root.slide_image_" + std::to_string(k);
    if (k == n) {
      ScriptText += name + "._x = 0; " + name + "._y = 0; " + name + "._visible = true;";
    } else {
      ScriptText += name + "._visible = false;";
    }
  }
  ScriptText += "_root.CurrentSlideIndex=" + std::to_string(n) + ";";
  if (o.AddButtons()) {
    ScriptText += n == 1 ? "prevbtn.enabled = false;" : "prevbtn.enabled = true;";
    ScriptText += n == SlideCount ? "nextbtn.enabled = false;" : "nextbtn.enabled = true;";
  }
  const bool stops = o.SlideShowMode() == ssmManual || (o.SlideShowMode() == ssmNormal && delay == 0) ||
                     (o.SlideShowMode() == ssmFixed && o.AutomaticFixedTime() == 0);
  if (stops) ScriptText += "slide_image_" + std::to_string(n) + ".stop();_root.stop();";
  movie_->FrameActions().Compile(ScriptText);
  movie_->FrameLabel = "slide_" + std::to_string(n);
  movie_->ShowFrame(static_cast<uint16_t>(frames));
  CurrentSlide = n + 1;

  TConverterProgress p;
  p.Stage = TConverterProgress::psSlide;
  p.Slide = n;
  p.SlideCount = SlideCount;
  p.Percent = SlideCount > 0 ? static_cast<int>(std::min<int64_t>(100, int64_t(n) * 100 / SlideCount)) : 100;
  Report(p);
}

TFlashPlaceObject& TEMF2SWFConverter::AddVectorSlide(const std::string& fileName, int32_t n) {
  const TEMF2SWFOptions& o = *options_;
  const uint16_t depth = static_cast<uint16_t>(BaseDepth + n);
  TFlashCanvas& canvas = movie_->Canvas();
  {
    const gdi::EnhMetaFile metafile = LoadSlideMetafile(fileName);
    const gdi::Size frame = metafile.FrameSize96();
    const double w = frame.cx, h = frame.cy;
    // The part of the scaled slide below the movie's height (negative when
    // it fits).
    scrollHeights_.push_back(std::to_string(TruncClamped(h * ScaleX - o.SlideHeight())));
    canvas.UseImageAddon = true;
    const gdi::Rect slide{o.LeftMargin(), o.TopMargin(), RoundEven(w * ScaleX + o.LeftMargin()),
                          RoundEven(h * ScaleY + o.TopMargin())};
    canvas.DrawGraphic(slide, metafile);
  }  // the metafile is freed here
  // The list holds the images of earlier slides too; those are JPEG already
  // and stay as they are.
  for (TFlashImage* image : canvas.ImageList()) image->ConvertToJPEG(kVectorJpegQuality);
  movie_->RemoveObject(depth);
  if (TFlashPlaceObject* placed = canvas.PlaceCanvas(depth, true, nullptr)) return *placed;
  // A metafile that draws nothing still makes the slide: an empty sprite,
  // so that the frame scripts and the bar find slide_image_<n>.
  TFlashSprite& empty = movie_->AddSprite();
  empty.ShowFrame(1);
  return movie_->PlaceObject(&empty, depth);
}

void TEMF2SWFConverter::AddRasterSlide(const std::string& fileName, int32_t n) {
  const TEMF2SWFOptions& o = *options_;
  gdi::EnhMetaFile metafile = LoadSlideMetafile(fileName);
  const gdi::Size frame = metafile.FrameSize96();
  // Slide rectangle and picture size; the picture is as wide as the movie
  // plus the side margins, whatever the slide's own width.
  const double w = frame.cx, h = frame.cy;
  const int64_t width = int64_t(movie_->Width()) + o.LeftMargin() + o.RightMargin();
  const int64_t height = TruncClamped(h * ScaleY) + o.TopMargin() + o.BottomMargin();
  const auto refuse = [&] {
    return ESWFError("Slide " + std::to_string(n) + " (" + Quoted(fileName) + "): its picture would be " +
                     std::to_string(width) + " x " + std::to_string(height) +
                     " pixels; each side must be 1 to 65,535 pixels and the picture at most 67,108,864 pixels");
  };
  if (width <= 0 || height <= 0 || width > kMaxRasterSide || height > kMaxRasterSide ||
      width * height > kMaxRasterPixels)
    throw refuse();
  gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(static_cast<int32_t>(width), static_cast<int32_t>(height));
  if (!bitmap) throw refuse();
  {
    auto dc = gdi::CreateCompatibleDC();
    dc->SelectObject(bitmap);
    const gdi::Rect all{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    dc->FillRect(all, std::static_pointer_cast<gdi::Brush>(gdi::GetStockObject(gdi::WHITE_BRUSH)));
    const gdi::Rect slide{o.LeftMargin(), o.TopMargin(), RoundEven(w * ScaleX + o.LeftMargin()),
                          RoundEven(h * ScaleY + o.TopMargin())};
    gdi::PlayEnhMetaFile(*dc, metafile, slide);
  }
  TFlashImage& image = movie_->AddImage();
  image.LoadFromHandle(bitmap);
  image.ConvertToJPEG(o.JPEGQuality());
  TFlashSprite& sprite = movie_->AddSprite();
  TFlashShape& shape = movie_->AddRectangle(0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height));
  scrollHeights_.push_back(std::to_string(height));
  pendingImage_ = &image;
  pendingSprite_ = &sprite;
  pendingShape_ = &shape;
}

void TEMF2SWFConverter::AddImageSlide(const std::string& fileName) {
  const TEMF2SWFOptions& o = *options_;
  scrollHeights_.push_back("0");
  TFlashImage& image = movie_->AddImage(fileName);
  TFlashSprite& sprite = movie_->AddSprite();
  TFlashShape& shape = movie_->AddRectangle(0, 0, o.SlideWidth(), o.SlideHeight());
  pendingImage_ = &image;
  pendingSprite_ = &sprite;
  pendingShape_ = &shape;
}

TFlashPlaceObject& TEMF2SWFConverter::PlaceSlide(int32_t n) {
  TFlashImage& image = *pendingImage_;
  TFlashSprite& sprite = *pendingSprite_;
  TFlashShape& shape = *pendingShape_;
  pendingImage_ = nullptr;
  pendingSprite_ = nullptr;
  pendingShape_ = nullptr;
  shape.SetImageFill(image, image.Width(), image.Height(), 1, 1.0, 1.0);
  sprite.PlaceObject(&shape, static_cast<uint16_t>(sprite.Objects().size()));
  sprite.ShowFrame(1);
  return movie_->PlaceObject(&sprite, static_cast<uint16_t>(BaseDepth + n));
}

// --- FinishMovie

void TEMF2SWFConverter::FinishMovie() {
  if (!movie_) throw ESWFError("FinishMovie needs a movie: StartMovie comes first");
  std::string text = "var nonScrolledHeightArray = new Array();";
  for (size_t i = 0; i < scrollHeights_.size(); ++i)
    text += "nonScrolledHeightArray[" + std::to_string(i) + "] = " + scrollHeights_[i] + ";";
  auto script = std::make_unique<TFlashActionScript>(movie_.get());
  script->Compile(text);
  auto& objects = movie_->Objects();
  objects.insert(objects.begin(), std::move(script));
  movie_->MakeStream();
}

void TEMF2SWFConverter::Generate(const std::vector<TSlideSource>& slides) {
  SlideCount = static_cast<int32_t>(std::min<size_t>(slides.size(), INT32_MAX));
  StartMovie();
  for (const TSlideSource& slide : slides) {
    // Step S reads the metafile first; a missing file is left to AddSlide,
    // which names it.
    if (IsMetafileName(slide.FileName) && FileExists(slide.FileName))
      CalcScaleFactors(LoadSlideMetafile(slide.FileName), slide.FileName);
    AddSlide(slide.FileName, slide.Delay);
  }
  FinishMovie();
}

}  // namespace sw
