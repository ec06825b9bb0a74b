#include "swf_dump.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "codepage.h"
#include "font_tags.h"
#include "tag_registry.h"

namespace sw {
namespace {

// Length of the valid UTF-8 sequence at text[i], or 0.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  uint32_t cp = n == 1 ? c : c & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    unsigned char x = static_cast<unsigned char>(text[i + k]);
    if ((x & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (x & 0x3F);
  }
  static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0;
  return n;
}

std::string JsonValue(const TTagDescriber::Value& v) {
  if (auto* s = std::get_if<std::string>(&v)) return JsonString(*s);
  if (auto* d = std::get_if<double>(&v)) {
    if (!std::isfinite(*d)) return "null";
    return DescribeValueText(v);
  }
  return DescribeValueText(v);
}

uint16_t DisplayCode(const TSWFTagInfo& info) {
  return info.TagObject() ? info.TagObject()->FileTagID() : info.TagID;
}

const char* Signature(const TSWFStreamReader& reader) {
  switch (reader.Compression()) {
    case TSWFCompression::Lzma: return "ZWS";
    case TSWFCompression::Zlib: return "CWS";
    default: return "FWS";
  }
}

std::string ErrorOf(const TSWFTagInfo& info) {
  if (info.TagID != kByteCodeTagID && !info.Truncated) return {};
  if (auto* raw = dynamic_cast<const TSWFByteCodeTag*>(info.TagObject())) return raw->Description;
  return info.Truncated ? "Record body runs past the end of the file" : "";
}

using TFontCharacters = std::map<uint16_t, std::u16string>;

// The characters a font's code table stands for: 16-bit codes as they are,
// 8-bit ones through the system code page.
std::u16string CodeCharacters(const std::vector<uint16_t>& codes, bool wide) {
  std::u16string out;
  for (uint16_t code : codes) {
    if (wide || code > 255) {
      out += static_cast<char16_t>(code);
    } else {
      char c = static_cast<char>(code);
      std::u16string w = WidenFromCodePage(std::string_view(&c, 1));
      out += w.empty() ? u'\uFFFD' : w[0];
    }
  }
  return out;
}

void CollectFonts(const std::vector<std::unique_ptr<TSWFTagInfo>>* list, const TSWFStreamReader* reader,
                  TFontCharacters& fonts) {
  int count = reader ? reader->TagCount() : static_cast<int>(list->size());
  for (int i = 0; i < count; ++i) {
    const TSWFTagInfo& info = reader ? reader->TagInfo(i) : *(*list)[static_cast<size_t>(i)];
    if (auto* f2 = dynamic_cast<const TSWFDefineFont2*>(info.TagObject()))
      fonts[f2->FontId] = CodeCharacters(f2->CodeTable, f2->WideCodes);
    else if (auto* fi = dynamic_cast<const TSWFDefineFontInfo*>(info.TagObject()))
      fonts[fi->FontId] = CodeCharacters(fi->CodeTable, fi->WideCodes);
    if (!info.SubTags.empty()) CollectFonts(&info.SubTags, nullptr, fonts);
  }
}

void TextTags(const std::vector<std::unique_ptr<TSWFTagInfo>>* list, const TSWFStreamReader* reader,
              int depth, const TFontCharacters& fonts, std::ostream& out) {
  int count = reader ? reader->TagCount() : static_cast<int>(list->size());
  for (int i = 0; i < count; ++i) {
    const TSWFTagInfo& info = reader ? reader->TagInfo(i) : *(*list)[static_cast<size_t>(i)];
    uint16_t code = DisplayCode(info);
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    char head[160];
    if (reader) {
      std::snprintf(head, sizeof head, "[%d] offset %lld frame %d ", i,
                    static_cast<long long>(reader->BodyOffset() + info.Position), info.FrameNumber);
    } else {
      std::snprintf(head, sizeof head, "[%d] ", i);
    }
    line += head;
    line += std::string(TagName(code)) + " (" + std::to_string(code) + ") length " + std::to_string(info.BodySize);
    if (info.TagObject()) {
      TTagDescriber d;
      d.FontCharacters = &fonts;
      info.TagObject()->Describe(d);
      for (const auto& [name, value] : d.Fields()) line += " " + name + "=" + DescribeValueText(value);
    }
    std::string error = ErrorOf(info);
    if (!error.empty() && (info.TagID == kByteCodeTagID || info.Truncated)) line += " error: " + error;
    out << line << '\n';
    if (!info.SubTags.empty()) TextTags(&info.SubTags, nullptr, depth + 1, fonts, out);
  }
}

void JsonTags(const std::vector<std::unique_ptr<TSWFTagInfo>>* list, const TSWFStreamReader* reader,
              const TFontCharacters& fonts, std::ostream& out) {
  out << '[';
  int count = reader ? reader->TagCount() : static_cast<int>(list->size());
  for (int i = 0; i < count; ++i) {
    const TSWFTagInfo& info = reader ? reader->TagInfo(i) : *(*list)[static_cast<size_t>(i)];
    uint16_t code = DisplayCode(info);
    if (i) out << ',';
    out << "{\"code\":" << code << ",\"name\":" << JsonString(TagName(code)) << ",\"length\":" << info.BodySize;
    if (reader) {
      out << ",\"offset\":" << reader->BodyOffset() + info.Position << ",\"frame\":" << info.FrameNumber;
    }
    if (info.TagObject()) {
      TTagDescriber d;
      d.FontCharacters = &fonts;
      info.TagObject()->Describe(d);
      // Fields of one name that occur more than once become an array.
      std::map<std::string, int> seen;
      for (const auto& f : d.Fields()) ++seen[f.first];
      out << ",\"fields\":{";
      bool first = true;
      std::map<std::string, bool> done;
      for (const auto& [name, value] : d.Fields()) {
        if (done[name]) continue;
        done[name] = true;
        if (!first) out << ',';
        first = false;
        out << JsonString(name) << ':';
        if (seen[name] == 1) {
          out << JsonValue(value);
          continue;
        }
        out << '[';
        bool firstItem = true;
        for (const auto& [n2, v2] : d.Fields()) {
          if (n2 != name) continue;
          if (!firstItem) out << ',';
          firstItem = false;
          out << JsonValue(v2);
        }
        out << ']';
      }
      out << '}';
    }
    std::string error = ErrorOf(info);
    if (!error.empty()) out << ",\"error\":" << JsonString(error);
    if (!info.SubTags.empty()) {
      out << ",\"tags\":";
      JsonTags(&info.SubTags, nullptr, fonts, out);
    }
    out << '}';
  }
  out << ']';
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    char buf[8];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c == '\n') {
      out += "\\n"; ++i;
    } else if (c == '\r') {
      out += "\\r"; ++i;
    } else if (c == '\t') {
      out += "\\t"; ++i;
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if (size_t n = Utf8SequenceLength(text, i)) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
      ++i;
    }
  }
  out += '"';
  return out;
}

void DumpSWFText(const TSWFStreamReader& reader, std::ostream& out) {
  TRect r = reader.MovieRectTwips();
  out << "signature " << Signature(reader) << '\n';
  out << "version " << int(reader.Version()) << '\n';
  out << "length " << reader.FileLength() << '\n';
  out << "frame rectangle (twips) xmin=" << r.Left << " ymin=" << r.Top << " xmax=" << r.Right << " ymax=" << r.Bottom
      << '\n';
  out << "frame rate " << DescribeValueText(reader.FPS()) << '\n';
  out << "frame count " << reader.FrameCount() << '\n';
  out << "records " << reader.TagCount() << '\n';
  TFontCharacters fonts;
  CollectFonts(nullptr, &reader, fonts);
  TextTags(nullptr, &reader, 0, fonts, out);
}

void DumpSWFJson(const TSWFStreamReader& reader, std::ostream& out) {
  TRect r = reader.MovieRectTwips();
  out << "{\"header\":{\"signature\":" << JsonString(Signature(reader))
      << ",\"version\":" << int(reader.Version()) << ",\"length\":" << reader.FileLength()
      << ",\"frameRect\":{\"xmin\":" << r.Left << ",\"ymin\":" << r.Top << ",\"xmax\":" << r.Right
      << ",\"ymax\":" << r.Bottom << "},\"frameRate\":" << DescribeValueText(reader.FPS())
      << ",\"frameCount\":" << reader.FrameCount() << "},\"tags\":";
  TFontCharacters fonts;
  CollectFonts(nullptr, &reader, fonts);
  JsonTags(nullptr, &reader, fonts, out);
  out << "}\n";
}

}  // namespace sw
