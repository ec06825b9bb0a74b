// Edit texts: the DefineEditText a text writes, the HTML wrapping of its
// initial text, dynamic texts and what they do to their font.
#include <gtest/gtest.h>

#include "movie/flash_font.h"
#include "movie/flash_movie.h"
#include "movie/flash_text.h"
#include "swf/edit_text_tag.h"
#include "swf/stream.h"
#include "swf/stream_reader.h"

namespace {

using namespace sw;

constexpr uint32_t kBlack = 0xFF000000;

// The cases cover bold, italic and both with HTML on, plain with HTML on, and a bold italic font
// with HTML off, where the text must come out unwrapped; "50%" shows the percent sign passes
// through unchanged.
TEST(EditText, HtmlModeWrapsTheTextInTheFontsFaceAndStyleTags) {
  struct Case {
    bool bold, italic, html;
    std::u16string expected;
  } cases[] = {
      {true, false, true, u"<font face=\"Arial\"><b>50%</b></font>"},
      {false, true, true, u"<font face=\"Arial\"><i>50%</i></font>"},
      {true, true, true, u"<font face=\"Arial\"><b><i>50%</i></b></font>"},
      {false, false, true, u"<font face=\"Arial\">50%</font>"},
      {true, true, false, u"50%"},
  };
  for (const Case& c : cases) {
    TFlashMovie movie(0, 0, 200, 100, 12);
    movie.SetVersion(8);
    // The trailing true asks for a device font, as in the test below where the tag then has
    // UseOutlines off.
    TFlashFont& font = movie.AddFont(u"Arial", c.bold, c.italic, 16, true);
    TFlashText& text = movie.AddDynamicText("v", "50%", kBlack, &font, {0, 0, 100, 30});
    // HTML is set after the text is added and before MakeEditTag, so the wrapping is decided when
    // the tag is made, not when the text is added.
    text.HTML = c.html;
    auto tag = text.MakeEditTag();
    EXPECT_EQ(tag->InitialText, c.expected);
    // HasText stays set in both modes because the text always has an initial string.
    EXPECT_TRUE(tag->HasText);
    EXPECT_EQ(tag->HTML, c.html);
  }
}

TEST(EditText, DynamicTextIsAReadOnlyFieldOfItsVariableInTheRectangle) {
  TFlashMovie movie(0, 0, 640, 480, 8);
  movie.SetVersion(8);
  TFlashFont& font = movie.AddFont(u"Arial", true, false, 16, true);
  // A colour other than kBlack checks that the text colour reaches the tag as given, alpha
  // included.
  TFlashText& text = movie.AddDynamicText("prText", "Loading (0%)...", 0xB4000000, &font, {160, 252, 480, 280});
  text.AutoSize = false;
  text.NoSelect = true;
  text.SetAlign(TFlashText::kAlignCenter);
  EXPECT_TRUE(font.UsageFlags & TFlashFont::kUsedByDynamicText);
  EXPECT_EQ(movie.Texts().Last(), &text);

  auto tag = text.MakeEditTag();
  // Bounds are the pixel rectangle in twips, 20 per pixel: 160 * 20 = 3200, 252 * 20 = 5040, 480 *
  // 20 = 9600, 280 * 20 = 5600.
  EXPECT_EQ(tag->Bounds, TSWFRect(3200, 5040, 9600, 5600));
  EXPECT_EQ(tag->VariableName, u"prText");
  EXPECT_EQ(tag->InitialText, u"Loading (0%)...");
  EXPECT_TRUE(tag->ReadOnly);
  EXPECT_TRUE(tag->NoSelect);
  EXPECT_FALSE(tag->AutoSize);
  EXPECT_FALSE(tag->UseOutlines);  // a device font
  EXPECT_TRUE(tag->HasFont);
  EXPECT_EQ(tag->FontId, font.CharacterId());
  // FontHeight is the font's 16 pixels in twips: 16 * 20 = 320.
  EXPECT_EQ(tag->FontHeight, 320);
  ASSERT_TRUE(tag->HasTextColor);
  EXPECT_EQ(tag->TextColor().RGBA(), 0xB4000000u);
  EXPECT_TRUE(tag->HasLayout);
  // SWF's edit-text align codes: 1 is right and 2 is centre.
  EXPECT_EQ(tag->Align, 2);
  // SetMaxLength was never called, so the tag carries no length field.
  EXPECT_FALSE(tag->HasMaxLength);
  // Turning the layout on for the text also turned it on for its font.
  EXPECT_TRUE(font.HasLayout());
  // Ascent stays 0 until layout is turned on, as the metrics test in the glyph tests shows.
  EXPECT_GT(font.Ascent, 0);
}

TEST(EditText, FlagsLengthAndPointBoundsReachTheTag) {
  TFlashMovie movie(0, 0, 200, 100, 12);
  TFlashFont& font = movie.AddFont(u"Arial", false, false, 12, true);
  // A static text anchored at a point becomes an edit text by setting IsEditText afterwards.
  TFlashText& text = movie.AddText(u"x", kBlack, &font, 10, 20, TFlashText::kAlignRight);
  text.IsEditText = true;
  text.Border = true;
  text.Multiline = true;
  text.Password = true;
  text.WordWrap = true;
  text.UseOutlines = true;
  text.SetMaxLength(7);
  auto tag = text.MakeEditTag();
  // Anchored at a point: an empty rectangle there, sized by the player.
  EXPECT_EQ(tag->Bounds, TSWFRect(200, 400, 200, 400));
  EXPECT_TRUE(tag->AutoSize);
  EXPECT_TRUE(tag->Border);
  EXPECT_TRUE(tag->Multiline);
  EXPECT_TRUE(tag->Password);
  EXPECT_TRUE(tag->WordWrap);
  EXPECT_TRUE(tag->UseOutlines);
  // ReadOnly is off here because the text was not added through AddDynamicText.
  EXPECT_FALSE(tag->ReadOnly);
  EXPECT_TRUE(tag->HasMaxLength);
  EXPECT_EQ(tag->MaxLength, 7);
  EXPECT_TRUE(tag->HasLayout);
  EXPECT_EQ(tag->Align, 1);
  // DefineEditText first appears in SWF 4, so the text needs no later version.
  EXPECT_EQ(text.MinVersion(), 4);
}

TEST(EditText, WideTextOfAWideFontIsKeptAndWrittenInUtf8) {
  TFlashMovie movie(0, 0, 200, 100, 12);
  movie.SetVersion(5);
  TFlashFont& font = movie.AddFont(u"Arial", false, false, 12, true);
  // Every character here is above 255, so adding them switches the font to wide codes.
  TFlashText& text = movie.AddDynamicText("v", u"\u0391\u03b2 \u0416", kBlack, &font, {0, 0, 100, 20});
  EXPECT_TRUE(font.WideCodes);
  EXPECT_EQ(movie.Version(), 6);  // wide codes need SWF 6
  EXPECT_EQ(text.MakeEditTag()->InitialText, u"\u0391\u03b2 \u0416");

  // The text has to be placed and the stream made before saving, so the round trip below finds the
  // tag in the written movie.
  movie.PlaceObject(&text, 1);
  movie.MakeStream();
  TMemoryStream out;
  movie.SaveToStream(out);
  out.SetPosition(0);
  TSWFStreamReader reader(out);
  reader.ParseTags();
  const TSWFDefineEditText* read = nullptr;
  // Keeps the last DefineEditText found; the movie holds only the one text.
  for (int i = 0; i < reader.TagCount(); ++i)
    if (auto* t = dynamic_cast<TSWFDefineEditText*>(reader.TagInfo(i).TagObject())) read = t;
  ASSERT_NE(read, nullptr);
  // The reader decodes the written UTF-8 back into the same UTF-16 string.
  EXPECT_EQ(read->InitialText, u"\u0391\u03b2 \u0416");
  EXPECT_EQ(read->VariableName, u"v");
}

TEST(EditText, EmbeddedFontOfADynamicTextWritesItsLayout) {
  TFlashMovie movie(0, 0, 200, 100, 12);
  movie.SetVersion(8);
  // The last argument picks the kind of font: false embeds glyphs, true uses a device font.
  TFlashFont& embedded = movie.AddFont(u"Arial", false, false, 12, false);
  TFlashFont& device = movie.AddFont(u"Arial", false, false, 12, true);
  movie.AddDynamicText("a", "Hi", kBlack, &embedded, {0, 0, 100, 20});
  movie.AddDynamicText("b", "Hi", kBlack, &device, {0, 0, 100, 20});
  auto tag = embedded.MakeTag();
  EXPECT_TRUE(tag->HasLayout);
  // Only the characters the dynamic text used are written, in code order.
  EXPECT_EQ(tag->CodeTable, (std::vector<uint16_t>{'H', 'i'}));
  // There is one advance per code.
  EXPECT_EQ(tag->AdvanceTable.size(), 2u);
  EXPECT_GT(tag->Ascent, 0);
  EXPECT_TRUE(movie.Texts().Last() != nullptr);
  // Items(0) is the first text added, the one with the embedded font, so its tag draws with
  // outlines.
  EXPECT_TRUE(dynamic_cast<TFlashText*>(movie.Texts().Items(0))->MakeEditTag()->UseOutlines);
  // The device font writes no glyphs even though a text used it.
  EXPECT_TRUE(device.MakeTag()->CodeTable.empty());
}

}  // namespace
