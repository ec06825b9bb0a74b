// Helpers of the canvas tests: metafiles written record by record, played
// through the canvas into a movie, and the movie written, read back and
// listed as JSON.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "canvas/canvas_render.h"
#include "movie/flash_movie.h"
#include "platform/gdi/emf.h"
#include "platform/gdi/emf_writer.h"
#include "platform/gdi/font/font_types.h"

namespace canvas_test {

using sw::gdi::Point;
using sw::gdi::Rect;

// A metafile of w x h pixels (96 dpi reference device), written record by
// record; the header names 16 handles.
class EmfBuilder {
 public:
  explicit EmfBuilder(int32_t w = 192, int32_t h = 96);
  EmfBuilder& Rec(uint32_t type, std::initializer_list<int32_t> params);
  // Bounds, count, points (32-bit or 16-bit).
  EmfBuilder& Poly(uint32_t type, const Rect& bounds, const std::vector<Point>& points);
  // Bounds, part count, point count, counts, points.
  EmfBuilder& PolyPoly(uint32_t type, const Rect& bounds, const std::vector<std::vector<Point>>& parts,
                       int32_t totalOverride = -1);
  EmfBuilder& Raw(uint32_t type, const std::vector<uint8_t>& body);
  EmfBuilder& Pen(uint32_t index, uint32_t style, int32_t width, uint32_t color);
  EmfBuilder& Brush(uint32_t index, uint32_t style, uint32_t color, uint32_t hatch = 0);
  EmfBuilder& Select(uint32_t index);
  EmfBuilder& Stock(int number) { return Select(0x80000000u | uint32_t(number)); }
  EmfBuilder& Comment(const std::string& text);
  // EMR_EXTCREATEFONTINDIRECTW of the logical font.
  EmfBuilder& Font(uint32_t index, const sw::gdi::LogFont& font);
  // EMR_EXTTEXTOUTW / EMR_EXTTEXTOUTA (the bytes as they stand): an
  // EMRTEXT at `ref` with options, rectangle and advances (none when
  // empty), strings and advances where the EMRTEXT points.
  EmfBuilder& TextW(Point ref, std::u16string_view text, uint32_t options = 0, const Rect& rect = {},
                    const std::vector<int32_t>& dx = {}, uint32_t mode = 1, const Rect& bounds = {});
  EmfBuilder& TextA(Point ref, std::string_view bytes, uint32_t options = 0, const Rect& rect = {},
                    const std::vector<int32_t>& dx = {});
  // EMR_SMALLTEXTOUT: the rectangle unless options has 0x100, the
  // characters 8-bit (the low bytes of `text`) with 0x200, else 16-bit.
  EmfBuilder& SmallText(Point ref, uint32_t options, std::u16string_view text, const Rect& rect = {});
  sw::gdi::EnhMetaFile Finish();

 private:
  sw::gdi::EmfWriter w_;
};

struct Played {
  std::unique_ptr<sw::TFlashMovie> movie;
  nlohmann::json dump;            // the written movie read back, as JSON
  std::vector<sw::TCanvasTrace> trace;
  std::vector<uint8_t> file;
};

// Plays the metafiles into a movie (RenderMetafiles), writes it, reads it
// back through the stream reader and lists it. Expects the reader to find
// every record it wrote.
Played Play(const std::vector<sw::gdi::EnhMetaFile>& metafiles, uint32_t rasterOptions = 0, bool jpeg = false,
            int32_t width = 0, bool embedFonts = true);
// Writes a movie, reads it back and lists it as JSON.
nlohmann::json Dump(sw::TFlashMovie& movie, std::vector<uint8_t>* file = nullptr);

// The tags of the dump whose name is `name`, nested ones included.
std::vector<nlohmann::json> Tags(const nlohmann::json& dump, const std::string& name);
// The DefineShape* tags in file order.
std::vector<nlohmann::json> Shapes(const nlohmann::json& dump);
// A shape's "record" texts.
std::vector<std::string> Records(const nlohmann::json& shape);

}  // namespace canvas_test
