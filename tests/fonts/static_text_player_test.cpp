// Static texts and embedded glyphs in Ruffle: outlines and advances against
// HarfBuzz's hb-view pictures of the same strings from the same font files,
// the text read back through TextSnapshot, long texts, fonts whose glyphs
// pass 64 KiB, and an edit text drawn with embedded glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "../gdi/image_compare.h"
#include "flash_action_script.h"
#include "font_test_util.h"
#include "movie/flash_font.h"
#include "movie/flash_movie.h"
#include "movie/flash_text.h"
#include "movie/place_object.h"
#include "movie/sprite.h"
#include "platform/gdi/png.h"
#include "player_client.h"
#include "swf/codepage.h"
#include "swf/control_tags.h"
#include "swf/font_tags.h"
#include "swf/place_object.h"
#include "swf/text_tags.h"

namespace {

using namespace sw;
using player::PlayerImage;
using player::PlayerRgba;

constexpr uint32_t kBlack = 0xFF000000;

// Joins the compile messages into one string for assertion output.
std::string Messages(TFlashMovie& movie) {
  return std::string(movie.CompileMessages().Bytes().begin(), movie.CompileMessages().Bytes().end());
}

// A white background means only the glyphs count as ink in the picture checks.
std::unique_ptr<TFlashMovie> WhiteMovie(int w, int h) {
  auto movie = std::make_unique<TFlashMovie>(0, 0, w, h, 8);
  movie->SetVersion(8);
  movie->BackgroundColor().SetRGB(0xFFFFFF);
  return movie;
}

std::string Out(const std::string& name) { return player::PlayerOutputPath("fonts/" + name); }

// MakeStream must come before saving. untilEnd runs until the script traces "#end", with 3000 as
// the time limit. shotAt asks for one screenshot then and runs 200 past it.
player::PlayerReport PlayMovie(TFlashMovie& movie, const std::string& name, bool untilEnd, int shotAt = -1) {
  movie.MakeStream();
  player::PlayerRequest req;
  req.movie = Out(name + ".swf");
  movie.SaveToFile(req.movie);
  if (untilEnd) {
    req.untilTrace = "#end";
    req.time = 3000;
  }
  if (shotAt > 0) {
    req.time = shotAt + 200;
    req.shots.push_back({shotAt, Out(name + ".png")});
  }
  return player::PlayerRun(req);
}

// --- pictures

struct Box {
  // The box starts inverted, so it stays Empty until the first inked pixel widens it.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool Empty() const { return right < left; }
};

bool Inked(const gdi::Dib& d, int x, int y) {
  gdi::ColorRef c = d.GetPixel(x, y);
  // A pixel is ink when R + G + B is below 480, an average under 160. A grey edge of 170, 170, 170
  // sums to 510 and is not ink.
  return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 3 * 160;
}

Box InkBox(const gdi::Dib& d, int x0, int y0, int x1, int y1) {
  Box b;
  // A negative height marks a top-down picture; its absolute value is the row count. The scan is
  // clipped to the picture.
  for (int y = std::max(0, y0); y < std::min(y1, d.Height() < 0 ? -d.Height() : d.Height()); ++y)
    for (int x = std::max(0, x0); x < std::min(x1, d.Width()); ++x)
      if (Inked(d, x, y)) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}

// The ink box of a region copied onto a white page of w x h with a margin.
gdi::Dib Cut(const gdi::Dib& d, const Box& b, int w, int h, int margin) {
  // The negative height makes the page top-down, 24 bits; it is filled white before the ink is
  // copied.
  gdi::Dib out = gdi::Dib::Create(w, -h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.SetPixel(x, y, 0xFFFFFF);
  for (int y = b.top; y <= b.bottom; ++y)
    for (int x = b.left; x <= b.right; ++x) {
      int tx = x - b.left + margin, ty = y - b.top + margin;
      // Pixels that would land past w or h are dropped.
      if (tx < w && ty < h) out.SetPixel(tx, ty, d.GetPixel(x, y));
    }
  return out;
}

// The row count of a picture whose height may be negative for top-down.
int Rows(const gdi::Dib& d) { return d.Height() < 0 ? -d.Height() : d.Height(); }

// hb-view's picture of the string from the font file, kerning and
// ligatures off, `pixels` per em.
gdi::Dib HbView(const std::string& fontFile, const std::string& text, int pixels, const std::string& out) {
  fonttest::RunCommand("hb-view --font-size=" + std::to_string(pixels) +
                       " --features=-kern,-liga,-clig --margin=16 --background=FFFFFF --foreground=000000 -o " +
                       fonttest::ShellQuote(out) + " " + fonttest::ShellQuote(fontFile) + " " +
                       fonttest::ShellQuote(text));
  return gdi::ReadPng(out);
}

struct FaceCase {
  const char* label;
  std::u16string face;
  bool bold, italic;
  std::u16string text;
  double minScore;
};

TEST(EmbeddedGlyphsInPlayer, OutlinesAndAdvancesMatchHarfBuzzsPictures) {
  const std::u16string latin = u"Wave & Quill, 2026: fjord!";
  std::vector<FaceCase> cases;
  const char* styles[] = {"regular", "bold", "italic", "bolditalic"};
  for (const char16_t* face : {u"Liberation Sans", u"Liberation Serif", u"Liberation Mono"})
    for (int s = 0; s < 4; ++s) cases.push_back({styles[s], face, (s & 1) != 0, (s & 2) != 0, latin, 0.8});
  cases.push_back({"carlito", u"Carlito", false, false, latin, 0.8});
  cases.push_back({"caladea", u"Caladea", false, false, latin, 0.8});
  cases.push_back({"greek", u"DejaVu Sans", false, false, u"\u0391\u03bb\u03c6\u03b1 \u03c9\u03bc\u03ad\u03b3\u03b1", 0.8});
  cases.push_back({"cyrillic", u"DejaVu Sans", false, false, u"\u0416\u0443\u0440\u043d\u0430\u043b \u0451\u0436", 0.8});
  cases.push_back({"bullets", u"OpenSymbol", false, false, u"\u2022 \u25e6 \u25aa \u2013 \u2192", 0.8});

  // Each case gets its own 80-pixel row of a 1000-pixel-wide movie, drawn at 48 pixels per em.
  constexpr int kPixels = 48, kRow = 80, kWidth = 1000;
  // Seventeen cases give a movie 17 * 80 = 1360 pixels tall.
  auto movie = WhiteMovie(kWidth, static_cast<int>(cases.size()) * kRow);
  for (size_t i = 0; i < cases.size(); ++i) {
    const FaceCase& c = cases[i];
    TFlashFont& font = movie->AddFont(c.face, c.bold, c.italic, kPixels, false);
    // Row i starts at i * 80, and its text rectangle is inset by 10 on every side.
    int top = static_cast<int>(i) * kRow + 10;
    TFlashText& text = movie->AddText(c.text, kBlack, &font, {10, top, kWidth - 10, top + kRow - 10});
    movie->PlaceObject(&text, static_cast<uint16_t>(i + 1));
  }
  movie->ShowFrame();
  // The screenshot is taken at 400, after all texts are placed in the first frame.
  player::PlayerReport rep = PlayMovie(*movie, "faces", false, 400);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  gdi::Dib shot = gdi::ReadPng(rep.screenshots.at(0).path);

  for (size_t i = 0; i < cases.size(); ++i) {
    const FaceCase& c = cases[i];
    std::string label = Utf16ToUtf8(c.face) + " " + c.label;
    SCOPED_TRACE(label);
    std::string file = fonttest::FaceFile(c.face, c.bold, c.italic);
    gdi::Dib ref = HbView(file, Utf16ToUtf8(c.text), kPixels, Out("hb_" + std::to_string(i) + ".png"));
    // Only row i's band is searched, so neighbouring rows' ink is not counted.
    Box ours = InkBox(shot, 0, static_cast<int>(i) * kRow, kWidth, static_cast<int>(i + 1) * kRow);
    Box theirs = InkBox(ref, 0, 0, ref.Width(), Rows(ref));
    ASSERT_FALSE(ours.Empty());
    ASSERT_FALSE(theirs.Empty());
    // Advances: the ink spans the same width (the sum of the advances
    // between the first and the last glyph).
    EXPECT_NEAR(ours.right - ours.left, theirs.right - theirs.left, 2);
    // The ink height checks the outlines' vertical extent against HarfBuzz's.
    EXPECT_NEAR(ours.bottom - ours.top, theirs.bottom - theirs.top, 2);
    // Right and left are inclusive, hence +1; the +16 leaves room for the 8-pixel margin on both
    // sides.
    int w = std::max(ours.right - ours.left, theirs.right - theirs.left) + 1 + 16;
    int h = std::max(ours.bottom - ours.top, theirs.bottom - theirs.top) + 1 + 16;
    gdi::Dib a = Cut(ref, theirs, w, h, 8), b = Cut(shot, ours, w, h, 8);
    swtest::Similarity sim = swtest::Compare(a, b);
    // Our cut is saved next to hb-view's picture for inspection.
    gdi::WritePng(b, Out("ours_" + std::to_string(i) + ".png"));
    EXPECT_GE(sim.Score(), c.minScore) << sim.Describe();
    // Prints each face's score so the log shows the margin even when the test passes.
    std::printf("%-28s %s\n", label.c_str(), sim.Describe().c_str());
  }
}

TEST(EmbeddedGlyphsInPlayer, TextSnapshotReadsTheStringsBack) {
  std::string longText;
  // 300 letters cycling through A to Z.
  for (int i = 0; i < 300; ++i) longText += static_cast<char>('A' + i % 26);
  struct Case {
    std::string narrow;
    std::u16string wide;
  } cases[] = {
      {"Hello, Ruffle!", {}},
      {{}, u"\u0391\u03bb\u03c6\u03b1 \u0416\u0443\u0440"},
      {longText, {}},
  };
  auto movie = WhiteMovie(400, 200);
  TFlashFont& narrowFont = movie->AddFont(u"Arial", false, false, 12, false);
  TFlashFont& wideFont = movie->AddFont(u"DejaVu Sans", false, false, 12, false);
  std::string script;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    int top = static_cast<int>(i) * 40;
    // Wide strings use the DejaVu Sans font and narrow ones the Arial font.
    TFlashText& text = c.wide.empty() ? movie->AddText(c.narrow, kBlack, &narrowFont, {0, top, 400, top + 30})
                                      : movie->AddText(c.wide, kBlack, &wideFont, {0, top, 400, top + 30});
    // Each text sits in its own sprite, so getTextSnapshot on that clip reads only that text.
    TFlashSprite& clip = movie->AddSprite();
    clip.PlaceObject(&text, 1);
    clip.ShowFrame();
    std::string name = "clip" + std::to_string(i);
    movie->PlaceObject(&clip, static_cast<uint16_t>(i + 1)).SetName(name);
    size_t n = c.wide.empty() ? c.narrow.size() : c.wide.size();
    // n counts characters: the narrow strings are ASCII, so bytes equal characters, and the wide
    // one has no surrogate pairs.
    script += "trace(" + name + ".getTextSnapshot().getText(0, " + std::to_string(n) + ", false));\n";
  }
  ASSERT_TRUE(movie->FrameActions().Compile(script + "trace('#end'); stop();")) << Messages(*movie);
  movie->ShowFrame();
  player::PlayerReport rep = PlayMovie(*movie, "snapshot", true);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  // The three strings plus the "#end" trace.
  ASSERT_EQ(rep.traces.size(), 4u) << rep.Summary();
  EXPECT_EQ(rep.traces[0], "Hello, Ruffle!");
  EXPECT_EQ(rep.traces[1], Utf16ToUtf8(cases[1].wide));
  EXPECT_EQ(rep.traces[2], longText);
}

TEST(EmbeddedGlyphsInPlayer, TextOf300CharactersIsDrawnToItsEnd) {
  // 300 glyphs: three records of the tag; the last ones must go on where
  // the earlier ones ended.
  std::string s;
  // Every tenth glyph is '|' and the rest 'l', so there are 30 bars.
  for (int i = 0; i < 300; ++i) s += i % 10 == 9 ? '|' : 'l';
  auto movie = WhiteMovie(1600, 60);
  TFlashFont& font = movie->AddFont(u"Arial", false, false, 12, false);
  TFlashText& text = movie->AddText(s, kBlack, &font, {10, 10, 1590, 40});
  movie->PlaceObject(&text, 1);
  movie->ShowFrame();
  player::PlayerReport rep = PlayMovie(*movie, "long_text", false, 400);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  gdi::Dib shot = gdi::ReadPng(rep.screenshots.at(0).path);
  // HarfBuzz's width of the same string at 12 pixels per em.
  std::vector<int32_t> hb = fonttest::HbAdvances(fonttest::FaceFile(u"Liberation Sans", false, false), s, 12 * 64);
  ASSERT_EQ(hb.size(), 300u);
  double width = 0;
  for (int32_t a : hb) width += a / 64.0;
  Box ink = InkBox(shot, 0, 0, 1600, 60);
  ASSERT_FALSE(ink.Empty());
  // The ink starts about a pixel right of the text's x of 10, from the glyph's side bearing.
  EXPECT_NEAR(ink.left, 10 + 1, 2);
  // Advances are whole twips: up to half a twip each may be lost or won.
  EXPECT_NEAR(ink.right, 10 + width, 9) << "the text ends where its 300 advances end";
  // Every tenth glyph is a bar reaching below the baseline; all thirty are
  // there.
  int bars = 0;
  bool in = false;
  // One row above the ink's bottom only the bars reach, so each run of inked pixels along it is
  // one bar.
  const int row = ink.bottom - 1;
  // The loop goes one past the right edge so the last run is closed.
  for (int x = ink.left; x <= ink.right + 1; ++x) {
    bool now = Inked(shot, x, row);
    if (now && !in) ++bars;
    in = now;
  }
  EXPECT_EQ(bars, 30);
}

// An edit text with an embedded font: the player lays the string out from
// the font's glyphs and advances.
TEST(EmbeddedGlyphsInPlayer, EditTextDrawsTheEmbeddedGlyphsWithTheirAdvances) {
  const std::u16string text = u"Wave & Quill";
  constexpr int kPixels = 48;
  auto movie = WhiteMovie(700, 100);
  TFlashFont& font = movie->AddFont(u"Liberation Sans", false, false, kPixels, false);
  // The field is bound to no variable; its text is the initial string.
  TFlashText& field = movie->AddDynamicText("", text, kBlack, &font, {10, 10, 690, 90});
  field.NoSelect = true;
  movie->PlaceObject(&field, 1);
  movie->ShowFrame();
  player::PlayerReport rep = PlayMovie(*movie, "edit_embedded", false, 400);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  gdi::Dib shot = gdi::ReadPng(rep.screenshots.at(0).path);
  gdi::Dib ref = HbView(fonttest::FaceFile(u"Liberation Sans", false, false), Utf16ToUtf8(text), kPixels,
                        Out("hb_edit_embedded.png"));
  Box ours = InkBox(shot, 0, 0, 700, 100), theirs = InkBox(ref, 0, 0, ref.Width(), Rows(ref));
  ASSERT_FALSE(ours.Empty());
  EXPECT_NEAR(ours.right - ours.left, theirs.right - theirs.left, 2);
  // +1 for the inclusive edges and 16 for the two 8-pixel margins.
  int w = std::max(ours.right - ours.left, theirs.right - theirs.left) + 17;
  int h = std::max(ours.bottom - ours.top, theirs.bottom - theirs.top) + 17;
  swtest::Similarity sim = swtest::Compare(Cut(ref, theirs, w, h, 8), Cut(shot, ours, w, h, 8));
  EXPECT_GE(sim.Score(), 0.8) << sim.Describe();
}

// A square glyph of 900 x 900 em units whose edges are 600 steps of 6
// units: about a kilobyte of shape records.
TSWFShapeRecordList SteppedSquare() {
  TSWFShapeRecordList g;
  auto sc = std::make_shared<TSWFStyleChangeRecord>();
  // y grows downward, so the square spans x 50 to 950 and y -950 to -50, above the baseline.
  sc->SetMoveTo(50, -950);
  sc->SetFillStyle1(1);
  g.push_back(sc);
  const int dirs[4][2] = {{6, 0}, {0, 6}, {-6, 0}, {0, -6}};
  for (const auto& d : dirs)
    for (int i = 0; i < 150; ++i) g.push_back(std::make_shared<TSWFStraightEdgeRecord>(d[0], d[1]));
  return g;
}

// 100 glyphs of about a kilobyte each put the glyph data past 65535 bytes.
TEST(EmbeddedGlyphsInPlayer, HundredGlyphsBeyond64KiBDrawTheLastGlyph) {
  TSWFDefineFont2 source;
  source.FontName = u"Steps";
  source.WideCodes = true;
  source.HasLayout = true;
  source.Ascent = 1000;
  source.Descent = 100;
  for (int i = 0; i < 100; ++i) {
    source.GlyphShapes.push_back(SteppedSquare());
    // Consecutive codes from 0x4E00 need wide codes.
    source.CodeTable.push_back(static_cast<uint16_t>(0x4E00 + i));
    source.AdvanceTable.push_back(1000);
    // An empty bounds entry per glyph keeps the layout tables at 100 entries, like the codes and
    // advances.
    source.BoundsTable.emplace_back();
  }
  auto movie = WhiteMovie(300, 100);
  // The font starts empty and LoadFromTag fills it from the hand-built tag.
  TFlashFont& font = movie->AddFont();
  font.LoadFromTag(source);
  // 60 pixels at 20 twips each.
  font.SetSizeTwips(60 * 20);
  // 100 codes, yet more than 64 KiB of glyphs: the offsets must be 32-bit.
  {
    auto tag = font.MakeTag();
    TMemoryStream out;
    TBitsEngine be(out);
    // Only the tag body is written, so its size measures the glyph data.
    tag->WriteTagBody(be);
    EXPECT_GT(out.Size(), 65535);
    EXPECT_TRUE(tag->WideOffsets);
  }
  // The last code is 0x4E00 + 99; the text draws the first and the last glyph.
  const std::u16string last(1, static_cast<char16_t>(0x4E00 + 99));
  TFlashText& text = movie->AddText(u"\u4e00" + last, kBlack, &font, {10, 10, 290, 90});
  TFlashSprite& clip = movie->AddSprite();
  clip.PlaceObject(&text, 1);
  clip.ShowFrame();
  movie->PlaceObject(&clip, 1).SetName("clip");
  ASSERT_TRUE(movie->FrameActions().Compile("trace(clip.getTextSnapshot().getText(0, 2, false)); trace('#end');"))
      << Messages(*movie);
  movie->ShowFrame();
  movie->MakeStream();
  player::PlayerRequest req;
  req.movie = Out("wide_offsets.swf");
  movie->SaveToFile(req.movie);
  req.time = 600;
  // The last glyph's square spans x 10 + 60 * (1000 + 50 .. 1000 + 950) / 1024.
  req.probes.push_back({400, 10 + 60 * 1500 / 1024.0, 10 + 60 * (1000 - 500) / 1024.0});
  // The first glyph's square is centred at x 500.
  req.probes.push_back({400, 10 + 60 * 500 / 1024.0, 10 + 60 * (1000 - 500) / 1024.0});
  // x 1020 lies between the first square's right edge at 950 and the second's left edge at 1050.
  req.probes.push_back({400, 10 + 60 * 1020 / 1024.0, 10 + 60 * (1000 - 500) / 1024.0});
  player::PlayerReport rep = player::PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  EXPECT_EQ(rep.probes.at(0).rgba, (PlayerRgba{0, 0, 0, 255})) << "inside the last glyph";
  EXPECT_EQ(rep.probes.at(1).rgba, (PlayerRgba{0, 0, 0, 255})) << "inside the first glyph";
  EXPECT_EQ(rep.probes.at(2).rgba, (PlayerRgba{255, 255, 255, 255})) << "between them";
  ASSERT_FALSE(rep.traces.empty()) << rep.Summary();
  // The snapshot maps both glyphs back to their codes, so the code table past 64 KiB was read too.
  EXPECT_EQ(rep.traces[0], Utf16ToUtf8(u"\u4e00" + last));
}

}  // namespace
