// Embedded glyphs: which characters a font writes and with which codes,
// the outlines and advances read from the face, and the version a wide code
// needs.
#include <gtest/gtest.h>

#include <map>

#include "font_test_util.h"
#include "movie/flash_font.h"
#include "movie/flash_movie.h"
#include "swf/codepage.h"

namespace {

using namespace sw;

// A step adds characters to a font, as 8-bit bytes through AddChars or as UTF-16 through
// AddWideChars; wide says which field is used.
struct Step {
  bool wide;
  std::string chars;       // 8-bit, Windows-1252
  std::u16string wideChars;
};
Step Narrow(std::string s) { return {false, std::move(s), {}}; }
Step Wide(std::u16string s) { return {true, {}, std::move(s)}; }

// "abc then b" shows a repeated character raises its count without adding a code. "unordered"
// shows the codes are sorted. "8-bit then wide" shows one wide step makes the whole font wide and
// keeps earlier counts. "device font" writes no codes.
TEST(UsedGlyphs, OnlyTheCharactersTextsAskedForAreWrittenInCodeOrder) {
  struct Case {
    const char* label;
    std::vector<Step> steps;
    bool device;
    std::vector<uint16_t> codes;
    bool wideCodes;
    std::map<uint16_t, uint32_t> used;  // code -> times asked for
  } cases[] = {
      {"abc then b", {Narrow("abc"), Narrow("b")}, false, {'a', 'b', 'c'}, false, {{'a', 1}, {'b', 2}, {'c', 1}}},
      {"no text", {}, false, {}, false, {}},
      {"unordered", {Narrow("cab")}, false, {'a', 'b', 'c'}, false, {}},
      {"code page", {Narrow("\x80" "A\x9f")}, false, {'A', 0x80, 0x9F}, false, {}},
      {"wide", {Wide(u"\u00e9e")}, false, {'e', 0xE9}, true, {}},
      {"8-bit then wide", {Narrow("b"), Wide(u"\u03b2a")}, false, {'a', 'b', 0x3B2}, true, {{'b', 1}}},
      {"wide repeats", {Wide(u"\u03b2\u03b2\u03b2")}, false, {0x3B2}, true, {{0x3B2, 3}}},
      {"device font", {Narrow("abc")}, true, {}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TFlashMovie movie(0, 0, 100, 100, 12);
    movie.SetVersion(8);
    TFlashFont& font = movie.AddFont(u"Arial", false, false, 20, c.device);
    for (const Step& s : c.steps) {
      if (s.wide)
        font.AddWideChars(s.wideChars);
      else
        font.AddChars(s.chars);
    }
    auto tag = font.MakeTag();
    EXPECT_EQ(tag->CodeTable, c.codes);
    // One glyph shape per code keeps the two tables parallel.
    EXPECT_EQ(tag->GlyphShapes.size(), c.codes.size());
    EXPECT_EQ(tag->WideCodes, c.wideCodes);
    for (auto [code, times] : c.used) {
      const TFlashChar* g = font.FindChar(code);
      ASSERT_NE(g, nullptr) << code;
      // Used counts every time a step asked for the character, across steps.
      EXPECT_EQ(g->Used, times) << code;
    }
  }
}

// 255 keeps SWF 5 narrow. 256 raises 5 to 6, and version 4 is raised to 6 as well. Version 7 is
// already high enough and stays.
TEST(UsedGlyphs, CodeOf256OrMoreNeedsSwf6) {
  struct Case {
    uint8_t version;
    uint16_t code;
    uint8_t after;
    bool wide;
  } cases[] = {{5, 255, 5, false}, {5, 256, 6, true}, {4, 0x3B1, 6, true}, {7, 0x3B1, 7, true}};
  for (const Case& c : cases) {
    TFlashMovie movie(0, 0, 100, 100, 12);
    movie.SetVersion(c.version);
    TFlashFont& font = movie.AddFont(u"Arial", false, false, 20, false);
    font.AddChar(c.code);
    EXPECT_EQ(movie.Version(), c.after) << c.code;
    EXPECT_EQ(font.WideCodes, c.wide) << c.code;
  }
}

// The contours of a glyph: the start of each and whether the pen came back
// to it before the next move (or the end).
struct Contours {
  int count = 0;
  bool allClosed = true;
};
// Follows the pen in absolute units: a move-to sets the position outright, while straight edges
// add their delta and curves add control plus anchor delta. Style changes without a move-to
// neither start nor end a contour.
Contours Trace(const TSWFShapeRecordList& records) {
  Contours out;
  int64_t x = 0, y = 0, sx = 0, sy = 0;
  bool open = false;
  auto close = [&] {
    // A contour fails when the pen did not come back to where its move-to started it.
    if (open && (x != sx || y != sy)) out.allClosed = false;
  };
  for (const auto& r : records) {
    if (r->RecordType == kShapeRecordStyleChange) {
      auto& s = static_cast<const TSWFStyleChangeRecord&>(*r);
      if (!s.StateMoveTo) continue;
      close();
      x = sx = s.MoveDeltaX();
      y = sy = s.MoveDeltaY();
      open = true;
      ++out.count;
    } else if (r->RecordType == kShapeRecordStraightEdge) {
      auto& e = static_cast<const TSWFStraightEdgeRecord&>(*r);
      x += e.DeltaX;
      y += e.DeltaY;
    } else if (r->RecordType == kShapeRecordCurvedEdge) {
      auto& e = static_cast<const TSWFCurvedEdgeRecord&>(*r);
      x += e.ControlDeltaX + e.AnchorDeltaX;
      y += e.ControlDeltaY + e.AnchorDeltaY;
    }
  }
  // Checks the last contour, which no later move ends.
  close();
  return out;
}

TEST(GlyphOutlines, ContoursAreClosedAndMirroredIntoYDown) {
  TFlashMovie movie(0, 0, 100, 100, 12);
  TFlashFont& font = movie.AddFont(u"Arial", false, false, 20, false);
  font.AddChars("O.iB ");
  font.LoadGlyphs();
  struct Case {
    char c;
    int contours;
  } cases[] = {{'O', 2}, {'.', 1}, {'i', 2}, {'B', 3}, {' ', 0}};
  for (const Case& k : cases) {
    const TFlashChar* g = font.FindChar(static_cast<uint8_t>(k.c));
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->Loaded);
    Contours c = Trace(g->Outline());
    EXPECT_EQ(c.count, k.contours) << k.c;
    EXPECT_TRUE(c.allClosed) << k.c;
  }
  // "O" stands on the baseline and reaches up: y down, so its points lie at
  // y <= 0 and above -1024 (the em).
  TSWFShapeRecordList copy = CloneShapeRecords(font.FindChar('O')->Outline());
  TFlashEdges probe(copy);
  TRect box = probe.GetBoundsRect();
  EXPECT_LT(box.Top, -700);
  EXPECT_GT(box.Bottom, -40);
  EXPECT_LT(box.Bottom, 40);
  // A space has no outline and still advances.
  EXPECT_TRUE(font.FindChar(' ')->Outline().empty());
  // Advances are in the same 1024-unit em, so more than 200 is a visible gap.
  EXPECT_GT(font.FindChar(' ')->Advance, 200);
}

struct FaceCase {
  const char* label;
  std::u16string face;
  bool bold, italic;
  std::u16string text;
};

// Twelve Liberation cases, three faces times four styles (bit 0 bold, bit 1 italic), then Carlito,
// Caladea, DejaVu Sans for Greek and Cyrillic, and OpenSymbol for symbols.
std::vector<FaceCase> TestFaces() {
  std::vector<FaceCase> out;
  const std::u16string latin = u"Wave & Quill, 2026: fjord!";
  for (const char16_t* face : {u"Liberation Sans", u"Liberation Serif", u"Liberation Mono"})
    for (int style = 0; style < 4; ++style)
      out.push_back({"liberation", face, (style & 1) != 0, (style & 2) != 0, latin});
  out.push_back({"carlito", u"Carlito", false, false, latin});
  out.push_back({"caladea", u"Caladea", false, false, latin});
  out.push_back({"greek", u"DejaVu Sans", false, false, u"\u0391\u03bb\u03c6\u03b1 \u03c9\u03bc\u03ad\u03b3\u03b1"});
  out.push_back({"cyrillic", u"DejaVu Sans", false, false, u"\u0416\u0443\u0440\u043d\u0430\u043b \u0451\u0436"});
  out.push_back({"bullets", u"OpenSymbol", false, false, u"\u2022\u25e6\u25aa\u2013\u2192"});
  return out;
}

TEST(GlyphAdvances, EqualHarfBuzzsOnTheEm) {
  for (const FaceCase& c : TestFaces()) {
    SCOPED_TRACE(Utf16ToUtf8(c.face) + (c.bold ? " bold" : "") + (c.italic ? " italic" : ""));
    TFlashMovie movie(0, 0, 100, 100, 12);
    movie.SetVersion(8);
    TFlashFont& font = movie.AddFont(c.face, c.bold, c.italic, 20, false);
    font.AddWideChars(c.text);
    font.LoadGlyphs();
    // Shaping at 1024 pixels per em gives HarfBuzz advances in the same 1024-unit em the font
    // uses, so they compare directly.
    std::vector<int32_t> hb = fonttest::HbAdvances(fonttest::FaceFile(c.face, c.bold, c.italic), Utf16ToUtf8(c.text), 1024);
    // Every character here is a single UTF-16 unit, so the counts match only if hb-shape gives one
    // glyph per character.
    ASSERT_EQ(hb.size(), c.text.size());
    for (size_t i = 0; i < c.text.size(); ++i) {
      const TFlashChar* g = font.GlyphOf(c.text[i], true);
      ASSERT_NE(g, nullptr);
      // One unit of slack allows for rounding when the face's em is scaled to 1024.
      EXPECT_NEAR(g->Advance, hb[i], 1) << "character " << i;
      // Every visible character has an outline.
      if (c.text[i] != u' ') {
        EXPECT_FALSE(g->Outline().empty()) << "character " << i;
      }
    }
  }
}

// Arial resolves to Liberation Sans. Its 2048-unit values are halved to the 1024 em: 1854 / 2 =
// 927, 434 / 2 = 217, and 67 / 2 = 33.5 rounds to 34. Ascent is 0 until layout is turned on.
TEST(GlyphMetrics, AscentDescentAndLeadingComeFromTheFaceOnTheEm) {
  // Liberation Sans: 2048 units per em, Windows ascent 1854 and descent 434,
  // line gap 67.
  TFlashMovie movie(0, 0, 100, 100, 12);
  TFlashFont& font = movie.AddFont(u"Arial", false, false, 20, false);
  EXPECT_EQ(font.Ascent, 0);
  font.SetHasLayout(true);
  EXPECT_EQ(font.Ascent, 927);
  EXPECT_EQ(font.Descent, 217);
  EXPECT_EQ(font.Leading, 34);
}

}  // namespace
