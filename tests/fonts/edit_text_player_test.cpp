// Edit texts in Ruffle: the flags come out as the TextField's properties, a
// dynamic text follows its variable, an HTML-mode field takes its font's
// face and style, and the preloader's centred device-font field is centred.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "compile_context.h"
#include "flash_action_script.h"
#include "movie/flash_font.h"
#include "movie/flash_movie.h"
#include "movie/flash_text.h"
#include "movie/place_object.h"
#include "player_client.h"

namespace {

using namespace sw;
using player::PlayerImage;
using player::PlayerRect;
using player::PlayerRgba;

// The colour given to every field here. Black text on the white stage is what FindInk counts as
// ink.
constexpr uint32_t kBlack = 0xFF000000;

// Copies the compiler's collected messages into a string for failure output.
std::string Messages(TFlashMovie& movie) {
  return std::string(movie.CompileMessages().Bytes().begin(), movie.CompileMessages().Bytes().end());
}

// Compiles the script into the current frame's actions and then ends that frame, so each call adds
// one frame. A compile error stops the test and prints the source and the messages.
void FrameScript(TFlashMovie& movie, const std::string& source) {
  ASSERT_TRUE(movie.FrameActions().Compile(source)) << source << "\n" << Messages(movie);
  movie.ShowFrame();
}

// Without shotAt, the run lasts at most 3000 ms and ends early at the "#end" trace. With shotAt,
// the trace stop is cleared and the run lasts 200 ms past the shot, but never less than 1000 ms: a
// shot at 400 gives 1000 ms.
player::PlayerReport Play(TFlashMovie& movie, const std::string& name, int shotAt = -1) {
  movie.MakeStream();
  player::PlayerRequest req;
  req.movie = player::PlayerOutputPath("fonts/" + name + ".swf");
  movie.SaveToFile(req.movie);
  req.untilTrace = "#end";
  req.time = shotAt > 0 ? std::max(shotAt + 200, 1000) : 3000;
  if (shotAt > 0) {
    req.untilTrace.clear();
    req.shots.push_back({shotAt, player::PlayerOutputPath("fonts/" + name + ".png")});
  }
  return player::PlayerRun(req);
}

// A white stage makes any dark pixel drawn text for FindInk.
std::unique_ptr<TFlashMovie> WhiteMovie(int w, int h) {
  auto movie = std::make_unique<TFlashMovie>(0, 0, w, h, 8);
  movie->SetVersion(8);
  movie->BackgroundColor().SetRGB(0xFFFFFF);
  return movie;
}

// The smallest rectangle holding every pixel darker than mid-grey.
struct InkBox {
  // The bounds start inverted, so the first ink pixel sets all four. While count is 0 the bounds
  // mean nothing.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int count = 0;
  bool Empty() const { return count == 0; }
};
// Scans only rectangle r. A pixel is ink when r + g + b is at most 384, that is, when its average
// channel is at most 128.
InkBox FindInk(const PlayerImage& img, PlayerRect r) {
  InkBox box;
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) {
      PlayerRgba p = img.Pixel(x, y);
      if (p.r + p.g + p.b > 3 * 128) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
      ++box.count;
    }
  return box;
}

// Each case places one field at its own depth and in its own 20-pixel row. The field is bound to
// variable v<depth − 1> and named f_<name>. Its expression is traced as "name: value", so the
// traces return in case order and end with "#end".
TEST(EditTextInPlayer, FlagsBecomeTheTextFieldsProperties) {
  auto movie = WhiteMovie(400, 300);
  TFlashFont& font = movie->AddFont(u"Arial", false, false, 12, true);
  struct Case {
    const char* name;
    void (*set)(TFlashText&);
    const char* expression;
    const char* expected;
  } cases[] = {
      {"dynamic", [](TFlashText&) {}, "f.type + ' ' + f.selectable + ' ' + f.variable", "dynamic true v0"},
      {"noselect", [](TFlashText& t) { t.NoSelect = true; }, "f.selectable", "false"},
      {"input", [](TFlashText& t) { t.ReadOnly = false; }, "f.type", "input"},
      {"border", [](TFlashText& t) { t.Border = true; }, "f.border", "true"},
      {"multiline", [](TFlashText& t) { t.Multiline = true; }, "f.multiline", "true"},
      {"wordwrap", [](TFlashText& t) { t.WordWrap = true; }, "f.wordWrap", "true"},
      {"password", [](TFlashText& t) { t.Password = true; }, "f.password", "true"},
      {"maxchars", [](TFlashText& t) { t.SetMaxLength(12); }, "f.maxChars", "12"},
      {"html", [](TFlashText& t) { t.HTML = true; }, "f.html", "true"},
      {"plain", [](TFlashText&) {}, "f.html + ' ' + f.border + ' ' + f.password + ' ' + f.maxChars", "false false false null"},
  };
  std::string script;
  int depth = 1;
  for (const Case& c : cases) {
    std::string var = "v" + std::to_string(depth - 1);
    TFlashText& text = movie->AddDynamicText(var, "text", kBlack, &font, {0, depth * 20, 200, depth * 20 + 18});
    c.set(text);
    std::string field = std::string("f_") + c.name;
    movie->PlaceObject(&text, static_cast<uint16_t>(depth++)).SetName(field);
    std::string expression = c.expression;
    // Each "f." becomes the field name plus a "#", which is only turned into a dot afterwards.
    // This keeps the loop from matching an "f." it has just written, as would happen for a name
    // ending in f.
    for (size_t at; (at = expression.find("f.")) != std::string::npos;) expression.replace(at, 2, field + "#");
    std::replace(expression.begin(), expression.end(), '#', '.');
    script += "trace('" + std::string(c.name) + ": ' + (" + expression + "));\n";
  }
  FrameScript(*movie, script + "trace('#end'); stop();");
  player::PlayerReport rep = Play(*movie, "edit_flags");
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  // One trace per case, plus "#end".
  ASSERT_EQ(rep.traces.size(), std::size(cases) + 1) << rep.Summary();
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(rep.traces[i], std::string(cases[i].name) + ": " + cases[i].expected);
}

// Frame one traces the starting text and sets prText. Frame two traces again, so the second trace
// shows whether the variable's value reached the field.
TEST(EditTextInPlayer, DynamicTextShowsWhatItsVariableIsSetTo) {
  auto movie = WhiteMovie(300, 100);
  TFlashFont& font = movie->AddFont(u"Arial", true, false, 16, true);
  TFlashText& text = movie->AddDynamicText("prText", "Loading (0%)...", kBlack, &font, {10, 10, 290, 40});
  movie->PlaceObject(&text, 1).SetName("field");
  FrameScript(*movie, "trace(field.text); prText = 'Loading (42%)...';");
  FrameScript(*movie, "trace(field.text); trace('#end'); stop();");
  player::PlayerReport rep = Play(*movie, "dynamic_variable");
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  EXPECT_EQ(rep.traces, (std::vector<std::string>{"Loading (0%)...", "Loading (42%)...", "#end"}));
}

TEST(EditTextInPlayer, HtmlFieldTakesTheBoldItalicStyleOfItsFont) {
  auto movie = WhiteMovie(400, 160);
  TFlashFont& styled = movie->AddFont(u"Arial", true, true, 40, true);
  TFlashFont& plain = movie->AddFont(u"Arial", false, false, 40, true);
  std::string script;
  int depth = 1;
  for (TFlashFont* font : {&styled, &plain}) {
    // Each 40-size field gets its own 70-pixel band, and getTextFormat(0, 1) below reads the
    // format of the first character.
    TFlashText& text = movie->AddDynamicText("", "HHHH", kBlack, font, {10, 10 + (depth - 1) * 70, 390, 70 + (depth - 1) * 70});
    text.HTML = true;
    std::string name = depth == 1 ? "styled" : "plain";
    movie->PlaceObject(&text, static_cast<uint16_t>(depth++)).SetName(name);
    script += "tf = " + name + ".getTextFormat(0, 1); trace('" + name + " ' + tf.font + ' ' + tf.bold + ' ' + tf.italic);\n";
  }
  FrameScript(*movie, script + "trace('#end'); stop();");
  player::PlayerReport rep = Play(*movie, "html_style");
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  EXPECT_EQ(rep.traces, (std::vector<std::string>{"styled Arial true true", "plain Arial false false", "#end"}));

  // Ruffle draws device text in its one built-in face, whatever the style:
  // the style is checked through the TextFormat above; here only that the
  // HTML field shows its text.
  player::PlayerReport shot = Play(*movie, "html_style_shot", 400);
  ASSERT_TRUE(shot.Played()) << shot.Summary();
  PlayerImage img = PlayerImage::Load(shot.screenshots.at(0).path);
  InkBox styledInk = FindInk(img, {0, 0, 400, 78});
  ASSERT_FALSE(styledInk.Empty());
  EXPECT_GT(styledInk.right - styledInk.left, 60);
  EXPECT_GT(styledInk.bottom - styledInk.top, 20);
}

TEST(EditTextInPlayer, PreloaderFieldIsCentredInItsRectangle) {
  // The preloader's progress text on a 640 x 480 movie: bold device Arial
  // of 16 pixels, auto size off, not selectable, centred in
  // (160, 252)-(480, 280).
  auto movie = WhiteMovie(640, 480);
  // AddFont without arguments gives a device font, whose name, weight, size and character set are
  // then set one by one.
  TFlashFont& font = movie->AddFont();
  font.SetName(u"Arial");
  font.Bold = true;
  font.SetSize(16);
  font.SetCharSet(1);
  TFlashText& text = movie->AddDynamicText("prText", "Loading (0%)...", kBlack, &font, {160, 252, 480, 280});
  text.AutoSize = false;
  text.NoSelect = true;
  text.SetAlign(TFlashText::kAlignCenter);
  movie->PlaceObject(&text, 1);
  movie->ShowFrame();
  player::PlayerReport rep = Play(*movie, "preloader_text", 400);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  PlayerImage img = PlayerImage::Load(rep.screenshots.at(0).path);
  InkBox ink = FindInk(img, {0, 0, 640, 480});
  ASSERT_FALSE(ink.Empty());
  // All ink must stay inside the field's rectangle, so centring must not spill past either edge.
  EXPECT_GE(ink.left, 160);
  EXPECT_LE(ink.right, 480);
  EXPECT_GE(ink.top, 252);
  EXPECT_LE(ink.bottom, 280);
  // As far from the left edge as from the right one, and wider than a word.
  EXPECT_NEAR(ink.left - 160, 480 - ink.right, 3) << ink.left << ".." << ink.right;
  EXPECT_GT(ink.right - ink.left, 80);
}

}  // namespace
