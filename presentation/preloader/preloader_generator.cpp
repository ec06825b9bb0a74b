/*
 * Adds a loading screen to a TFlashMovie in front of its content. Build creates a gradient bar
 * shape, an optional picture shape, a font if the movie has none, and a dynamic text "prText". It
 * puts them in a sprite that is placed at depth 1 of the first frame. An enter-frame action on
 * that placement computes the loaded percentage, sets the bar's _xscale and the text from it, and
 * plays frame 2 at 100. Generate wraps Build so that every exception becomes false; the properties
 * must be set before it is called.
 */
#include "presentation/preloader/preloader_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "flash_action_script.h"
#include "movie/flash_font.h"
#include "movie/flash_movie.h"
#include "movie/flash_text.h"
#include "movie/image.h"
#include "movie/place_object.h"
#include "movie/shape.h"
#include "movie/sprite.h"
#include "platform/gdi/objects.h"
#include "swf/codepage.h"
#include "swf/primitives.h"

namespace sw {

namespace {

// The clip action's constant pool, in the order its indices are used below.
enum TPoolEntry : int { kLoaded, kRoot, kGetBytesLoaded, kGetBytesTotal, kPBar, kXScale, kPrText, kGotoAndPlay };

// a * b / c rounded half away from zero, as the system's MulDiv.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  int64_t n = static_cast<int64_t>(a) * b;
  // The 64-bit product cannot overflow. For example, MulDiv(12, 96, 72) = (1152 + 36) / 72 = 16.
  int64_t q = (std::llabs(n) + std::llabs(static_cast<int64_t>(c)) / 2) / std::llabs(static_cast<int64_t>(c));
  return static_cast<int32_t>((n < 0) != (c < 0) ? -q : q);
}

bool IsBlankOrControl(char16_t c) { return c <= u' '; }

}  // namespace

TPreloaderGenerator::TPreloaderGenerator() { InitProperties(); }

void TPreloaderGenerator::InitProperties() {
  movie_ = nullptr;
  startColor_ = 0;
  endColor_ = 0xFFFFFF;
  startAlpha_ = 255;
  endAlpha_ = 255;
  imageIndex_ = -1;
  text_ = kDefaultText;
  suppressed_ = false;
}

void TPreloaderGenerator::SetText(std::u16string_view text) {
  while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);
  // For example, "  Loading %d \n" is stored as "Loading %d". An empty result is allowed, and the
  // initial text is then empty.
  text_ = text;
}

void TPreloaderGenerator::SetText(std::string_view text) { SetText(WidenFromCodePage(text)); }

bool TPreloaderGenerator::Generate() {
  if (!movie_) return false;
  try {
    return Build();
  } catch (...) {
    return false;
  }
}

bool TPreloaderGenerator::Build() {
  TFlashMovie& movie = *movie_;
  const int32_t W = movie.Width(), H = movie.Height();

  TFlashImage* picture = nullptr;
  if (imageIndex_ >= 0) {
    // A list entry that is not an image throws, so Generate reports false.
    picture = dynamic_cast<TFlashImage*>(movie.Images().Items(imageIndex_));
    if (!picture) throw std::runtime_error("preloader picture is not an image");
  }
  const int32_t iw = picture ? picture->Width() : 0, ih = picture ? picture->Height() : 0;

  // The percentage goes where the first "%d" stands, in either case.
  std::u16string prefix, suffix = text_;
  bool hasMacro = false;
  // The search runs before the suppression check, but nothing is added before that check. For
  // example, "Loading (%d%)..." gives the prefix "Loading (" and the suffix "%)...".
  for (size_t i = 0; i + 1 < text_.size(); ++i) {
    if (text_[i] == u'%' && (text_[i + 1] == u'd' || text_[i + 1] == u'D')) {
      prefix = text_.substr(0, i);
      suffix = text_.substr(i + 2);
      hasMacro = true;
      break;
    }
  }

  if (suppressed_) return false;

  // c1 comes from the end colour and c2 from the start colour, so the 270-degree gradient runs
  // from EndColor to StartColor.
  const uint32_t c1 = SWFColorFromColorAlpha(endColor_, endAlpha_);
  const uint32_t c2 = SWFColorFromColorAlpha(startColor_, startAlpha_);

  // Since W/2 is at least W/5, the bar is half the movie width unless the picture is wider. For W
  // = 800, H = 600 and no picture: len = 400 and bh = 30. The rectangle is inset by 2 on each
  // side.
  const int32_t len = std::max({iw, W / 5, W / 2});
  const int32_t bh = std::max(H / 20, 10);
  TFlashShape& barShape = movie.AddRectangle(2, 2, len - 2, bh - 2);
  barShape.SetLinearGradient(c1, c2, 270);

  // Frame 1 stops, so only the clip action can move on to frame 2.
  movie.FrameActions().Stop();

  TFlashShape* pictureShape = nullptr;
  if (picture) {
    pictureShape = &movie.AddRectangle(0, 0, iw, ih);
    pictureShape->SetImageFill(*picture, iw, ih, 0, 1.0, 1.0);
  }

  if (movie.Fonts().Count() == 0) {
    // For W = 800 and H = 600, 0.001 * 800 rounds to 1, which is raised to 12 points. At 96 dots
    // per inch that gives MulDiv(12, 96, 72) = 16 pixels.
    const int32_t points = std::max(static_cast<int32_t>(std::nearbyint(0.001 * std::max(W, H))), 12);
    const int32_t pixels = MulDiv(points, gdi::GetDeviceCaps(gdi::LOGPIXELSY), 72);
    // A font's size is a 16-bit count of twips.
    if (static_cast<int64_t>(pixels) * movie.UnitMultiplier() > 0xFFFF)
      throw std::range_error("preloader font too large");
    TFlashFont& font = movie.AddFont();
    font.SetName(u"Arial");
    font.Bold = true;
    font.Italic = false;
    font.SetSize(static_cast<uint16_t>(pixels));
    font.SetCharSet(gdi::DEFAULT_CHARSET);
  }
  // The last font is used, whether it was just added or already in the movie.
  auto* font = dynamic_cast<TFlashFont*>(movie.Fonts().Last());
  if (!font) throw std::runtime_error("preloader font is not a font");
  const int32_t fh = font->Size();

  // g is the band height for the text. With W = 800, H = 600, len = 400, no picture and fh = 16: g
  // = 24, x = 200, y0 = 288 and yb = 288.
  const int32_t g = fh + 8;
  const int32_t x = std::max((W - len) / 2, 2);
  const int32_t y0 = std::max((H - ih - g) / 2, 2);
  const int32_t yb = y0 + ih;

  std::u16string initial;
  // "Loading (%d%)..." starts as "Loading (0%)...". A macro at the very start gives "0% " plus the
  // suffix, and text without a macro is shown unchanged.
  if (!prefix.empty()) {
    initial = prefix + u"0" + suffix;
  } else if (hasMacro) {
    initial = u"0% " + suffix;
  } else {
    initial = text_;
  }
  TFlashText& text = movie.AddDynamicText("prText", std::u16string_view(initial), SetAlphaOf(0, startAlpha_), font,
                                          TRect{x, yb + bh, x + len, yb + bh + g + 4});
  text.AutoSize = false;
  text.NoSelect = true;
  text.SetAlign(TFlashText::kAlignCenter);

  // The bar sits alone in its own sprite, so its placement can be named "pBar" and scaled by
  // _xscale.
  TFlashSprite& barSprite = movie.AddSprite();
  barSprite.PlaceObject(&barShape, 1);

  TFlashSprite& screen = movie.AddSprite();
  // The bar shape is placed again as a dimmed background. At startAlpha 255, alpha gets -180 added
  // and the text gets 0.
  TFlashPlaceObject& background = screen.PlaceObject(&barShape, 1);
  background.SetTranslate(x, yb - g);
  background.ColorTransform().SetAddA(-std::min(startAlpha_ - 10, 180));
  screen.PlaceObject(&text, 2).ColorTransform().SetAddA(-(255 - startAlpha_));
  TFlashPlaceObject& bar = screen.PlaceObject(&barSprite, 3);
  bar.SetTranslate(x, yb - g);
  bar.SetName("pBar");
  // The picture is centred above the bar.
  if (pictureShape) screen.PlaceObject(pictureShape, 4).SetTranslate(x + len / 2 - iw / 2, yb - ih - g - 4);
  screen.ShowFrame();

  TFlashPlaceObject& placement = movie.PlaceObject(&screen, 1);
  TFlashActionScript script(&movie, placement.OnEnterFrameActions());
  auto narrow = [&movie](const std::u16string& s) {
    // Version 6 and later take UTF-8 strings; older versions take the system code page.
    return movie.Version() >= 6 ? Utf16ToUtf8(s) : NarrowToCodePage(s);
  };
  using V = std::vector<TPushValueInfo::TValue>;
  // loaded = int(100 * _root.getBytesLoaded() / _root.getBytesTotal())
  script.ConstantPool(
      {"loaded", "_root", "getBytesLoaded", "getBytesTotal", "pBar", "_xscale", "prText", "gotoAndPlay"});
  script.PushConstant(kLoaded);
  // 100 waits under the two method calls. Each 0 is an argument count, so Divide yields loaded /
  // total and Multiply scales that by 100.
  script.Push(V{int64_t{100}, int64_t{0}});
  script.PushConstant(kRoot);
  script.GetVariable();
  script.PushConstant(kGetBytesLoaded);
  script.CallMethod();
  script.Push(int64_t{0});
  script.PushConstant(kRoot);
  script.GetVariable();
  script.PushConstant(kGetBytesTotal);
  script.CallMethod();
  script.Divide();
  script.Multiply();
  script.ToInteger();
  script.SetVariable();
  // pBar._xscale = loaded
  script.PushConstant(kPBar);
  script.GetVariable();
  // Pushes "_xscale" and the value of loaded, so SetMember stores loaded as pBar._xscale.
  script.PushConstant({kXScale, kLoaded});
  script.GetVariable();
  script.SetMember();
  // prText = prefix + loaded + suffix
  if (hasMacro && (!prefix.empty() || !suffix.empty())) {
    script.PushConstant(kPrText);
    if (!prefix.empty()) script.Push(narrow(prefix));
    script.PushConstant(kLoaded);
    script.GetVariable();
    if (!prefix.empty()) script.Add2();
    if (!suffix.empty()) {
      script.Push(narrow(suffix));
      script.Add2();
    }
    script.SetVariable();
  }
  // if (loaded == 100) _root.gotoAndPlay(2)
  auto end = std::make_shared<TSWFOffsetMarker>();
  script.PushConstant(kLoaded);
  script.GetVariable();
  script.Push(int64_t{100});
  script.Equals2();
  script.Not();
  // If jumps to the end marker when loaded is not 100. Below, 2 is the frame and 1 the argument
  // count, and Pop discards the call's result.
  script.If().SetMarker(end);
  script.Push(V{int64_t{2}, int64_t{1}});
  script.PushConstant(kRoot);
  script.GetVariable();
  script.PushConstant(kGotoAndPlay);
  script.CallMethod();
  script.Pop();
  script.SetMarker(end, false);

  // Frame 1 is closed first, so the removal of the depth-1 screen belongs to the following frame.
  movie.ShowFrame(1);
  movie.RemoveObject(1);
  return true;
}

}  // namespace sw
