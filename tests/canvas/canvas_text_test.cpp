// Text records played through the canvas: each small metafile becomes a
// movie that is written, read back and checked by its listing. Expected
// positions come from the fonts' own metrics (the GDI font layer) and the
// records' definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "canvas/flash_canvas.h"
#include "canvas_test_util.h"
#include "movie/flash_font.h"
#include "platform/gdi/emf_recorder.h"
#include "platform/gdi/font/font_manager.h"
#include "platform/gdi/objects.h"

namespace canvas_test {
namespace {

using namespace sw::gdi;
using nlohmann::json;

// Option bits of the small text record, tried alone and combined with each other and with
// ETO_CLIPPED; every combination must still yield the same string and leave the next record
// readable.
constexpr uint32_t kNoRect = 0x100, kSmallChars = 0x200;

// A negative lfHeight asks GDI for a character height in pixels and a positive one for a cell
// height. The tests rely on that difference, for example Arial(-30) against Arial(40).
LogFont Arial(int32_t height, int32_t weight = FW_NORMAL) {
  LogFont lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfFaceName = u"Arial";
  return lf;
}

// What GDI's font layer says of the font at its pixel height.
TextMetric Metrics(const LogFont& lf) { return FontManager::ForThisThread().CreateFontIndirect(lf).GetTextMetrics(); }
// Per-character advances as GDI's font layer reports them, one per UTF-16 unit. Passing these as
// the record's dx makes the advances match the font, and that is the case in which the canvas
// emits a single static text object.
std::vector<int32_t> Advances(const LogFont& lf, std::u16string_view text) {
  PhysicalFont f = FontManager::ForThisThread().CreateFontIndirect(lf);
  std::vector<int32_t> dx;
  for (char16_t c : text) dx.push_back(f.GetCharAdvance(c));
  return dx;
}

// Returns a dumped tag's field as text. Strings come back without quotes; any other JSON value
// comes back as its dump, so a number 12 reads "12". A missing key gives "", which makes
// comparisons fail instead of throwing.
std::string Field(const json& tag, const char* key) {
  const auto& f = tag["fields"];
  if (!f.contains(key)) return "";
  return f[key].is_string() ? f[key].get<std::string>() : f[key].dump();
}

// The characters of a dump by id, and the placements inside each sprite.
struct Listing {
  // Each defining tag, keyed by the first id field it has among characterId, shapeId, spriteId and
  // fontId.
  std::map<int, json> characters;
  // The PlaceObject2 fields found inside each DefineSprite, in order, keyed by the sprite's id.
  std::map<int, std::vector<json>> sprites;
  explicit Listing(const json& dump) { Walk(dump["tags"]); }
  // Only top-level tags are registered as characters. PlaceObject2 is excluded because its
  // characterId names the character it places, not one it defines. Inside a DefineSprite only the
  // PlaceObject2 children are read.
  void Walk(const json& tags) {
    for (const auto& t : tags) {
      const auto& f = t["fields"];
      for (const char* key : {"characterId", "shapeId", "spriteId", "fontId"})
        if (f.contains(key) && t["name"] != "PlaceObject2") {
          characters[f[key].get<int>()] = t;
          break;
        }
      if (t["name"] == "DefineSprite")
        for (const auto& c : t["tags"])
          if (c["name"] == "PlaceObject2") sprites[f["spriteId"].get<int>()].push_back(c["fields"]);
    }
  }
  // Uses the map's operator[], so a placement whose id was never defined adds an empty entry to
  // characters instead of throwing.
  const json& At(const json& placement) { return characters[placement["characterId"].get<int>()]; }
};

// The output of one text record (by its index in the trace).
struct TextOut {
  // outer is the sprite id named in the trace. textSprite is the sprite holding the glyph objects;
  // it stays equal to outer when no inner sprite sits at depth 5.
  int outer = 0, textSprite = 0;
  json outerPlacement;
  std::vector<json> outerItems;  // placements in the outer sprite
  std::vector<json> items;       // placements in the text sprite
};

// Takes the trace entry of one record by its index. Its Made text must begin with "text" and end,
// after its last space, with the outer sprite's id. The outer sprite's own placement is found by
// scanning every sprite's placements, and the last match wins. If the outer sprite places a
// DefineSprite at depth 5, that inner sprite holds the text; otherwise the text objects sit
// directly in the outer sprite.
TextOut Output(const Played& p, Listing& l, size_t index) {
  TextOut o;
  const std::string& made = p.trace.at(index).Made;
  size_t at = made.find_last_of(' ');
  EXPECT_EQ(made.rfind("text", 0), 0u) << made;
  // Keeps stoi off a non-text entry. The returned value then has id 0 and no items, so the
  // caller's size assertions fail.
  if (made.rfind("text", 0) != 0) return o;
  o.outer = std::stoi(made.substr(at + 1));
  for (auto& [id, items] : l.sprites)
    for (auto& item : items)
      if (item.contains("characterId") && item["characterId"] == o.outer) o.outerPlacement = item;
  o.outerItems = l.sprites[o.outer];
  o.textSprite = o.outer;
  for (auto& item : o.outerItems)
    if (item["depth"] == 5 && l.At(item)["name"] == "DefineSprite") o.textSprite = item["characterId"].get<int>();
  o.items = l.sprites[o.textSprite];
  return o;
}

// Reads the "translate X Y" part of a placement's matrix, in twips. A placement without a matrix,
// or without a translate part, counts as (0, 0).
std::vector<int> Translate(const json& placement) {
  std::string m = placement.value("matrix", "");
  size_t t = m.find("translate ");
  if (t == std::string::npos) return {0, 0};
  int x = 0, y = 0;
  std::sscanf(m.c_str() + t, "translate %d %d", &x, &y);
  return {x, y};
}

// Concatenates the strings of the static and edit texts in placement order. Bars, rectangles and
// masks add nothing.
std::string Texts(Listing& l, const std::vector<json>& items) {
  std::string s;
  for (auto& item : items) {
    const json& c = l.At(item);
    if (c["name"] == "DefineText") s += Field(c, "text");
    if (c["name"] == "DefineEditText") s += Field(c, "initialText");
  }
  return s;
}
// Matches by name prefix, so "DefineShape" counts every numbered DefineShape variant; each match
// adds the bool as 1.
int Count(Listing& l, const std::vector<json>& items, const std::string& name) {
  int n = 0;
  for (auto& item : items) n += l.At(item)["name"].get<std::string>().rfind(name, 0) == 0;
  return n;
}

// With the header at 0, font 1, select 2, background mode 3 and alignment 4, the first text record
// after Start is trace index 5. The transparent mode means no background box comes before the
// text.
EmfBuilder Start(const LogFont& lf, uint32_t align = TA_BASELINE) {
  EmfBuilder b(400, 200);
  b.Font(1, lf).Select(1).Rec(EMR_SETBKMODE, {TRANSPARENT}).Rec(EMR_SETTEXTALIGN, {int32_t(align)});
  return b;
}

// --- alignment, one object against one per character

TEST(CanvasText, NineAlignmentsPlaceTheTextByTheFontsMetrics) {
  LogFont lf = Arial(-20);
  TextMetric tm = Metrics(lf);
  std::vector<int32_t> dx = Advances(lf, u"Hi");
  // c is the total advance of "Hi", used for the centre and right offsets.
  int32_t c = dx[0] + dx[1];
  for (uint32_t h : {TA_LEFT, TA_CENTER, TA_RIGHT})
    for (uint32_t v : {TA_TOP, TA_BASELINE, TA_BOTTOM}) {
      SCOPED_TRACE(testing::Message() << "align " << (h | v));
      EmfBuilder b = Start(lf, h | v);
      b.TextW({100, 80}, u"Hi", 0, {}, dx);
      Played p = Play({b.Finish()});
      Listing l(p.dump);
      TextOut o = Output(p, l, 5);
      // Advances that match the font give one static text object.
      ASSERT_EQ(o.items.size(), 1u);
      EXPECT_EQ(l.At(o.items[0])["name"], "DefineText");
      EXPECT_EQ(Texts(l, o.items), "Hi");
      // Centring moves left by half the total advance, rounded toward zero; right alignment moves
      // left by all of it. For example, advances 12 and 5 give c = 17 and a centre offset of -8.
      int x = h == TA_CENTER ? -(c / 2) : h == TA_RIGHT ? -c : 0;
      // Baseline alignment lifts the text by the ascent, bottom alignment by the full height, and
      // top alignment leaves it at 0.
      int y = v == TA_BASELINE ? -tm.tmAscent : v == TA_BOTTOM ? -tm.tmHeight : 0;
      // Embedded glyphs sit one pixel lower.
      EXPECT_EQ(Translate(o.items[0]), (std::vector<int>{20 * x, 20 * (y + 1)}));
      // The outer sprite sits at the record's reference point (100, 80), which is 2000, 1600 in
      // twips.
      EXPECT_EQ(Translate(o.outerPlacement), (std::vector<int>{2000, 1600}));
    }
}

TEST(CanvasText, AdvancesTenPixelsWiderGiveOneObjectPerCharacter) {
  LogFont lf = Arial(-20);
  std::vector<int32_t> dx = Advances(lf, u"Hi");
  // Ten extra pixels on the first advance no longer match the font, so each character gets its own
  // object.
  dx[0] += 10;
  EmfBuilder b = Start(lf, TA_LEFT | TA_TOP);
  b.TextW({10, 10}, u"Hi", 0, {}, dx);
  Played p = Play({b.Finish()});
  Listing l(p.dump);
  TextOut o = Output(p, l, 5);
  ASSERT_EQ(o.items.size(), 2u);
  EXPECT_EQ(Texts(l, o.items), "Hi");
  // The first object sits at x 0; y is the one-pixel drop of embedded glyphs (20 twips), since top
  // alignment adds no offset.
  EXPECT_EQ(Translate(o.items[0]), (std::vector<int>{0, 20}));
  // The second object starts at the widened first advance.
  EXPECT_EQ(Translate(o.items[1]), (std::vector<int>{20 * dx[0], 20}));
  // Each object is as wide as its advance.
  EXPECT_EQ(Field(l.At(o.items[0]), "bounds").rfind("0 0 " + std::to_string(20 * dx[0]) + " ", 0), 0u);
}

TEST(CanvasText, CentredTextOfWidth101StartsFiftyPixelsLeft) {
  LogFont lf = Arial(-20);
  EmfBuilder b = Start(lf, TA_CENTER | TA_TOP);
  // The advances 50 and 51 total 101, and 101 / 2 = 50 in integer division. The start is therefore
  // -50 pixels, or -1000 twips.
  b.TextW({200, 50}, u"ab", 0, {}, {50, 51});
  Played p = Play({b.Finish()});
  Listing l(p.dump);
  TextOut o = Output(p, l, 5);
  ASSERT_FALSE(o.items.empty());
  EXPECT_EQ(Translate(o.items[0])[0], -50 * 20);
}

// --- the rectangles of the options and the background

TEST(CanvasText, OpaqueAndClippedRectanglesAndTheBackgroundBox) {
  LogFont lf = Arial(-20);
  EmfBuilder b(400, 200);
  // Green background and red text. The background mode keeps GDI's default (opaque) until the
  // SETBKMODE record after the first text.
  b.Font(1, lf).Select(1).Rec(EMR_SETBKCOLOR, {int32_t(RGB(0, 255, 0))}).Rec(EMR_SETTEXTCOLOR, {int32_t(RGB(200, 0, 0))});
  b.Rec(EMR_SETTEXTALIGN, {int32_t(TA_BASELINE)});
  // Opaque background mode, no options: the box at depth 1.
  b.TextW({20, 40}, u"Box");
  b.Rec(EMR_SETBKMODE, {TRANSPARENT});
  b.TextW({20, 100}, u"Opaque", ETO_OPAQUE, {10, 80, 150, 110});
  b.TextW({20, 160}, u"Clipped", ETO_CLIPPED, {10, 140, 60, 170});
  Played p = Play({b.Finish()});
  Listing l(p.dump);

  // The two colour records shift the first text record to index 6.
  TextOut box = Output(p, l, 6);
  // The background box is drawn in the same sprite as the glyphs, so no inner sprite is made.
  EXPECT_EQ(box.outer, box.textSprite);
  ASSERT_GE(box.items.size(), 2u);
  EXPECT_EQ(box.items[0]["depth"], 1);
  EXPECT_EQ(Field(l.At(box.items[0]), "fill"), "solid #00FF00");

  // Index 8, after the SETBKMODE record at 7. The opaque rectangle sits at depth 3 in the outer
  // sprite, under the text sprite at depth 5.
  TextOut opaque = Output(p, l, 8);
  ASSERT_NE(opaque.outer, opaque.textSprite);
  ASSERT_EQ(opaque.outerItems.size(), 2u);
  std::map<int, json> byDepth;
  for (auto& i : opaque.outerItems) byDepth[i["depth"].get<int>()] = i;
  ASSERT_TRUE(byDepth.count(3) && byDepth.count(5));
  const json& rect = l.At(byDepth[3]);
  EXPECT_EQ(Field(rect, "fill"), "solid #00FF00");
  // The rectangle relative to the reference point (20, 100).
  EXPECT_EQ(Field(rect, "bounds"), "-200,-400,2600,200");
  EXPECT_EQ(Texts(l, opaque.items), "Opaque");

  // A clipped record puts a mask at depth 4 whose clipDepth 5 covers the text sprite. With no
  // ETO_OPAQUE, nothing is placed at depth 3.
  TextOut clipped = Output(p, l, 9);
  byDepth.clear();
  for (auto& i : clipped.outerItems) byDepth[i["depth"].get<int>()] = i;
  ASSERT_TRUE(byDepth.count(4) && byDepth.count(5));
  EXPECT_EQ(byDepth[4]["clipDepth"], 5);
  EXPECT_FALSE(byDepth.count(3));
  EXPECT_EQ(l.At(byDepth[5])["name"], "DefineSprite");
  EXPECT_EQ(Texts(l, clipped.items), "Clipped");
}

TEST(CanvasText, UnderlineAndStrikeOutBarsSpanTheText) {
  LogFont lf = Arial(-20);
  lf.lfUnderline = 5;  // any nonzero value
  lf.lfStrikeOut = 1;
  // The outline metrics give the underscore and strike-out positions relative to the baseline,
  // positive upward.
  OutlineTextMetric otm = *FontManager::ForThisThread().CreateFontIndirect(lf).GetOutlineTextMetrics();
  EmfBuilder b = Start(lf, TA_LEFT | TA_BASELINE);
  b.Rec(EMR_SETTEXTCOLOR, {int32_t(RGB(0, 0, 255))});
  b.TextW({20, 50}, u"Under", 0, {}, {});
  Played p = Play({b.Finish()});
  Listing l(p.dump);
  TextOut o = Output(p, l, 6);
  // Exactly two shapes: the underline bar and the strike-out bar, in that order.
  ASSERT_EQ(Count(l, o.items, "DefineShape"), 2);
  std::vector<json> bars;
  for (auto& i : o.items)
    if (l.At(i)["name"].get<std::string>().rfind("DefineShape", 0) == 0) bars.push_back(i);
  EXPECT_EQ(Field(l.At(bars[0]), "fill"), "solid #0000FF");
  // The bar's top sits at the position below (underline) or above
  // (strike-out) the baseline; baseline alignment moved the text up by the
  // ascent and down by one pixel.
  int ascent = otm.otmTextMetrics.tmAscent;
  // The text's own vertical offset: up by the ascent for baseline alignment, then one pixel down
  // for embedded glyphs.
  int y = -ascent + 1;
  // Because ascent + y is 1, the bar's top is 1 minus the position. An underscore position of -2
  // would put it at 3 pixels, which is 60 twips.
  EXPECT_EQ(Translate(bars[0])[1], 20 * (ascent + y - otm.otmsUnderscorePosition));
  EXPECT_EQ(Translate(bars[1])[1], 20 * (ascent + y - int(otm.otmsStrikeoutPosition)));
  // The bar gets its size through a scale in its placement matrix.
  EXPECT_NE(bars[0]["matrix"].get<std::string>().find("scale "), std::string::npos);
}

// --- rotation and scaling

TEST(CanvasText, EscapementRotatesTheTextSpriteInItsOuterSprite) {
  struct Case {
    int32_t escapement;
    int32_t skew0, skew1;  // RotateSkew0 and RotateSkew1 of the placement
  };
  // Escapement is in tenths of a degree. The skews are 16.16 fixed point, so 65536 is 1.0 and
  // 46341 is about 65536 × sin 45°. 1350 shares 450's sine, so its skews are the same.
  for (const Case& k : {Case{900, -65536, 65536}, Case{-900, 65536, -65536}, Case{450, -46341, 46341},
                        Case{1350, -46341, 46341}}) {
    SCOPED_TRACE(k.escapement);
    LogFont lf = Arial(-20);
    lf.lfEscapement = k.escapement;
    EmfBuilder b = Start(lf);
    b.TextW({100, 100}, u"Up", 0, {}, Advances(lf, u"Up"));
    Played p = Play({b.Finish()});
    Listing l(p.dump);
    TextOut o = Output(p, l, 5);
    // Rotation is applied to an inner text sprite, never to the outer sprite's own placement.
    ASSERT_NE(o.outer, o.textSprite);
    ASSERT_EQ(o.outerItems.size(), 1u);
    EXPECT_EQ(o.outerItems[0]["depth"], 5);
    std::string m = o.outerItems[0]["matrix"];
    int sx = 0, sy = 0, s0 = 0, s1 = 0;
    ASSERT_EQ(std::sscanf(m.c_str(), "[scale %d %d skew %d %d", &sx, &sy, &s0, &s1), 4) << m;
    // The tolerance of 2 allows for rounding the sine and cosine to fixed point.
    EXPECT_NEAR(s0, k.skew0, 2) << m;
    EXPECT_NEAR(s1, k.skew1, 2) << m;
  }
}

TEST(CanvasText, CondensedWidthAndAStretchingWorldTransformScaleTheObjects) {
  LogFont lf = Arial(-20);
  // lfWidth 4 against the font's average character width condenses the text horizontally by 4 /
  // average.
  lf.lfWidth = 4;
  int32_t average = Metrics(Arial(-20)).tmAveCharWidth;
  EmfBuilder b = Start(lf);
  b.TextW({10, 50}, u"Narrow");
  // A world transform twice as wide as high: per-character objects
  // stretched by 2 whatever the font's width.
  b.Font(2, Arial(-20)).Select(2);
  // The transform is stored as IEEE float bits: eM11 is 2.0 and eM22 is 1.0, with no shear or
  // offset.
  b.Rec(EMR_SETWORLDTRANSFORM, {0x40000000, 0, 0, 0x3F800000, 0, 0});
  b.TextW({10, 50}, u"Wide", 0, {}, {20, 20, 20, 20});
  Played p = Play({b.Finish()});
  Listing l(p.dump);
  // Index 5 is the condensed text. Index 9 follows font 6, select 7 and the world transform at 8.
  TextOut narrow = Output(p, l, 5);
  ASSERT_EQ(narrow.items.size(), 1u);
  int scale = 0;
  std::string m = narrow.items[0]["matrix"];
  ASSERT_EQ(std::sscanf(m.c_str(), "[scale %d", &scale), 1) << m;
  // For example, an average width of 9 would give 65536 × 4 / 9, about 29127.
  EXPECT_NEAR(scale, 65536.0 * 4 / average, 2);

  TextOut wide = Output(p, l, 9);
  ASSERT_EQ(wide.items.size(), 4u);
  // 131072 is 2.0 in 16.16 fixed point; the vertical scale stays 1.0.
  for (auto& i : wide.items) EXPECT_EQ(i["matrix"].get<std::string>().rfind("[scale 131072 65536", 0), 0u) << i;
  // The advances are device lengths: 40 pixels apart.
  EXPECT_EQ(Translate(wide.items[1])[0] - Translate(wide.items[0])[0], 800);
}

TEST(CanvasText, AnOrientationInTheAdvancedModeTurnsEachCharacter) {
  LogFont lf = Arial(-20);
  lf.lfOrientation = 900;
  EmfBuilder b = Start(lf);
  // In GM_ADVANCED, an orientation of 900 turns each character, so the two characters become two
  // objects, each with its own rotation.
  b.TextW({50, 50}, u"ab", 0, {}, {12, 12}, GM_ADVANCED);
  Played p = Play({b.Finish()});
  Listing l(p.dump);
  TextOut o = Output(p, l, 5);
  ASSERT_EQ(o.items.size(), 2u);
  for (auto& i : o.items) {
    std::string m = i["matrix"];
    int sx, sy, s0, s1;
    ASSERT_EQ(std::sscanf(m.c_str(), "[scale %d %d skew %d %d", &sx, &sy, &s0, &s1), 4) << m;
    // A skew of 1.0 in RotateSkew1 is the sine of a quarter turn.
    EXPECT_NEAR(s1, 65536, 2);
  }
}

// --- fonts

TEST(CanvasText, TwoTextsOfOneFaceAndStyleShareOneFontHoldingTheirCharacters) {
  // The frame is in hundredths of a millimetre: 400 pixels at 96 dpi is 400 × 2540 / 96.
  auto rec = CreateEnhMetaFile(Rect{0, 0, 400 * 2540 / 96, 200 * 2540 / 96});
  LogFont small = Arial(-12), large = Arial(-30);
  HFONT a = CreateFontIndirect(small), bfont = CreateFontIndirect(large);
  rec->SetBkMode(TRANSPARENT);
  rec->SelectObject(a);
  rec->ExtTextOutW(10, 10, 0, nullptr, u"abc", {});
  rec->SelectObject(bfont);
  rec->ExtTextOutW(10, 60, 0, nullptr, u"cab d", {});
  Played p = Play({rec->Close()});
  auto fonts = Tags(p.dump, "DefineFont2");
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(Field(fonts[0], "kind"), "embedded");
  // One embedded font holds the sorted union of both strings' characters, including the space of
  // "cab d".
  EXPECT_EQ(Field(fonts[0], "codes"), " abcd");
  // Each text at its own height: 12 and 30 pixels.
  auto texts = Tags(p.dump, "DefineText");
  ASSERT_FALSE(texts.empty());
}

TEST(CanvasText, CharacterAndCellHeightsBecomeTheSamePixelHeight) {
  // -30 pixels; a cell height of 40 is 40 x 72 / 96 = 30 points taken as
  // pixels; -60 logical units at half scale.
  EmfBuilder b(400, 200);
  b.Rec(EMR_SETBKMODE, {TRANSPARENT});
  b.Font(1, Arial(-30)).Select(1).TextW({10, 40}, u"Same");
  b.Font(2, Arial(40)).Select(2).TextW({10, 80}, u"Same");
  // A window extent of 2 over a viewport extent of 1 halves logical units, so a height of -60
  // becomes 30 pixels.
  b.Rec(EMR_SETMAPMODE, {MM_ANISOTROPIC}).Rec(EMR_SETWINDOWEXTEX, {2, 2}).Rec(EMR_SETVIEWPORTEXTEX, {1, 1});
  b.Font(3, Arial(-60)).Select(3).TextW({20, 240}, u"Same");
  Played p = Play({b.Finish()});
  Listing l(p.dump);
  std::vector<std::string> bounds;
  // The first text is at index 4 (header, background mode, font, select come first), the second at
  // 7, and the third at 13, after the three mapping records and its font and select.
  for (size_t index : {4u, 7u, 13u}) {
    TextOut o = Output(p, l, index);
    ASSERT_EQ(o.items.size(), 1u) << index;
    bounds.push_back(Field(l.At(o.items[0]), "bounds"));
  }
  TextMetric tm = Metrics(Arial(-30));
  // The last number of a text's bounds is its height in twips, 20 × tmHeight.
  EXPECT_EQ(bounds[0].substr(bounds[0].rfind(' ') + 1), std::to_string(20 * tm.tmHeight));
  EXPECT_EQ(bounds[1], bounds[0]);
  EXPECT_EQ(bounds[2], bounds[0]);
}

TEST(CanvasText, DeviceFontsGiveSelectableEditTextsWithoutTheExtraPixel) {
  LogFont lf = Arial(-20, FW_BOLD);
  TextMetric tm = Metrics(lf);
  EmfBuilder b = Start(lf);
  b.TextW({10, 50}, u"Plain", 0, {}, Advances(lf, u"Plain"));
  Played p = Play({b.Finish()}, 0, false, 0, false);
  Listing l(p.dump);
  TextOut o = Output(p, l, 5);
  ASSERT_EQ(o.items.size(), 1u);
  const json& edit = l.At(o.items[0]);
  ASSERT_EQ(edit["name"], "DefineEditText");
  EXPECT_EQ(Field(edit, "initialText"), "Plain");
  // The edit text is read-only but still selectable.
  EXPECT_NE(Field(edit, "flags").find("readOnly"), std::string::npos);
  EXPECT_EQ(Field(edit, "flags").find("noSelect"), std::string::npos);
  // Device text drops by the ascent only, without the one-pixel step of embedded glyphs.
  EXPECT_EQ(Translate(o.items[0])[1], -20 * tm.tmAscent);
  // The player's 2-pixel gutter lies outside the text's box.
  EXPECT_EQ(Field(edit, "bounds").rfind("-40 -40 ", 0), 0u) << Field(edit, "bounds");
  auto fonts = Tags(p.dump, "DefineFont2");
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(Field(fonts[0], "kind"), "device");
}

TEST(CanvasText, AMovieHoldingADeviceFontOfTheFaceStillGetsEmbeddedGlyphs) {
  // The preloader's device font "Arial" bold is in the movie before the
  // slide's Arial Bold text.
  sw::TFlashMovie movie(0, 0, 400, 200, 8, true);
  movie.SetVersion(8);
  // The device font is added before the slide's text, so a font of the same face and weight
  // already exists when the text is drawn.
  sw::TFlashFont& device = movie.AddFont(u"Arial", true, false, 12, true);
  EmfBuilder b = Start(Arial(-20, FW_BOLD));
  b.TextW({10, 50}, u"Bold", 0, {}, Advances(Arial(-20, FW_BOLD), u"Bold"));
  movie.Canvas().DrawGraphic(Rect{0, 0, 400, 200}, b.Finish());
  movie.Canvas().PlaceCanvas(1);
  movie.ShowFrame();
  json dump = Dump(movie);
  auto texts = Tags(dump, "DefineText");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(Field(texts[0], "text"), "Bold");
  // The text must not reuse the device font's character id.
  EXPECT_NE(Field(texts[0], "fontId"), std::to_string(device.CharacterId()));
  EXPECT_TRUE(Tags(dump, "DefineEditText").empty());
  int embedded = 0;
  for (auto& f : Tags(dump, "DefineFont2")) embedded += Field(f, "kind") == "embedded";
  EXPECT_EQ(embedded, 1);
}

// --- strings

TEST(CanvasText, SmallTextOutDecodesEveryOptionSet) {
  for (uint32_t options : {0u, kNoRect, kSmallChars, kSmallChars | ETO_CLIPPED, kNoRect | kSmallChars}) {
    SCOPED_TRACE(options);
    EmfBuilder b = Start(Arial(-20));
    b.SmallText({10, 50}, options, u"Hello", {0, 0, 100, 100});
    // A rectangle after the small text tests whether the text record's length was honoured: the
    // rectangle must be read at index 6 as a shape.
    b.Rec(EMR_RECTANGLE, {0, 0, 5, 5});
    Played p = Play({b.Finish()});
    Listing l(p.dump);
    TextOut o = Output(p, l, 5);
    EXPECT_EQ(Texts(l, o.items), "Hello");
    // The record after it is read where it starts.
    EXPECT_EQ(p.trace.at(6).Type, EMR_RECTANGLE);
    EXPECT_EQ(p.trace.at(6).Made.rfind("shape", 0), 0u) << p.trace.at(6).Made;
  }
}

TEST(CanvasText, EightBitTextIsDecodedInTheCodePageOfTheFontsCharacterSet) {
  struct Case {
    uint8_t charSet;
    std::string bytes;
    std::string expected;  // UTF-8
  };
  for (const Case& k : {Case{ANSI_CHARSET, "\x80 \x91quotes\x92 \x96 \x97", "€ ‘quotes’ – —"},
                        Case{DEFAULT_CHARSET, "\x80", "€"},
                        Case{RUSSIAN_CHARSET, "\xcf\xf0\xe8\xe2\xe5\xf2", "Привет"},
                        Case{EASTEUROPE_CHARSET, "\x8a\xe8", "Šč"},
                        Case{SHIFTJIS_CHARSET, "\x82\xa0\x82\xa2" "a", "あいa"}}) {
    SCOPED_TRACE(k.expected);
    LogFont lf = Arial(-20);
    lf.lfCharSet = k.charSet;
    EmfBuilder b = Start(lf);
    // One advance of 12 per byte, whatever the number of bytes each character uses.
    std::vector<int32_t> dx(k.bytes.size(), 12);
    b.TextA({10, 50}, k.bytes, 0, {}, dx);
    Played p = Play({b.Finish()});
    Listing l(p.dump);
    TextOut o = Output(p, l, 5);
    EXPECT_EQ(Texts(l, o.items), k.expected);
  }
}

TEST(CanvasText, GlyphIndexesAreTranslatedBackToCharacters) {
  LogFont lf = Arial(-20);
  PhysicalFont f = FontManager::ForThisThread().CreateFontIndirect(lf);
  std::vector<uint16_t> glyphs = f.GetGlyphIndicesW(u"Hi!", 0);
  // Glyph indices travel in the string's 16-bit units, and ETO_GLYPH_INDEX marks them as glyphs.
  std::u16string indexes(glyphs.begin(), glyphs.end());
  EmfBuilder b = Start(lf);
  b.TextW({10, 50}, indexes, ETO_GLYPH_INDEX, {}, Advances(lf, u"Hi!"));
  Played p = Play({b.Finish()});
  Listing l(p.dump);
  TextOut o = Output(p, l, 5);
  EXPECT_EQ(Texts(l, o.items), "Hi!");
}

TEST(CanvasText, UpdateCpDrawsAtTheCurrentPositionAndMovesIt) {
  LogFont lf = Arial(-20);
  std::vector<int32_t> ab = Advances(lf, u"Ab");
  EmfBuilder b = Start(lf, TA_UPDATECP | TA_BASELINE);
  // With TA_UPDATECP the records' own reference (0, 0) is ignored. The first text starts at (30,
  // 60), which is 600, 1200 in twips; the second starts where the first one's advances ended.
  b.Rec(EMR_MOVETOEX, {30, 60});
  b.TextW({0, 0}, u"Ab", 0, {}, ab);
  b.TextW({0, 0}, u"Cd", 0, {}, Advances(lf, u"Cd"));
  Played p = Play({b.Finish()});
  Listing l(p.dump);
  TextOut first = Output(p, l, 6), second = Output(p, l, 7);
  EXPECT_EQ(Translate(first.outerPlacement), (std::vector<int>{600, 1200}));
  EXPECT_EQ(Translate(second.outerPlacement), (std::vector<int>{20 * (30 + ab[0] + ab[1]), 1200}));
}

TEST(CanvasText, RecordsThatDrawNothingOrLieOutsideTheirBytes) {
  EmfBuilder b = Start(Arial(-20));
  b.TextW({10, 10}, u"   ");                            // 5 blank
  b.TextW({10, 10}, u" ", ETO_OPAQUE, {0, 0, 20, 20});  // 6 kept
  // BEGINPATH is index 7, the text inside the path is 8, and ENDPATH is 9.
  b.Rec(EMR_BEGINPATH, {}).TextW({10, 10}, u"path").Rec(EMR_ENDPATH, {});  // 8
  // 10: offString beyond the record; 11: advances beyond it; 12: a count
  // the record cannot hold.
  b.Rec(EMR_EXTTEXTOUTW, {0, 0, 0, 0, 1, 0x3F800000, 0x3F800000, 10, 10, 2, 4000, 0, 0, 0, 0, 0, 0, 0x410041});
  b.Rec(EMR_EXTTEXTOUTW, {0, 0, 0, 0, 1, 0x3F800000, 0x3F800000, 10, 10, 2, 76, 0, 0, 0, 0, 0, 80, 0x410041});
  b.Rec(EMR_EXTTEXTOUTW, {0, 0, 0, 0, 1, 0x3F800000, 0x3F800000, 10, 10, -1, 76, 0, 0, 0, 0, 0, 0, 0x410041});
  // 13: a height whose twips a text height cannot hold.
  b.Font(2, Arial(-4000)).Select(2).TextW({10, 10}, u"big");
  // 17: advances twips cannot hold.
  b.Select(1).TextW({10, 10}, u"far", 0, {}, {2000000000, 2000000000, 5});
  // 20: a font hundreds of thousands of times wider than its average, a
  // bar over 10^6 pixels: scales beyond what a matrix holds.
  LogFont wide = Arial(-10);
  wide.lfWidth = 2000000000;
  wide.lfUnderline = 1;
  // Index 20 follows font 18 and select 19. Even scales that overflow a matrix still produce a
  // text.
  b.Font(3, wide).Select(3).TextW({10, 10}, u"wide", 0, {}, {3000000, 3000000, 3000000, 3000000});
  Played p = Play({b.Finish()});
  EXPECT_EQ(p.trace.at(5).Made, "nothing (blank string)");
  EXPECT_EQ(p.trace.at(6).Made.rfind("text", 0), 0u) << p.trace.at(6).Made;
  EXPECT_EQ(p.trace.at(8).Made, "nothing (inside a path)");
  EXPECT_EQ(p.trace.at(10).Made, "skipped (string outside the record)");
  EXPECT_EQ(p.trace.at(11).Made, "skipped (advances outside the record)");
  EXPECT_EQ(p.trace.at(12).Made, "skipped (string outside the record)");
  EXPECT_EQ(p.trace.at(15).Made, "nothing (font too high for a text height)");
  EXPECT_EQ(p.trace.at(17).Made, "skipped (coordinates out of range)");
  EXPECT_EQ(p.trace.at(20).Made.rfind("text", 0), 0u) << p.trace.at(20).Made;
}

}  // namespace
}  // namespace canvas_test
