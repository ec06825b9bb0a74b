// The fonts of the text records: the selected font read back from the
// playback context before every text, the movie font it is drawn with, and
// the glyph-index map of ETO_GLYPH_INDEX strings.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "canvas/flash_canvas.h"
#include "movie/flash_font.h"
#include "movie/flash_movie.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font/codepage.h"
#include "platform/gdi/font/font_manager.h"

namespace sw {

using namespace gdi;

namespace {

// Dots per inch of the screen the cell-height rule converts with.
constexpr int32_t kScreenLogPixelsY = 96;

int32_t MulDiv(double v, int32_t num, int32_t den) { return SaturateInt(std::round(v * num / den)); }

// GDI's substitute for a font without outline metrics: what the text needs
// of them, from the text metrics and the width of "x".
OutlineTextMetric SubstituteMetrics(const LogFont& lf, const PhysicalFont& font) {
  OutlineTextMetric m;
  int32_t height = std::abs(lf.lfHeight);
  m.otmTextMetrics.tmHeight = height;
  m.otmTextMetrics.tmAscent = height;
  m.otmTextMetrics.tmAveCharWidth = font.GetTextExtentPoint32W(u"x").cx;
  m.otmsStrikeoutSize = 1;
  m.otmsStrikeoutPosition = height / 2;
  m.otmsUnderscoreSize = 1;
  m.otmsUnderscorePosition = height / 10;
  return m;
}

}  // namespace

std::u16string TFlashCanvas::DecodeNarrow(std::span<const uint8_t> bytes, std::vector<uint8_t>* bytesPerChar) const {
  uint8_t charSet = dc_ ? dc_->CurrentFont().Log().lfCharSet : ANSI_CHARSET;
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return CodePageToUtf16(text, CodePageOfCharset(charSet), bytesPerChar);
}

void TFlashCanvas::ReadFont() {
  LogFont lf = dc_->CurrentFont().Log();
  lf.lfItalic = lf.lfItalic ? 1 : 0;
  lf.lfUnderline = lf.lfUnderline ? 1 : 0;
  lf.lfStrikeOut = lf.lfStrikeOut ? 1 : 0;
  // Heights become character heights in device pixels: a character height
  // through the mapping, a cell height also through the screen's points.
  if (lf.lfHeight < 0) {
    lf.lfHeight = -std::max(1, SaturateInt(std::fabs(LengthY(std::fabs(double(lf.lfHeight))))));
  } else if (lf.lfHeight > 0) {
    lf.lfHeight = -std::max(1, std::abs(MulDiv(std::fabs(LengthY(double(lf.lfHeight))), 72, kScreenLogPixelsY)));
  }
  // The width is a logical length too.
  if (lf.lfWidth != 0) lf.lfWidth = std::max(1, SaturateInt(std::fabs(LengthX(std::fabs(double(lf.lfWidth))))));
  if (lf.lfOutPrecision == OUT_STRING_PRECIS || lf.lfOutPrecision == OUT_RASTER_PRECIS)
    lf.lfOutPrecision = OUT_TT_PRECIS;
  if (textFontRead_ && lf == textFont_) return;
  textFont_ = lf;
  textFontRead_ = true;

  FontManager& fonts = FontManager::ForThisThread();
  PhysicalFont font = fonts.CreateFontIndirect(lf);
  widthScale_ = 1.0;
  if (lf.lfWidth != 0) {
    LogFont natural = lf;
    natural.lfWidth = 0;
    int32_t average = fonts.CreateFontIndirect(natural).GetTextMetrics().tmAveCharWidth;
    // A face without an average width keeps its width.
    if (average > 0) widthScale_ = double(std::abs(lf.lfWidth)) / average;
  }
  std::optional<OutlineTextMetric> otm = font.GetOutlineTextMetrics();
  metrics_ = otm ? *otm : SubstituteMetrics(lf, font);
  std::vector<uint8_t> bytes = metrics_.ToBytes();
  if (!otm) bytes.resize(OutlineTextMetric::kFixedSize);
  if (bytes.size() != outlineMetrics_.size()) outlineMetrics_.resize(bytes.size());
  std::copy(bytes.begin(), bytes.end(), outlineMetrics_.begin());
}

TFlashFont& TFlashCanvas::FlashFont() {
  if (flashFont_) return *flashFont_;
  // Only a font of the kind the canvas makes will do: glyphs for embedded
  // texts, a device font for edit texts.
  TFlashFont probe(nullptr);
  probe.SetFromLogFont(textFont_);
  probe.DeviceFont = !EmbedFonts;
  flashFont_ = movie_->Fonts().FindFont(probe, false, true);
  if (!flashFont_) {
    flashFont_ = &movie_->AddFont(textFont_, !EmbedFonts);
    // The sprites of the metafile were made before the font; it must be
    // defined before the texts they place.
    auto& objects = movie_->Objects();
    auto it = std::find_if(objects.begin(), objects.end(), [&](const auto& o) { return o.get() == flashFont_; });
    size_t at = size_t(it - objects.begin());
    if (it != objects.end() && at > playbackStart_) {
      auto font = std::move(*it);
      objects.erase(it);
      objects.insert(objects.begin() + std::ptrdiff_t(std::min(playbackStart_, objects.size())), std::move(font));
    }
  }
  return *flashFont_;
}

void TFlashCanvas::TranslateGlyphIndexes(std::u16string& text) {
  const LogFont& lf = dc_->CurrentFont().Log();
  if (glyphMap_.empty() || glyphMapFace_ != lf.lfFaceName) {
    glyphMap_.clear();
    glyphMapFace_ = lf.lfFaceName;
    PhysicalFont font = FontManager::ForThisThread().CreateFontIndirect(lf);
    for (const WcRange& range : font.GetFontUnicodeRanges().ranges) {
      std::u16string chars;
      for (uint32_t k = 0; k < range.cGlyphs && range.wcLow + k <= 0xFFFF; ++k) chars.push_back(char16_t(range.wcLow + k));
      std::vector<uint16_t> glyphs = font.GetGlyphIndicesW(chars, GGI_MARK_NONEXISTING_GLYPHS);
      for (size_t i = 0; i < glyphs.size() && i < chars.size(); ++i)
        if (glyphs[i] != kMissingGlyph) glyphMap_.emplace(glyphs[i], chars[i]);
    }
  }
  for (char16_t& c : text) {
    auto it = glyphMap_.find(uint16_t(c));
    if (it != glyphMap_.end()) c = it->second;
  }
}

}  // namespace sw
