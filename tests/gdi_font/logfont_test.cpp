// LOGFONTW / LOGFONTA byte layouts.
#include <gtest/gtest.h>

#include "platform/gdi/font/font_types.h"

namespace sw::gdi {
namespace {

LogFont Sample() {
  LogFont lf;
  lf.lfHeight = -24;
  lf.lfWidth = 7;
  lf.lfEscapement = 900;
  lf.lfOrientation = -900;
  lf.lfWeight = FW_BOLD;
  lf.lfItalic = 1;
  lf.lfUnderline = 1;
  lf.lfStrikeOut = 0;
  lf.lfCharSet = EASTEUROPE_CHARSET;
  lf.lfOutPrecision = OUT_TT_PRECIS;
  lf.lfClipPrecision = 2;
  lf.lfQuality = 5;
  lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  lf.lfFaceName = u"Caf\u00E9 \u20AC";
  return lf;
}

TEST(LogFontBytesTest, WideLayoutRoundTrips) {
  std::vector<uint8_t> b = Sample().ToLogFontW();
  ASSERT_EQ(b.size(), LogFont::kLogFontWSize);
  EXPECT_EQ(b[0], 0xE8);  // -24
  EXPECT_EQ(b[3], 0xFF);
  EXPECT_EQ(b[16], 0xBC);  // 700
  EXPECT_EQ(b[23], EASTEUROPE_CHARSET);
  EXPECT_EQ(b[28], 'C');
  EXPECT_EQ(b[34], 0xE9);  // e acute, low byte
  EXPECT_EQ(b[38], 0xAC);  // euro sign 0x20AC
  EXPECT_EQ(b[39], 0x20);
  EXPECT_EQ(LogFont::FromLogFontW(b), Sample());
}

TEST(LogFontBytesTest, AnsiLayoutUsesWindows1252) {
  std::vector<uint8_t> b = Sample().ToLogFontA();
  ASSERT_EQ(b.size(), LogFont::kLogFontASize);
  EXPECT_EQ(b[31], 0xE9);
  EXPECT_EQ(b[33], 0x80);  // euro sign
  EXPECT_EQ(LogFont::FromLogFontA(b), Sample());

  LogFont cjk = Sample();
  cjk.lfFaceName = u"\u65E5A";
  EXPECT_EQ(LogFont::FromLogFontA(cjk.ToLogFontA()).lfFaceName, u"?A");
}

TEST(LogFontBytesTest, FaceNamesAreBounded) {
  LogFont lf;
  lf.lfFaceName = std::u16string(40, u'x');
  EXPECT_EQ(LogFont::FromLogFontW(lf.ToLogFontW()).lfFaceName, std::u16string(31, u'x'));
  // A name that fills all 32 slots without a NUL stops at the field's end.
  std::vector<uint8_t> b(LogFont::kLogFontWSize, 'y');
  for (size_t i = 29; i < b.size(); i += 2) b[i] = 0;
  EXPECT_EQ(LogFont::FromLogFontW(b).lfFaceName, std::u16string(32, u'y'));
  std::vector<uint8_t> a(LogFont::kLogFontASize + 10, 'z');
  EXPECT_EQ(LogFont::FromLogFontA(a).lfFaceName, std::u16string(32, u'z'));
}

TEST(LogFontBytesTest, ShortBuffersThrow) {
  std::vector<uint8_t> b = Sample().ToLogFontW();
  EXPECT_THROW(LogFont::FromLogFontW(std::span(b).first(91)), EFontError);
  EXPECT_THROW(LogFont::FromLogFontA(std::span(b).first(59)), EFontError);
  EXPECT_THROW(LogFont::FromLogFontW({}), EFontError);
}

}  // namespace
}  // namespace sw::gdi
