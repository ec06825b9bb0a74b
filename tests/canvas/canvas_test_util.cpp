#include "canvas_test_util.h"

#include <gtest/gtest.h>

#include <sstream>

#include "swf/stream_reader.h"
#include "swf/swf_dump.h"

namespace canvas_test {

using namespace sw::gdi;

EmfBuilder::EmfBuilder(int32_t w, int32_t h) : w_(Rect{0, 0, w * 2540 / 96 - 1, h * 2540 / 96 - 1}) {
  w_.UseHandle(15);
}

EmfBuilder& EmfBuilder::Rec(uint32_t type, std::initializer_list<int32_t> params) {
  w_.Simple(type, params);
  return *this;
}

EmfBuilder& EmfBuilder::Poly(uint32_t type, const Rect& bounds, const std::vector<Point>& points) {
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

EmfBuilder& EmfBuilder::Comment(const std::string& text) {
  ByteWriter& b = w_.Begin(EMR_GDICOMMENT);
  b.U32(uint32_t(text.size()));
  b.Bytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  b.Pad(4);
  w_.End();
  return *this;
}

EnhMetaFile EmfBuilder::Finish() { return w_.Finish(); }

Played Play(const std::vector<EnhMetaFile>& metafiles, uint32_t rasterOptions, bool jpeg, int32_t width) {
  Played p;
  sw::TCanvasRenderOptions options;
  options.RasterOptions = rasterOptions;
  options.Jpeg = jpeg;
  options.Width = width;
  options.OnTrace = [&p](size_t, const sw::TCanvasTrace& t) { p.trace.push_back(t); };
  p.movie = sw::RenderMetafiles(metafiles, options);
  p.movie->MakeStream();
  sw::TMemoryStream out;
  p.movie->SaveToStream(out);
  p.file = out.Bytes();
  sw::TMemoryStream in(p.file);
  sw::TSWFStreamReader reader(in);
  reader.ParseTags(true, false);
  for (int i = 0; i < reader.TagCount(); ++i) EXPECT_FALSE(reader.TagInfo(i).Truncated) << "tag " << i;
  std::ostringstream json;
  sw::DumpSWFJson(reader, json);
  p.dump = nlohmann::json::parse(json.str());
  return p;
}

namespace {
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
