#include "text.h"

#include <cairo-ft.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "dc.h"
#include "platform/gdi/font/font_manager.h"

namespace sw::gdi {

TextRenderer::TextRenderer() = default;

TextRenderer::~TextRenderer() {
  for (auto& [k, f] : faces_) cairo_font_face_destroy(f);
}

const PhysicalFont& TextRenderer::Realise(const LogFont& lf) {
  for (auto it = fonts_.begin(); it != fonts_.end(); ++it)
    if (it->log == lf) return it->font;
  if (fonts_.size() >= 32) fonts_.erase(fonts_.begin());
  fonts_.push_back({lf, FontManager::ForThisThread().CreateFontIndirect(lf)});
  return fonts_.back().font;
}

static const cairo_user_data_key_t kFaceKey{};

cairo_font_face_t* TextRenderer::CairoFace(const PhysicalFont& font) {
  int synth = (font.SyntheticBold() ? 1 : 0) | (font.SyntheticOblique() ? 2 : 0);
  auto key = std::make_pair(static_cast<const void*>(font.Face().get()), synth);
  if (auto it = faces_.find(key); it != faces_.end()) return it->second;
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(font.GetFtFace(), 0);
  // The Cairo face keeps the FreeType face it draws from alive.
  auto* keep = new std::shared_ptr<FontFace>(font.Face());
  cairo_font_face_set_user_data(face, &kFaceKey, keep, [](void* p) {
    delete static_cast<std::shared_ptr<FontFace>*>(p);
  });
  unsigned flags = 0;
  if (font.SyntheticBold()) flags |= CAIRO_FT_SYNTHESIZE_BOLD;
  if (font.SyntheticOblique()) flags |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
  if (flags) cairo_ft_font_face_set_synthesize(face, flags);
  faces_[key] = face;
  return face;
}

TextLayout TextRenderer::Layout(const DeviceContext& dc, PointF ref,
                                uint32_t options, std::u16string_view text,
                                std::span<const int32_t> dx) {
  const LogFont& lf = dc.CurrentFont().Log();
  const DcState& st = dc.State();
  TextLayout L;
  XForm t = dc.DeviceTransform();
  double unitX = dc.DeviceLengthX(1), unitY = dc.DeviceLengthY(1);
  // GDI realises the font at its size in device pixels.
  LogFont dev = lf;
  auto toDevice = [](int32_t v, double unit) {
    if (v == 0) return 0;
    int32_t d = SaturateInt(std::clamp(v * unit, -4096.0, 4096.0));
    return d == 0 ? (v < 0 ? -1 : 1) : d;
  };
  dev.lfHeight = toDevice(lf.lfHeight, unitY);
  dev.lfWidth = std::abs(toDevice(lf.lfWidth, unitX));
  const PhysicalFont& pf = Realise(dev);
  TextMetric tm = pf.GetTextMetrics();
  FontRenderParams rp = pf.GetRenderParams();
  L.ascent = tm.tmAscent;
  L.descent = tm.tmDescent;
  L.emHeight = rp.emHeight;
  if (auto otm = pf.GetOutlineTextMetrics()) {
    L.underlinePos = -otm->otmsUnderscorePosition;
    L.underlineThickness = std::max(1, otm->otmsUnderscoreSize);
    L.strikePos = otm->otmsStrikeoutPosition;
    L.strikeThickness = std::max<double>(1, otm->otmsStrikeoutSize);
  }
  L.underline = lf.lfUnderline;
  L.strikeOut = lf.lfStrikeOut;

  // Direction of the baseline in device space: the escapement, turned
  // further by the world transform in the advanced graphics mode.
  double base = 0;
  if (st.graphicsMode == GM_ADVANCED) base = std::atan2(-t.eM12, t.eM11);
  double th = lf.lfEscapement / 10.0 * M_PI / 180.0 + base;
  if (!std::isfinite(th)) th = 0;
  L.advance = {std::cos(th), -std::sin(th)};
  L.down = {std::sin(th), std::cos(th)};
  cairo_matrix_t fm, ctm;
  cairo_matrix_init(&fm, rp.emWidth * L.advance.x, rp.emWidth * L.advance.y,
                    rp.emHeight * L.down.x, rp.emHeight * L.down.y, 0, 0);
  cairo_matrix_init_identity(&ctm);
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
  cairo_scaled_font_t* sf = cairo_scaled_font_create(CairoFace(pf), &fm, &ctm, fo);
  cairo_font_options_destroy(fo);
  L.font = std::shared_ptr<cairo_scaled_font_t>(sf, cairo_scaled_font_destroy);

  // Glyphs and advances.
  bool pdy = options & ETO_PDY;
  bool glyphIndex = options & ETO_GLYPH_INDEX;
  std::vector<uint16_t> indices;
  if (!glyphIndex) indices = pf.GetGlyphIndicesW(text, 0);
  std::vector<PlacedGlyph> glyphs;
  double pen = 0, penY = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    PlacedGlyph pg;
    pg.index = glyphIndex ? text[i] : (i < indices.size() ? indices[i] : 0);
    pg.x = pen;
    pg.y = penY;
    size_t k = i * (pdy ? 2 : 1);
    double adv;
    if (k < dx.size()) {
      adv = dx[k] * unitX;
      if (pdy && k + 1 < dx.size()) penY += dx[k + 1] * unitY;
    } else if (glyphIndex) {
      cairo_glyph_t cg{pg.index, 0, 0};
      cairo_text_extents_t te;
      cairo_scaled_font_glyph_extents(sf, &cg, 1, &te);
      adv = te.x_advance * L.advance.x + te.y_advance * L.advance.y;
    } else {
      adv = pf.GetCharABCWidth(text[i]).Advance() + st.textCharExtra * unitX;
    }
    glyphs.push_back(pg);
    pen += adv;
  }
  L.width = pen;

  PointF r = t.Apply(ref);
  double shift = 0;
  uint32_t align = st.textAlign;
  if ((align & TA_CENTER) == TA_CENTER)
    shift = -pen / 2;
  else if (align & TA_RIGHT)
    shift = -pen;
  double vshift = 0;
  if ((align & TA_BASELINE) == TA_BASELINE)
    vshift = 0;
  else if (align & TA_BOTTOM)
    vshift = -L.descent;
  else
    vshift = L.ascent;
  L.origin = {r.x + L.advance.x * shift + L.down.x * vshift,
              r.y + L.advance.y * shift + L.down.y * vshift};
  for (auto& g : glyphs) {
    double gx = g.x, gy = g.y;
    g.x = L.origin.x + L.advance.x * gx - L.down.x * gy;
    g.y = L.origin.y + L.advance.y * gx - L.down.y * gy;
  }
  L.glyphs = std::move(glyphs);
  // The current position moves by the run's width (right-aligned runs
  // leave it where they started).
  double logicalWidth = unitX > 0 ? pen / unitX : 0;
  L.nextLogical = ref;
  if (!(align & TA_RIGHT)) L.nextLogical.x += logicalWidth;
  return L;
}

PathData TextRenderer::Outline(const TextLayout& layout) {
  PathData out;
  if (!layout.font || layout.glyphs.empty()) return out;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(s);
  cairo_set_scaled_font(cr, layout.font.get());
  std::vector<cairo_glyph_t> gs;
  for (auto& g : layout.glyphs) gs.push_back({g.index, g.x, g.y});
  cairo_glyph_path(cr, gs.data(), int(gs.size()));
  cairo_path_t* path = cairo_copy_path(cr);
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    cairo_path_data_t* d = &path->data[i];
    switch (d->header.type) {
      case CAIRO_PATH_MOVE_TO: out.MoveTo({d[1].point.x, d[1].point.y}); break;
      case CAIRO_PATH_LINE_TO: out.LineTo({d[1].point.x, d[1].point.y}); break;
      case CAIRO_PATH_CURVE_TO:
        out.BezierTo({d[1].point.x, d[1].point.y}, {d[2].point.x, d[2].point.y},
                     {d[3].point.x, d[3].point.y});
        break;
      case CAIRO_PATH_CLOSE_PATH: out.CloseFigure(); break;
    }
  }
  cairo_path_destroy(path);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return out;
}

}  // namespace sw::gdi

// Fontconfig loses a few bytes for good while parsing its configuration
// files; the leak checker must not blame the programs that use it.
// Weak, so that a program with suppressions of its own keeps them.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libexpat.so\n";
}
