/*
 * Builds test metafiles and turns rendered movies into JSON for the assertions. Each EmfBuilder
 * method opens a record on the EmfWriter, writes its fields and closes it, returning the builder
 * so calls chain, and Finish yields the metafile. Play hands metafiles to RenderMetafiles with
 * options that also collect the traces. Dump then writes the movie, reads it back through the SWF
 * stream reader and parses the reader's JSON listing. Tags, Shapes and Records search that
 * listing.
 */
#include "canvas_test_util.h"

#include <gtest/gtest.h>

#include <sstream>

#include "swf/stream_reader.h"
#include "swf/swf_dump.h"

namespace canvas_test {

using namespace sw::gdi;

// The frame is in 0.01 mm at 96 dpi: 192 x 96 pixels gives 192 * 2540 / 96 - 1 = 5079 by 96 * 2540
// / 96 - 1 = 2539. Marking handle 15 as used is what makes the header name the 16 handles.
EmfBuilder::EmfBuilder(int32_t w, int32_t h) : w_(Rect{0, 0, w * 2540 / 96 - 1, h * 2540 / 96 - 1}) {
  w_.UseHandle(15);
}

// Each parameter becomes one 32-bit field after the record's type and size.
EmfBuilder& EmfBuilder::Rec(uint32_t type, std::initializer_list<int32_t> params) {
  w_.Simple(type, params);
  return *this;
}

EmfBuilder& EmfBuilder::Poly(uint32_t type, const Rect& bounds, const std::vector<Point>& points) {
  // The 16-bit poly records form one contiguous range of type numbers, so one comparison picks the
  // point width; coordinates outside int16 wrap when cast.
  bool small = type >= EMR_POLYBEZIER16 && type <= EMR_POLYDRAW16;
  ByteWriter& b = w_.Begin(type);
  b.WriteRect(bounds);
  b.U32(uint32_t(points.size()));
  for (Point p : points) {
    if (small) {
      b.I16(int16_t(p.x));
      b.I16(int16_t(p.y));
    } else {
      b.WritePoint(p);
    }
  }
  w_.End();
  return *this;
}

EmfBuilder& EmfBuilder::PolyPoly(uint32_t type, const Rect& bounds, const std::vector<std::vector<Point>>& parts,
                                 int32_t totalOverride) {
  bool small = type >= EMR_POLYBEZIER16 && type <= EMR_POLYDRAW16;
  ByteWriter& b = w_.Begin(type);
  b.WriteRect(bounds);
  b.U32(uint32_t(parts.size()));
  uint32_t total = 0;
  for (auto& p : parts) total += uint32_t(p.size());
  // A non-negative totalOverride writes a point count that disagrees with the parts, for tests of
  // inconsistent records; the default -1 writes the real sum.
  b.U32(totalOverride >= 0 ? uint32_t(totalOverride) : total);
  for (auto& p : parts) b.U32(uint32_t(p.size()));
  for (auto& part : parts)
    for (Point p : part) {
      if (small) {
        b.I16(int16_t(p.x));
        b.I16(int16_t(p.y));
      } else {
        b.WritePoint(p);
      }
    }
  w_.End();
  return *this;
}

EmfBuilder& EmfBuilder::Raw(uint32_t type, const std::vector<uint8_t>& body) {
  // The body goes out unchanged after the record header, so callers keep it a multiple of 4 bytes,
  // as DibPattern and MonoBrushBody do.
  w_.Begin(type).Bytes(body);
  w_.End();
  return *this;
}

EmfBuilder& EmfBuilder::Pen(uint32_t index, uint32_t style, int32_t width, uint32_t color) {
  return Rec(EMR_CREATEPEN, {int32_t(index), int32_t(style), width, 0, int32_t(color)});
}

EmfBuilder& EmfBuilder::Brush(uint32_t index, uint32_t style, uint32_t color, uint32_t hatch) {
  return Rec(EMR_CREATEBRUSHINDIRECT, {int32_t(index), int32_t(style), int32_t(color), int32_t(hatch)});
}

EmfBuilder& EmfBuilder::Select(uint32_t index) { return Rec(EMR_SELECTOBJECT, {int32_t(index)}); }

// The data size counts the unpadded text, and padding follows it; a text starting with "EMF+" is
// what makes the canvas report an EMF+ file in the state test.
EmfBuilder& EmfBuilder::Comment(const std::string& text) {
  ByteWriter& b = w_.Begin(EMR_GDICOMMENT);
  b.U32(uint32_t(text.size()));
  b.Bytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  b.Pad(4);
  w_.End();
  return *this;
}

EmfBuilder& EmfBuilder::Font(uint32_t index, const LogFont& font) {
  ByteWriter& b = w_.Begin(EMR_EXTCREATEFONTINDIRECTW);
  b.U32(index);
  b.Bytes(font.ToLogFontW());
  w_.End();
  return *this;
}

namespace {
void WriteText(ByteWriter& b, Point ref, uint32_t count, std::span<const uint8_t> chars, uint32_t options,
               const Rect& rect, const std::vector<int32_t>& dx, uint32_t mode, const Rect& bounds) {
  // 76 is where the string starts from the record's start: 8 header + 16 bounds + 4 mode + 8
  // scales = 36, then the EMRTEXT's reference 8, count 4, string offset 4, options 4, rectangle 16
  // and advance offset 4 = 40.
  const uint32_t head = 76;
  b.WriteRect(bounds);
  b.U32(mode);
  b.F32(1);
  b.F32(1);
  b.WritePoint(ref);
  b.U32(count);
  b.U32(head);
  b.U32(options);
  b.WriteRect(rect);
  // Advances follow the string rounded up to 4 bytes: three UTF-16 characters are 6 bytes, giving
  // 76 + 8 = 84; the offset is 0 when there are none.
  b.U32(dx.empty() ? 0 : uint32_t(head + ((chars.size() + 3) & ~size_t(3))));
  b.Bytes(chars);
  b.Pad(4);
  for (int32_t d : dx) b.I32(d);
}
}  // namespace

EmfBuilder& EmfBuilder::TextW(Point ref, std::u16string_view text, uint32_t options, const Rect& rect,
                              const std::vector<int32_t>& dx, uint32_t mode, const Rect& bounds) {
  // Each UTF-16 unit goes out low byte first.
  std::vector<uint8_t> chars;
  for (char16_t c : text) {
    chars.push_back(uint8_t(c));
    chars.push_back(uint8_t(c >> 8));
  }
  WriteText(w_.Begin(EMR_EXTTEXTOUTW), ref, uint32_t(text.size()), chars, options, rect, dx, mode, bounds);
  w_.End();
  return *this;
}

EmfBuilder& EmfBuilder::TextA(Point ref, std::string_view bytes, uint32_t options, const Rect& rect,
                              const std::vector<int32_t>& dx) {
  std::span<const uint8_t> chars(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  WriteText(w_.Begin(EMR_EXTTEXTOUTA), ref, uint32_t(bytes.size()), chars, options, rect, dx, GM_COMPATIBLE, {});
  w_.End();
  return *this;
}

EmfBuilder& EmfBuilder::SmallText(Point ref, uint32_t options, std::u16string_view text, const Rect& rect) {
  ByteWriter& b = w_.Begin(EMR_SMALLTEXTOUT);
  b.WritePoint(ref);
  b.U32(uint32_t(text.size()));
  b.U32(options);
  b.U32(GM_COMPATIBLE);
  b.F32(1);
  b.F32(1);
  if (!(options & 0x100)) b.WriteRect(rect);
  for (char16_t c : text) {
    if (options & 0x200) b.U8(uint8_t(c));
    else b.U16(c);
  }
  b.Pad(4);
  w_.End();
  return *this;
}

EnhMetaFile EmfBuilder::Finish() { return w_.Finish(); }

// Traces are appended to p.trace in the order the callback receives them.
Played Play(const std::vector<EnhMetaFile>& metafiles, uint32_t rasterOptions, bool jpeg, int32_t width,
            bool embedFonts) {
  Played p;
  sw::TCanvasRenderOptions options;
  options.EmbedFonts = embedFonts;
  options.RasterOptions = rasterOptions;
  options.Jpeg = jpeg;
  options.Width = width;
  options.OnTrace = [&p](size_t, const sw::TCanvasTrace& t) { p.trace.push_back(t); };
  p.movie = sw::RenderMetafiles(metafiles, options);
  p.dump = Dump(*p.movie, &p.file);
  return p;
}

// MakeStream is called before SaveToStream; the written bytes are copied to *file when asked, then
// parsed, and a truncated tag fails the calling test without stopping it.
nlohmann::json Dump(sw::TFlashMovie& movie, std::vector<uint8_t>* file) {
  movie.MakeStream();
  sw::TMemoryStream out;
  movie.SaveToStream(out);
  std::vector<uint8_t> bytes = out.Bytes();
  if (file) *file = bytes;
  sw::TMemoryStream in(bytes);
  sw::TSWFStreamReader reader(in);
  reader.ParseTags(true, false);
  for (int i = 0; i < reader.TagCount(); ++i) EXPECT_FALSE(reader.TagInfo(i).Truncated) << "tag " << i;
  std::ostringstream json;
  sw::DumpSWFJson(reader, json);
  return nlohmann::json::parse(json.str());
}

namespace {
// Depth first: a tag is pushed before the tags nested in it. The name "DefineShape*" matches any
// name beginning with "DefineShape" (rfind at 0 is a prefix test), such as DefineShape3.
void Collect(const nlohmann::json& tags, const std::string& name, std::vector<nlohmann::json>& out) {
  for (const auto& t : tags) {
    if (t.value("name", "") == name || (name == "DefineShape*" && t.value("name", "").rfind("DefineShape", 0) == 0))
      out.push_back(t);
    if (t.contains("tags")) Collect(t["tags"], name, out);
  }
}
}  // namespace

std::vector<nlohmann::json> Tags(const nlohmann::json& dump, const std::string& name) {
  std::vector<nlohmann::json> out;
  Collect(dump["tags"], name, out);
  return out;
}

std::vector<nlohmann::json> Shapes(const nlohmann::json& dump) { return Tags(dump, "DefineShape*"); }

// The dump holds a lone record as a string and several as an array; a shape without records gives
// an empty list.
std::vector<std::string> Records(const nlohmann::json& shape) {
  std::vector<std::string> out;
  const auto& f = shape["fields"];
  if (!f.contains("record")) return out;
  if (f["record"].is_array())
    for (const auto& r : f["record"]) out.push_back(r.get<std::string>());
  else
    out.push_back(f["record"].get<std::string>());
  return out;
}

}  // namespace canvas_test
