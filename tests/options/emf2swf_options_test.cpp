#include "presentation/options/emf2swf_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ostream>
#include <utility>
#include <vector>

#include "platform/registry/registry.h"
#include "temp_registry.h"

namespace sw {
namespace {

using registry::ERegistryError;
using registry::ERegistryFileError;
using registry::TRegistry;
using registry::TValueType;
using registry::testing::ReadText;
using registry::testing::TTempDir;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

constexpr char kKey[] = "Software\\Quennel\\Slidewright";

// The stored values, in the order in which saving writes them, with their
// kind (S: text, D: integer or boolean).
const std::vector<std::pair<std::string, TValueType>>& ValueTable() {
  constexpr TValueType D = TValueType::DWord, S = TValueType::String;
  static const std::vector<std::pair<std::string, TValueType>> table = {
      {"SlideWidth", D},
      {"SlideHeight", D},
      {"LeftMargin", D},
      {"RightMargin", D},
      {"TopMargin", D},
      {"BottomMargin", D},
      {"JPEGQuality", D},
      {"AddButtons", D},
      {"SWFButtonFile", S},
      {"SWFButtonIndex", D},
      {"ButtonsAlign", D},
      {"SlideShowMode", D},
      {"AutomaticFixedTime", D},
      {"FullScreen", D},
      {"UseVectorImages", D},
      {"AllowScaling", D},
      {"FitToScreen", D},
      {"ContextualMenu", D},
      {"KeyboardNavigation", D},
      {"BackgroundColor", D},
      {"SetBackgrColor", D},
      {"AddPreloader", D},
      {"PreloaderImageFile", S},
      {"PreloaderText", S},
      {"ProgressBarStartColor", D},
      {"ProgressBarEndColor", D},
      {"AddSoundtrack", D},
      {"AudioFile", S},
      {"SoundTrackLoop", D},
      {"SoundTrackLoopCount", D},
      {"SoundTrackFadeOut", D},
      {"EMF2SWF_HighestQuality", D}};
  return table;
}

// Every field set away from its default.
TEMF2SWFOptions Changed() {
  TEMF2SWFOptions o;
  o.SetSlideWidth(800);
  o.SetSlideHeight(-600);
  o.SetLeftMargin(1);
  o.SetRightMargin(2);
  o.SetTopMargin(3);
  o.SetBottomMargin(4);
  o.SetFitSlidesByHeight(true);
  o.SetUseVectorImages(true);
  o.SetEMF2SWF_HighestQuality(false);
  o.SetJPEGQuality(90);
  o.SetAddButtons(false);
  o.SetSWFButtonFile("RES://SLWR_DEF_BUTTONS");
  o.SetSWFButtonIndex(3);
  o.SetButtonsAlign(pnbaTopCenter);
  o.SetNavigationTemplatesFolder(u"/usr/share/templates");
  o.SetSlideShowMode(ssmFixed);
  o.SetAutomaticFixedTime(12);
  o.SetFullScreen(true);
  o.SetContextualMenu(false);
  o.SetAllowScaling(false);
  o.SetFitToScreen(false);
  o.SetKeyboardNavigation(false);
  o.SetSetBackgrColor(true);
  o.SetBackgroundColor(0x80000005);  // a system colour value
  o.SetAddPreloader(false);
  o.SetPreloaderImageFile("/pics/logo.bmp");
  o.SetPreloaderText(
      "Gr\xFC\xDF"
      "e \x80 %d%");  // Windows-1252
  o.SetProgressBarStartColor(0x123456);
  o.SetProgressBarEndColor(0xABCDEF);
  o.SetAddSoundtrack(true);
  o.SetAudioFile("/music/a \"b\"\\c.mp3");
  o.SetSoundTrackLoop(true);
  o.SetSoundTrackLoopCount(7);
  o.SetSoundTrackFadeOut(true);
  o.SetUseRegistry(false);
  o.SetRegistryKey("Software\\Other");
  o.SetOptionsDialogCaption("Options");
  return o;
}

TEST(EMF2SWFOptionsTest, NewRecordHoldsTheDefaults) {
  TEMF2SWFOptions o;
  EXPECT_EQ(o.SlideWidth(), 640);
  EXPECT_EQ(o.SlideHeight(), 480);
  EXPECT_EQ(o.LeftMargin() + o.RightMargin() + o.TopMargin() + o.BottomMargin(),
            20);
  EXPECT_FALSE(o.FitSlidesByHeight());
  EXPECT_FALSE(o.UseVectorImages());
  EXPECT_TRUE(o.EMF2SWF_HighestQuality());
  EXPECT_EQ(o.JPEGQuality(), 75);
  EXPECT_TRUE(o.AddButtons());
  EXPECT_EQ(o.SWFButtonFile(), "");
  EXPECT_EQ(o.SWFButtonIndex(), -1);
  EXPECT_EQ(o.ButtonsAlign(), pnbaBottomRight);
  EXPECT_EQ(o.NavigationTemplatesFolder(), u"");
  EXPECT_EQ(o.SlideShowMode(), ssmNormal);
  EXPECT_EQ(o.AutomaticFixedTime(), 30);
  EXPECT_FALSE(o.FullScreen());
  EXPECT_TRUE(o.ContextualMenu());
  EXPECT_TRUE(o.AllowScaling());
  EXPECT_TRUE(o.FitToScreen());
  EXPECT_TRUE(o.KeyboardNavigation());
  EXPECT_FALSE(o.SetBackgrColor());
  EXPECT_EQ(o.BackgroundColor(), 0xFFFFFFu);
  EXPECT_TRUE(o.AddPreloader());
  EXPECT_EQ(o.PreloaderImageFile(), "");
  EXPECT_EQ(o.PreloaderText(), "Loading (%d% completed)...");
  EXPECT_EQ(o.ProgressBarStartColor(), 0xFFFFFFu);
  EXPECT_EQ(o.ProgressBarEndColor(), 0u);
  EXPECT_FALSE(o.AddSoundtrack());
  EXPECT_EQ(o.AudioFile(), "");
  EXPECT_FALSE(o.SoundTrackLoop());
  EXPECT_EQ(o.SoundTrackLoopCount(), 99);
  EXPECT_FALSE(o.SoundTrackFadeOut());
  EXPECT_TRUE(o.UseRegistry());
  EXPECT_EQ(o.RegistryKey(), "Software\\Quennel\\Slidewright");
  EXPECT_EQ(o.OptionsDialogCaption(), "Flash Presentation Options");
}

TEST(EMF2SWFOptionsTest, SettersStoreWithoutChecks) {
  TEMF2SWFOptions o;
  o.SetSlideWidth(-5);
  o.SetLeftMargin(100000);
  o.SetJPEGQuality(250);
  o.SetButtonsAlign(static_cast<PresentationNavigationBarAlign>(200));
  EXPECT_EQ(o.SlideWidth(), -5);
  EXPECT_EQ(o.LeftMargin(), 100000);
  EXPECT_EQ(o.JPEGQuality(), 250);
  EXPECT_EQ(o.ButtonsAlign(), 200);
}

TEST(EMF2SWFOptionsTest, SavingANewRecordWritesThe32ValuesInTableOrder) {
  TTempDir dir;
  TRegistry reg(dir.File());
  TEMF2SWFOptions o;
  o.SaveToRegistry(reg);

  std::vector<std::string> names;
  for (const auto& [name, type] : ValueTable()) {
    names.push_back(name);
    EXPECT_EQ(reg.ValueType(kKey, name), type) << name;
  }
  EXPECT_EQ(names.size(), 32u);
  EXPECT_THAT(reg.ValueNames(kKey), ElementsAreArray(names));
  // Never stored: FitSlidesByHeight, UseRegistry, RegistryKey,
  // NavigationTemplatesFolder, OptionsDialogCaption.
  EXPECT_EQ(reg.SubKeyNames(kKey).size(), 0u);

  EXPECT_EQ(reg.ReadDWord(kKey, "SWFButtonIndex"), 0xFFFFFFFFu);
  EXPECT_EQ(reg.ReadDWord(kKey, "SlideShowMode"), 1u);
  EXPECT_EQ(reg.ReadDWord(kKey, "ButtonsAlign"), 4u);
  EXPECT_EQ(reg.ReadDWord(kKey, "EMF2SWF_HighestQuality"), 1u);
  EXPECT_EQ(reg.ReadDWord(kKey, "FullScreen"), 0u);
  EXPECT_EQ(reg.ReadDWord(kKey, "BackgroundColor"), 0xFFFFFFu);
  EXPECT_EQ(reg.ReadString(kKey, "PreloaderText"),
            "Loading (%d% completed)...");
}

TEST(EMF2SWFOptionsTest, ANewRecordReadsBackUnchanged) {
  TTempDir dir;
  TRegistry reg(dir.File());
  TEMF2SWFOptions saved;
  saved.SaveToRegistry(reg);
  TEMF2SWFOptions loaded;
  loaded.LoadFromRegistry(reg);
  EXPECT_TRUE(loaded == TEMF2SWFOptions());
}

TEST(EMF2SWFOptionsTest, EveryStoredFieldRoundTripsAndTheOthersStay) {
  TTempDir dir;
  TRegistry reg(dir.File());
  TEMF2SWFOptions saved = Changed();
  saved.SetRegistryKey(kKey);
  saved.SaveToRegistry(reg);

  TEMF2SWFOptions loaded;
  loaded.LoadFromRegistry(reg);
  // The fields that are not stored keep the loading record's values.
  TEMF2SWFOptions expected = saved;
  expected.SetFitSlidesByHeight(false);
  expected.SetUseRegistry(true);
  expected.SetNavigationTemplatesFolder(u"");
  expected.SetOptionsDialogCaption("Flash Presentation Options");
  EXPECT_TRUE(loaded == expected);
  EXPECT_EQ(loaded.PreloaderText(),
            "Gr\xFC\xDF"
            "e \x80 %d%");
  EXPECT_EQ(loaded.BackgroundColor(), 0x80000005u);
  EXPECT_EQ(loaded.SlideHeight(), -600);
  // Texts are UTF-8 in the file.
  EXPECT_THAT(ReadText(dir.File()),
              HasSubstr("\"PreloaderText\"=\"Gr\xC3\xBC\xC3\x9F"
                        "e \xE2\x82\xAC %d%\""));
  EXPECT_THAT(ReadText(dir.File()),
              HasSubstr("\"AudioFile\"=\"/music/a \\\"b\\\"\\\\c.mp3\""));
}

// A stored DWORD and what a record reads from it.
struct TReadCase {
  const char* value;
  uint32_t stored;
  uint32_t expected;  // the field, as a number
};

void PrintTo(const TReadCase& c, std::ostream* out) {
  *out << c.value << "=" << c.stored;
}

uint32_t FieldAsNumber(const TEMF2SWFOptions& o, std::string_view value) {
  if (value == "SlideShowMode") return o.SlideShowMode();
  if (value == "JPEGQuality") return o.JPEGQuality();
  if (value == "ButtonsAlign") return o.ButtonsAlign();
  if (value == "FullScreen") return o.FullScreen();
  if (value == "ContextualMenu") return o.ContextualMenu();
  if (value == "SWFButtonIndex")
    return static_cast<uint32_t>(o.SWFButtonIndex());
  ADD_FAILURE() << "no field for " << value;
  return 0;
}

class StoredValueTest : public ::testing::TestWithParam<TReadCase> {};

TEST_P(StoredValueTest, ReadsAsTheField) {
  TTempDir dir;
  TRegistry reg(dir.File());
  reg.WriteDWord(kKey, GetParam().value, GetParam().stored);
  TEMF2SWFOptions o;
  o.LoadFromRegistry(reg);
  EXPECT_EQ(FieldAsNumber(o, GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, StoredValueTest,
    ::testing::Values(
        TReadCase{"SlideShowMode", 0, ssmManual},
        TReadCase{"SlideShowMode", 1, ssmNormal},
        TReadCase{"SlideShowMode", 2, ssmFixed},
        TReadCase{"SlideShowMode", 3, ssmManual},
        TReadCase{"SlideShowMode", 7, ssmManual},
        TReadCase{"JPEGQuality", 150, 100}, TReadCase{"JPEGQuality", 60, 60},
        TReadCase{"JPEGQuality", 100, 100}, TReadCase{"JPEGQuality", 101, 100},
        TReadCase{"JPEGQuality", 0, 0}, TReadCase{"JPEGQuality", 356, 100},
        TReadCase{"JPEGQuality", 0xFFFFFFFF, 100},  // never a wrapped byte
        TReadCase{"ButtonsAlign", 7, pnbaLeftCenter},
        TReadCase{"ButtonsAlign", 0, pnbaTopLeft},
        TReadCase{"ButtonsAlign", 260, 4},  // the low byte
        TReadCase{"ButtonsAlign", 255, 255}, TReadCase{"FullScreen", 2, 1},
        TReadCase{"FullScreen", 0x80000000, 1},
        TReadCase{"ContextualMenu", 0, 0},
        TReadCase{"SWFButtonIndex", 0xFFFFFFFE, 0xFFFFFFFE}));

class SavedModeTest
    : public ::testing::TestWithParam<std::pair<TSlideShowMode, uint32_t>> {};

TEST_P(SavedModeTest, IsStoredOneHigher) {
  TTempDir dir;
  TRegistry reg(dir.File());
  TEMF2SWFOptions o;
  o.SetSlideShowMode(GetParam().first);
  o.SaveToRegistry(reg);
  EXPECT_EQ(reg.ReadDWord(kKey, "SlideShowMode"), GetParam().second);
  TEMF2SWFOptions back;
  back.LoadFromRegistry(reg);
  EXPECT_EQ(back.SlideShowMode(), GetParam().first);
}

INSTANTIATE_TEST_SUITE_P(Modes, SavedModeTest,
                         ::testing::Values(std::pair{ssmNormal, 1u},
                                           std::pair{ssmFixed, 2u},
                                           std::pair{ssmManual, 3u}));

TEST(EMF2SWFOptionsTest, AKeyWithoutValuesChangesOnlyButtonsAlignAndIsCreated) {
  TTempDir dir;
  TRegistry reg(dir.File());
  TEMF2SWFOptions o = Changed();
  o.SetRegistryKey("Software\\Client");
  TEMF2SWFOptions before = o;
  o.LoadFromRegistry(reg);
  EXPECT_EQ(o.ButtonsAlign(), pnbaBottomRight);  // reset when not stored
  before.SetButtonsAlign(pnbaBottomRight);
  EXPECT_TRUE(o == before);
  EXPECT_TRUE(reg.KeyExists("Software\\Client"));
  EXPECT_TRUE(reg.ValueNames("Software\\Client").empty());
}

TEST(EMF2SWFOptionsTest, StoredValuesReplaceWhatAClientSet) {
  TTempDir dir;
  TRegistry reg(dir.File());
  TEMF2SWFOptions dialog;
  dialog.SetSlideWidth(1024);
  dialog.SetButtonsAlign(pnbaTopLeft);
  dialog.SaveToRegistry(reg);
  TEMF2SWFOptions client;
  client.SetSlideWidth(320);
  client.SetButtonsAlign(pnbaLeftCenter);
  client.SetFitSlidesByHeight(true);  // not stored: stays
  client.LoadFromRegistry(reg);
  EXPECT_EQ(client.SlideWidth(), 1024);
  EXPECT_EQ(client.ButtonsAlign(), pnbaTopLeft);
  EXPECT_TRUE(client.FitSlidesByHeight());
}

// File names are UTF-8 in the record and in the store, so names outside
// Windows-1252 survive a save and a load unchanged.
TEST(EMF2SWFOptionsTest, FileNamesStayUtf8) {
  TTempDir dir;
  TRegistry reg(dir.File());
  const std::string bar = "/\u0448\u0430\u0431\u043B\u043E\u043D\u044B/bar.swf";  // Cyrillic
  const std::string music = "/\u97F3\u4E50/track.mp3";  // Chinese
  const std::string picture = "/Caf\u00E9/logo.bmp";
  TEMF2SWFOptions saved;
  saved.SetSWFButtonFile(bar);
  saved.SetAudioFile(music);
  saved.SetPreloaderImageFile(picture);
  saved.SaveToRegistry(reg);
  EXPECT_THAT(ReadText(dir.File()), HasSubstr("\"AudioFile\"=\"" + music + "\""));
  EXPECT_THAT(ReadText(dir.File()), HasSubstr("\"PreloaderImageFile\"=\"" + picture + "\""));
  TEMF2SWFOptions loaded;
  loaded.LoadFromRegistry(reg);
  EXPECT_EQ(loaded.SWFButtonFile(), bar);
  EXPECT_EQ(loaded.AudioFile(), music);
  EXPECT_EQ(loaded.PreloaderImageFile(), picture);
}

TEST(EMF2SWFOptionsTest, AnEmptyRegistryKeyMeansTheDefaultKeyAndIsSetToIt) {
  TTempDir dir;
  TRegistry reg(dir.File());
  TEMF2SWFOptions o;
  o.SetRegistryKey("");
  o.SetSlideWidth(777);
  o.SaveToRegistry(reg);
  EXPECT_EQ(o.RegistryKey(), kKey);
  EXPECT_EQ(reg.ReadDWord(kKey, "SlideWidth"), 777u);

  TEMF2SWFOptions loaded;
  loaded.SetRegistryKey("");
  loaded.LoadFromRegistry(reg);
  EXPECT_EQ(loaded.RegistryKey(), kKey);
  EXPECT_EQ(loaded.SlideWidth(), 777);
}

TEST(EMF2SWFOptionsTest, KeysAreTheRecordsOwn) {
  TTempDir dir;
  TRegistry reg(dir.File());
  TEMF2SWFOptions a;
  a.SetRegistryKey("Software\\Quennel\\Slidecrafter\\SWFFormatOptions");
  a.SetSlideWidth(1);
  a.SaveToRegistry(reg);
  TEMF2SWFOptions b;
  b.SetSlideWidth(2);
  b.SaveToRegistry(reg);
  a.SetSlideWidth(0);
  a.LoadFromRegistry(reg);
  EXPECT_EQ(a.SlideWidth(), 1);
  EXPECT_EQ(reg.ReadDWord(kKey, "SlideWidth"), 2u);
}

TEST(EMF2SWFOptionsTest, AValueOfTheWrongTypeFailsAndChangesNothing) {
  TTempDir dir;
  TRegistry reg(dir.File());
  reg.WriteDWord(kKey, "SlideWidth", 999);
  reg.WriteString(kKey, "AutomaticFixedTime", "ten");
  TEMF2SWFOptions o;
  EXPECT_THROW(o.LoadFromRegistry(reg), ERegistryError);
  EXPECT_TRUE(o == TEMF2SWFOptions());
}

TEST(EMF2SWFOptionsTest, ADamagedStoreFailsLoadAndSaveAndStaysAsItIs) {
  TTempDir dir;
  registry::testing::WriteText(dir.File(), "not a registry file\n");
  TRegistry reg(dir.File());
  TEMF2SWFOptions o;
  EXPECT_THROW(o.LoadFromRegistry(reg), ERegistryFileError);
  EXPECT_THROW(o.SaveToRegistry(reg), ERegistryFileError);
  EXPECT_EQ(ReadText(dir.File()), "not a registry file\n");
}

TEST(EMF2SWFOptionsTest, WithoutAStoreArgumentTheUsersStoreIsUsed) {
  TTempDir dir;
  const char* old = std::getenv("SLIDEWRIGHT_REGISTRY");
  std::string saved = old ? old : "";
  ::setenv("SLIDEWRIGHT_REGISTRY", dir.File().c_str(), 1);
  TEMF2SWFOptions o;
  o.SetAutomaticFixedTime(45);
  o.SaveToRegistry();
  TEMF2SWFOptions back;
  back.LoadFromRegistry();
  ::setenv("SLIDEWRIGHT_REGISTRY", saved.c_str(), 1);
  EXPECT_EQ(back.AutomaticFixedTime(), 45);
  EXPECT_EQ(TRegistry(dir.File()).ReadDWord(kKey, "AutomaticFixedTime"), 45u);
}

}  // namespace
}  // namespace sw
