// Text layout for ExtTextOutW: the selected font resolved to a scalable
// face, glyphs placed in device space with the advances, alignment and
// escapement GDI uses.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "path.h"
#include "platform/gdi/font/physical_font.h"
#include "types.h"

typedef struct _cairo_scaled_font cairo_scaled_font_t;
typedef struct _cairo_font_face cairo_font_face_t;

namespace sw::gdi {

class DeviceContext;

struct PlacedGlyph {
  unsigned long index = 0;
  double x = 0, y = 0;  // device
};

struct TextLayout {
  std::shared_ptr<cairo_scaled_font_t> font;
  std::vector<PlacedGlyph> glyphs;
  PointF origin;       // device: start of the baseline
  PointF advance{1, 0};  // device unit vector along the baseline
  PointF down{0, 1};   // device unit vector from baseline towards descent
  double width = 0;    // device length of the run
  double ascent = 0, descent = 0;  // device
  double underlinePos = 0, underlineThickness = 1;  // below baseline
  double strikePos = 0, strikeThickness = 1;        // above baseline
  double emHeight = 0;  // device pixels per em
  bool underline = false, strikeOut = false;
  PointF nextLogical;  // current position after the run (TA_UPDATECP)
};

class TextRenderer {
 public:
  TextRenderer();
  ~TextRenderer();
  TextLayout Layout(const DeviceContext& dc, PointF logicalRef,
                    uint32_t options, std::u16string_view text,
                    std::span<const int32_t> dx);
  // Glyph outlines of a layout as a device path.
  PathData Outline(const TextLayout& layout);
  // The font realised at its size in device pixels (what GDI selects into
  // the device), through the font layer.
  const PhysicalFont& Realise(const LogFont& deviceFont);

 private:
  cairo_font_face_t* CairoFace(const PhysicalFont& font);
  struct Realised {
    LogFont log;
    PhysicalFont font;
  };
  std::vector<Realised> fonts_;  // most recent last
  std::map<std::pair<const void*, int>, cairo_font_face_t*> faces_;
};

}  // namespace sw::gdi
