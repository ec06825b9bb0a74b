// The text records: each text becomes a small sprite at its reference
// point holding the text objects, an optional background box, the opaque
// and clip rectangles of its options, and underline and strike-out bars.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "canvas/canvas_geometry.h"
#include "canvas/flash_canvas.h"
#include "movie/flash_font.h"
#include "movie/flash_movie.h"
#include "movie/flash_text.h"
#include "movie/place_object.h"
#include "movie/shape.h"
#include "movie/sprite.h"
#include "platform/gdi/dc.h"

namespace sw {

using namespace gdi;

namespace {

// Fonts higher than this (pixels) draw nothing.
constexpr int32_t kMaxFontHeight = 4096;
// The text height of a text record is 16-bit, in twips.
constexpr int32_t kMaxTextHeight = 0xFFFF / 20;
// Where the EMRTEXT of EMR_EXTTEXTOUTA/W starts in the record.
constexpr size_t kEmrTextOffset = 36;
constexpr uint32_t ETO_NO_RECT = 0x100, ETO_SMALL_CHARS = 0x200;
// Depths in the text's sprites.
// Pixels between an edit text's bounds and its text.
constexpr int32_t kEditTextGutter = 2;
constexpr uint16_t kBackgroundDepth = 1, kOpaqueDepth = 3, kClipDepth = 4, kTextSpriteDepth = 5;

bool Blank(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c <= u' '; });
}

int32_t Round(double v) { return SaturateInt(std::round(v)); }

// A placement's scale as SWF holds it (16.16 in at most 31 bits).
double Scale(double v) { return std::clamp(v, -16383.0, 16383.0); }

}  // namespace

// Text inside a path bracket and empty strings draw nothing.
bool TFlashCanvas::TextDrawsNothing(uint32_t nChars) {
  if (inPath_) made_ = "nothing (inside a path)";
  else if (nChars == 0) made_ = "nothing (empty string)";
  else return false;
  return true;
}

void TFlashCanvas::DoExtTextOut(const EmfRecord& record, bool wide) {
  ByteReader r(record.data);
  r.Skip(8);
  Rect bounds = r.ReadRect();
  uint32_t mode = r.U32();
  r.F32();
  r.F32();
  Point reference = r.ReadPoint();
  uint32_t nChars = r.U32(), offString = r.U32(), options = r.U32();
  Rect rect = r.ReadRect();
  uint32_t offDx = r.U32();
  if (TextDrawsNothing(nChars)) return;
  // The string and the advances must lie inside the record, after the
  // EMRTEXT that points at them.
  const size_t size = record.data.size();
  const size_t charSize = wide ? 2 : 1;
  if (offString < kEmrTextOffset || offString > size || nChars > (size - offString) / charSize) {
    made_ = "skipped (string outside the record)";
    return;
  }
  const bool pdy = options & ETO_PDY;
  const size_t dxCount = size_t(nChars) * (pdy ? 2 : 1);
  if (offDx != 0 && (offDx < kEmrTextOffset || offDx > size || dxCount > (size - offDx) / 4)) {
    made_ = "skipped (advances outside the record)";
    return;
  }
  std::span<const uint8_t> bytes = record.data.subspan(offString, nChars * charSize);
  TTextCall call;
  std::vector<uint8_t> perChar;
  if (wide) {
    for (uint32_t i = 0; i < nChars; ++i) call.Text.push_back(char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
    perChar.assign(nChars, 1);
  } else {
    call.Text = DecodeNarrow(bytes, &perChar);
  }
  double total = 0;
  if (offDx != 0) {
    ByteReader d(record.data.subspan(offDx, dxCount * 4));
    std::vector<int32_t> dx;
    for (uint32_t i = 0; i < nChars; ++i) {
      dx.push_back(d.I32());
      if (pdy) d.I32();
    }
    // A character made of several bytes advances by all of theirs.
    size_t at = 0;
    for (uint8_t n : perChar) {
      double sum = 0;
      for (uint8_t k = 0; k < n && at < dx.size(); ++k) sum += dx[at++];
      call.Advances.push_back(sum);
      total += sum;
    }
  }
  call.GraphicsMode = mode;
  call.Options = options;
  // The total and each advance become device lengths in TextRecord.
  call.Width = 0;
  auto ref = ToDevice(reference);
  if (!ref) {
    made_ = "skipped (coordinates out of range)";
    return;
  }
  call.Reference = *ref;
  if (options != 0) {
    Point corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    if (ToDevice(corners))
      call.Rect = {std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                   std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
  }
  // The bounds are in the metafile's device pixels.
  PointF b0 = dc_->BaseTransform().Apply({double(bounds.left), double(bounds.top)});
  PointF b1 = dc_->BaseTransform().Apply({double(bounds.right), double(bounds.bottom)});
  call.Bounds = {Round(std::min(b0.x, b1.x)), Round(std::min(b0.y, b1.y)), Round(std::max(b0.x, b1.x)),
                 Round(std::max(b0.y, b1.y))};
  for (double& a : call.Advances) a = LengthX(a);
  call.Width = call.Advances.empty() ? 0 : Round(LengthX(total));
  TextRecord(call);
}

void TFlashCanvas::DoSmallTextOut(const EmfRecord& record) {
  ByteReader r(record.data);
  r.Skip(8);
  Point reference{r.I32(), r.I32()};
  uint32_t nChars = r.U32(), options = r.U32(), mode = r.U32();
  r.F32();
  r.F32();
  // The clip rectangle is there unless ETO_NO_RECT; the characters are
  // 8-bit with ETO_SMALL_CHARS, else 16-bit.
  if (!(options & ETO_NO_RECT)) r.ReadRect();
  const bool narrow = options & ETO_SMALL_CHARS;
  if (TextDrawsNothing(nChars)) return;
  if (nChars > r.Remaining() / (narrow ? 1 : 2)) {
    made_ = "skipped (string outside the record)";
    return;
  }
  TTextCall call;
  std::span<const uint8_t> bytes = record.data.subspan(r.Offset(), size_t(nChars) * (narrow ? 1 : 2));
  if (narrow) {
    call.Text = DecodeNarrow(bytes, nullptr);
  } else {
    for (uint32_t i = 0; i < nChars; ++i) call.Text.push_back(char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
  }
  if (options & ETO_GLYPH_INDEX) TranslateGlyphIndexes(call.Text);
  auto ref = ToDevice(reference);
  if (!ref) {
    made_ = "skipped (coordinates out of range)";
    return;
  }
  call.Reference = *ref;
  call.GraphicsMode = mode;
  // No advances, no options, empty rectangles.
  TextRecord(call);
}

void TFlashCanvas::TextRecord(TTextCall& call) {
  const bool keep = (call.Options & (ETO_OPAQUE | ETO_GLYPH_INDEX)) || (textAlign_ & TA_UPDATECP);
  if (!keep && Blank(call.Text)) {
    made_ = "nothing (blank string)";
    return;
  }
  if (textAlign_ & TA_UPDATECP) {
    // Drawn at the current position, which GDI has moved past the text.
    call.Reference = position_;
    PointF next = dc_->LPtoDPF(dc_->CurrentPositionF());
    if (std::fabs(next.x) < kMaxDeviceCoordinate && std::fabs(next.y) < kMaxDeviceCoordinate)
      position_ = {Round(next.x), Round(next.y)};
  }
  DrawText(call);
}

void TFlashCanvas::DrawText(TTextCall& call) {
  ReadFont();
  const LogFont& lf = textFont_;
  const int32_t height = std::abs(lf.lfHeight);
  if (height > kMaxFontHeight) {
    made_ = "nothing (font too high)";
    return;
  }
  if (height > kMaxTextHeight) {
    made_ = "nothing (font too high for a text height)";
    return;
  }
  if (call.Options & ETO_GLYPH_INDEX) TranslateGlyphIndexes(call.Text);
  TFlashFont& font = FlashFont();
  font.AddWideChars(call.Text);

  const TextMetric& tm = metrics_.otmTextMetrics;
  const bool advances = !call.Advances.empty();
  int32_t c = call.Width;
  // The font is shared by every size of its face and style: the extent at
  // the font's size is scaled to this text's height.
  int64_t extent = font.TextExtent(call.Text).cx;
  if (font.SizeTwips() != 0) extent = extent * height * 20 / font.SizeTwips();
  int32_t measured = int32_t(std::clamp<int64_t>(extent / 20, INT32_MIN, INT32_MAX));
  if (c == 0) c = measured;
  bool perChar = (call.Text.size() > 1 && std::abs(measured - c) > 2) || (lf.lfOrientation != 0 && advances);

  // Everything is placed relative to the reference point: the run and its
  // advances must stay within what twips can hold from there.
  double reach = std::fabs(double(c));
  for (double a : call.Advances) reach += std::fabs(a);
  if (!(reach < kMaxDeviceCoordinate / 2)) {
    made_ = "skipped (coordinates out of range)";
    return;
  }

  int32_t x = 0, y = 0;
  uint32_t horizontal = textAlign_ & TA_CENTER, vertical = textAlign_ & TA_BASELINE;
  if (horizontal == TA_CENTER) x = -(c / 2);
  else if (horizontal == TA_RIGHT) x = -c;
  if (vertical == TA_BASELINE) y = -tm.tmAscent;
  else if (vertical == TA_BOTTOM) y = -tm.tmHeight;

  // A rectangle of the record relative to the reference point; what lies
  // beyond twips' reach from there is cut off.
  auto relative = [&](const Rect& r) {
    const double limit = kMaxDeviceCoordinate / 2;
    auto at = [&](int32_t v, int32_t origin) {
      return SaturateInt(std::clamp(double(v) - origin, -limit, limit));
    };
    return Rect{at(r.left, call.Reference.x), at(r.top, call.Reference.y), at(r.right, call.Reference.x),
                at(r.bottom, call.Reference.y)};
  };
  Rect box;
  if (lf.lfEscapement != 0 || (call.Options == 0 && !advances)) {
    box = {x, y, x + c, y + tm.tmHeight};
    y += 1;
  } else {
    box = relative(call.Bounds);
  }

  // The sprites are placed before they are filled, so that everything
  // they place is defined ahead of them in the movie.
  TFlashSprite& textSprite = movie_->AddSprite();
  TFlashSprite& outer = (call.Options != 0 || lf.lfEscapement != 0) ? movie_->AddSprite() : textSprite;
  TFSpriteCanvas& canvas = CurrentCanvas();
  canvas.PlaceObject(&outer, canvas.NextDepth()).SetTranslate(call.Reference.x, call.Reference.y);
  if (&outer != &textSprite) {
    TFlashPlaceObject& place = outer.PlaceObject(&textSprite, kTextSpriteDepth);
    if (lf.lfEscapement != 0) place.SetRotate(lf.lfEscapement / 10.0);
  }
  const uint32_t textColor = OpaqueColor(textColor_);
  if (!transparentBk_) {
    TFlashShape& back = movie_->AddRectangle(box.left, box.top, box.right, box.bottom);
    back.SetSolidColor(OpaqueColor(bkColor_));
    textSprite.PlaceObject(&back, kBackgroundDepth);
  }
  // An empty opaque rectangle (LibreOffice writes one with every text)
  // covers nothing; an empty clip rectangle hides the text.
  if ((call.Options & ETO_CLIPPED) || ((call.Options & ETO_OPAQUE) && !call.Rect.IsEmpty())) {
    Rect rc = relative(call.Rect);
    TFlashShape& shape = movie_->AddRectangle(rc.left, rc.top, rc.right, rc.bottom);
    bool filled = false;
    if ((call.Options & ETO_OPAQUE) && !call.Rect.IsEmpty()) {
      shape.SetSolidColor(OpaqueColor(bkColor_));
      filled = true;
      outer.PlaceObject(&shape, kOpaqueDepth);
    }
    if (call.Options & ETO_CLIPPED) {
      if (!filled) shape.SetSolidColor(PackRGBA(0, 255, 255, 255));
      outer.PlaceObject(&shape, kClipDepth).SetClipDepth(kTextSpriteDepth);
    }
  }

  const int32_t lower = EmbedFonts ? 1 : 0;
  auto newText = [&](std::u16string_view text, int32_t width) -> TFlashText& {
    // The player lays an edit text out 2 pixels inside its bounds: they
    // grow by that gutter so that the text starts where a static one does
    // and its descenders are not cut off.
    const int32_t gutter = font.DeviceFont ? kEditTextGutter : 0;
    TFlashText& t = movie_->AddText(text, textColor, &font,
                                    TRect{-gutter, -gutter, width + gutter, tm.tmHeight + gutter});
    t.SetTextHeight(uint16_t(height));
    if (font.DeviceFont) {
      t.IsEditText = true;
      t.ReadOnly = true;
    }
    return t;
  };
  const double stretch = std::fabs(world_.eM22) > 0 && std::fabs(world_.eM11) != std::fabs(world_.eM22)
                             ? std::fabs(world_.eM11 / world_.eM22)
                             : 0;
  if (perChar) {
    double pen = 0;
    for (size_t i = 0; i < call.Text.size(); ++i) {
      double advance = i < call.Advances.size() ? call.Advances[i] : 0;
      TFlashText& t = newText(std::u16string_view(call.Text).substr(i, 1), Round(advance));
      TFlashPlaceObject& place = textSprite.PlaceObject(&t, textSprite.MaxDepth + 1);
      place.SetTranslate(Round(pen) + x, lower + y);
      if (stretch != 0) place.SetScale(Scale(stretch), 1);
      else if (lf.lfWidth != 0) place.SetScale(Scale(widthScale_), 1);
      if (lf.lfOrientation != 0 && call.GraphicsMode == GM_ADVANCED)
        place.SetRotate((lf.lfOrientation - lf.lfEscapement) / 10.0);
      pen += advance;
    }
  } else {
    TFlashText& t = newText(call.Text, c);
    TFlashPlaceObject& place = textSprite.PlaceObject(&t, textSprite.MaxDepth + 1);
    place.SetTranslate(x, lower + y);
    if (lf.lfWidth != 0) place.SetScale(Scale(widthScale_), 1);
  }

  // Underline and strike-out: bars 10 pixels wide stretched over the text.
  if (lf.lfOrientation == 0) {
    auto bar = [&](int32_t thickness, int32_t position) {
      TFlashShape& shape = movie_->AddRectangle(0, 0, 10, std::max(1, thickness));
      shape.SetSolidColor(textColor);
      TFlashPlaceObject& place = textSprite.PlaceObject(&shape, textSprite.MaxDepth + 1);
      place.SetTranslate(x, tm.tmAscent + y - position);
      place.SetScale(Scale((c - 1) / 10.0), 1);
    };
    if (lf.lfUnderline) bar(metrics_.otmsUnderscoreSize, metrics_.otmsUnderscorePosition);
    if (lf.lfStrikeOut) bar(int32_t(metrics_.otmsStrikeoutSize), metrics_.otmsStrikeoutPosition);
  }

  made_ = std::string(perChar ? "text sprite " : "text ") + std::to_string(outer.CharacterId());
}

}  // namespace sw
