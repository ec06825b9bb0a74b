// Canvas texts in the real player: a frame script walks every clip and
// traces the text of each clip's TextSnapshot, so the strings the player
// finds are checked, not pictures of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "canvas/flash_canvas.h"
#include "canvas_test_util.h"
#include "flash_action_script.h"
#include "movie/flash_movie.h"
#include "platform/gdi/font/font_manager.h"
#include "player_client.h"

namespace canvas_test {
namespace {

using namespace sw::gdi;

const char* kWalk = R"(
function walk(clip) {
  var snap = clip.getTextSnapshot();
  var n = snap.getCount();
  if (n > 0) trace("text:" + snap.getText(0, n, false));
  for (var k in clip) {
    var v = clip[k];
    if (typeof(v) == "movieclip") {
      if (v._parent == clip) walk(v);
    } else if (v instanceof TextField) {
      trace("field:" + v.text);
    }
  }
}
walk(_root);
trace("walk done");
stop();
)";

LogFont Arial(int32_t weight) {
  LogFont lf;
  lf.lfHeight = -22;
  lf.lfWeight = weight;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfFaceName = u"Arial";
  return lf;
}

TEST(CanvasTextInPlayer, EveryRecordFormShowsItsStringWithEmbeddedGlyphs) {
  // A movie that already holds the preloader's device font "Arial" bold.
  sw::TFlashMovie movie(0, 0, 400, 320, 8, true);
  movie.SetVersion(8);
  movie.AddFont(u"Arial", true, false, 12, true);

  EmfBuilder b(400, 320);
  b.Font(1, Arial(FW_BOLD)).Select(1).Rec(EMR_SETBKMODE, {TRANSPARENT}).Rec(EMR_SETTEXTALIGN, {TA_BASELINE});
  b.TextW({10, 30}, u"Arial Bold slide");
  b.Font(2, Arial(FW_NORMAL)).Select(2);
  const uint32_t options[] = {0, 0x100, 0x200, 0x204, 0x300};
  for (int i = 0; i < 5; ++i)
    b.SmallText({10, 70 + 40 * i}, options[i], u"Small " + std::u16string(1, char16_t(u'0' + i)), {0, 0, 400, 320});
  // Windows-1252: the euro sign, curly quotes, en and em dashes.
  b.TextA({200, 30}, "\x80 \x91quotes\x92 \x96 \x97");
  PhysicalFont face = FontManager::ForThisThread().CreateFontIndirect(Arial(FW_NORMAL));
  std::vector<uint16_t> glyphs = face.GetGlyphIndicesW(u"Glyphs", 0);
  b.TextW({200, 70}, std::u16string(glyphs.begin(), glyphs.end()), ETO_GLYPH_INDEX);

  movie.Canvas().DrawGraphic(Rect{0, 0, 400, 320}, b.Finish());
  movie.Canvas().PlaceCanvas(1);
  ASSERT_TRUE(movie.FrameActions().Compile(kWalk));
  movie.ShowFrame();
  std::string path = sw::player::PlayerOutputPath("canvas_text/records.swf");
  movie.MakeStream();
  movie.SaveToFile(path);

  sw::player::PlayerRequest req;
  req.movie = path;
  req.untilTrace = "walk done";
  sw::player::PlayerReport rep = sw::player::PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  EXPECT_EQ(rep.stoppedBy, "trace") << rep.Summary();
  std::vector<std::string> texts, fields;
  for (const std::string& t : rep.traces) {
    if (t.rfind("text:", 0) == 0) texts.push_back(t.substr(5));
    if (t.rfind("field:", 0) == 0) fields.push_back(t.substr(6));
  }
  std::sort(texts.begin(), texts.end());
  std::vector<std::string> expected = {"Arial Bold slide", "Glyphs", "Small 0", "Small 1", "Small 2",
                                       "Small 3", "Small 4", "€ ‘quotes’ – —"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(texts, expected);
  // The bold text has glyphs of its own, not the device font's edit text.
  EXPECT_TRUE(fields.empty()) << fields.size();
}

}  // namespace
}  // namespace canvas_test
