#include "text.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>

#include "dc.h"

namespace sw::gdi {

namespace {

std::string Utf8(std::u16string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

TextRenderer::TextRenderer() = default;

TextRenderer::~TextRenderer() {
  for (auto& [k, f] : faces_) cairo_font_face_destroy(f);
}

cairo_font_face_t* TextRenderer::Face(const LogFont& lf) {
  std::string name = Utf8(lf.faceName);
  if (name.empty()) name = "Arial";
  bool bold = lf.weight >= 600, italic = lf.italic != 0;
  auto key = std::make_tuple(name, bold, italic);
  if (auto it = faces_.find(key); it != faces_.end()) return it->second;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* match = FcFontMatch(nullptr, pat, &res);
  cairo_font_face_t* face =
      cairo_ft_font_face_create_for_pattern(match ? match : pat);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pat);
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
  // Font size in device pixels.
  double h = std::fabs(double(lf.height));
  if (h == 0) h = 16;
  double hd = std::clamp(dc.DeviceLengthY(h), 0.0, 4096.0);
  double angle = lf.escapement / 10.0 * M_PI / 180.0;
  // Direction of the baseline in device space: the logical x axis (which
  // follows the world transform in the advanced mode) turned by the
  // escapement.
  double base = 0;
  if (st.graphicsMode == GM_ADVANCED) base = std::atan2(-t.eM12, t.eM11);
  double th = angle + base;
  L.advance = {std::cos(th), -std::sin(th)};
  L.down = {std::sin(th), std::cos(th)};

  cairo_font_face_t* face = Face(lf);
  cairo_matrix_t unit, ctm;
  cairo_matrix_init_identity(&ctm);
  cairo_matrix_init_scale(&unit, 1, 1);
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
  cairo_scaled_font_t* probe = cairo_scaled_font_create(face, &unit, &ctm, fo);
  cairo_font_extents_t fe;
  cairo_scaled_font_extents(probe, &fe);
  double em = hd;
  double avgRatio = 0.5;
  double ulPos = -0.1, ulThick = 0.05, stPos = 0.26, stThick = 0.05;
  if (FT_Face ft = cairo_ft_scaled_font_lock_face(probe)) {
    double upem = ft->units_per_EM ? ft->units_per_EM : 2048;
    if (lf.height > 0) {
      // A positive height is the cell height: ascent plus descent.
      auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
      double cell = os2 ? double(os2->usWinAscent + os2->usWinDescent) / upem
                        : fe.ascent + fe.descent;
      if (cell > 0) em = hd / cell;
    }
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2))) {
      if (os2->xAvgCharWidth > 0) avgRatio = os2->xAvgCharWidth / upem;
      stPos = os2->yStrikeoutPosition / upem;
      stThick = os2->yStrikeoutSize / upem;
    }
    ulPos = ft->underline_position / upem;
    ulThick = ft->underline_thickness / upem;
    cairo_ft_scaled_font_unlock_face(probe);
  }
  double sx = 1;
  if (lf.width != 0 && em > 0) {
    double wd = dc.DeviceLengthX(std::fabs(double(lf.width)));
    sx = std::clamp(wd / (em * avgRatio), 0.05, 20.0);
  }
  cairo_matrix_t fm;
  cairo_matrix_init(&fm, em * sx * L.advance.x, em * sx * L.advance.y,
                    em * L.down.x, em * L.down.y, 0, 0);
  cairo_scaled_font_t* sf = cairo_scaled_font_create(face, &fm, &ctm, fo);
  cairo_scaled_font_destroy(probe);
  cairo_font_options_destroy(fo);
  L.font = std::shared_ptr<cairo_scaled_font_t>(sf, cairo_scaled_font_destroy);
  L.ascent = fe.ascent * em;
  L.descent = fe.descent * em;
  if (FT_Face ft = cairo_ft_scaled_font_lock_face(sf)) {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    double upem = ft->units_per_EM ? ft->units_per_EM : 2048;
    if (os2) {
      // GDI's tmAscent and tmDescent come from the Windows metrics.
      L.ascent = os2->usWinAscent / upem * em;
      L.descent = os2->usWinDescent / upem * em;
    }
    cairo_ft_scaled_font_unlock_face(sf);
  }
  L.underlinePos = -ulPos * em;
  L.underlineThickness = std::max(1.0, ulThick * em);
  L.strikePos = stPos * em;
  L.strikeThickness = std::max(1.0, stThick * em);
  L.underline = lf.underline;
  L.strikeOut = lf.strikeOut;

  // Glyphs and advances.
  bool pdy = options & ETO_PDY;
  bool glyphIndex = options & ETO_GLYPH_INDEX;
  double unitX = dc.DeviceLengthX(1);
  std::vector<PlacedGlyph> glyphs;
  std::vector<PointF> offsets;  // device offset of each glyph from origin
  double pen = 0, penY = 0;
  FT_Face ft = cairo_ft_scaled_font_lock_face(sf);
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    size_t units = 1;
    if (!glyphIndex && c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() &&
        text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      units = 2;
    }
    unsigned long g = c;
    if (!glyphIndex && ft) {
      g = FT_Get_Char_Index(ft, c);
      if (!g && c < 0x100) g = FT_Get_Char_Index(ft, 0xF000 + c);  // symbol fonts
    }
    PlacedGlyph pg;
    pg.index = g;
    pg.x = pen;
    pg.y = penY;
    glyphs.push_back(pg);
    double adv = 0, advY = 0;
    bool haveDx = false;
    for (size_t u = 0; u < units; ++u) {
      size_t k = (i + u) * (pdy ? 2 : 1);
      if (k < dx.size()) {
        adv += dx[k] * unitX;
        if (pdy && k + 1 < dx.size()) advY += dx[k + 1] * dc.DeviceLengthY(1);
        haveDx = true;
      }
    }
    if (!haveDx) {
      cairo_glyph_t cg{g, 0, 0};
      cairo_text_extents_t te;
      cairo_scaled_font_glyph_extents(sf, &cg, 1, &te);
      adv = te.x_advance * L.advance.x + te.y_advance * L.advance.y +
            st.textCharExtra * unitX;
    }
    pen += adv;
    penY += advY;
    i += units - 1;
  }
  if (ft) cairo_ft_scaled_font_unlock_face(sf);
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
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libexpat.so\n";
}
