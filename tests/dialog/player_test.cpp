// Options chosen in the dialog reach the next movie: the dialog, shown
// through the automation boundary, sets a background colour and moves the
// navigation bar to the top left; Ruffle shows the stage in that colour with
// the built-in bar's pixels in the chosen corner and none in the default one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/automation/activation.h"
#include "platform/automation/late_bound.h"
#include "player_client.h"
#include "tests/automation/temp_registry.h"

namespace sw::automation {
namespace {

TEST(DialogMovie, BackgroundAndBarCornerFromTheDialog) {
  // The dialog needs no screen here.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int argc = 1;
  char name[] = "dialog_player_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  TTempRegistry temp;
  ASSERT_EQ(RegisterServerLibrary(SW_SLIDEWRIGHT_LIBRARY), S_OK);
  TLateBound presentation = TLateBound::Create("Slidewright.Presentation");
  TLateBound options(presentation.Get("Options"));
  options.Put("RegistryKey", Variant(u"Software\\Quennel\\DialogMovie"));
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QCheckBox*>("cbBackgroundColor")->setChecked(true);
    auto* colours = dialog->findChild<QComboBox*>("cbxBackgroundColor");
    colours->setCurrentIndex(colours->findText("Navy"));
    dialog->findChild<QComboBox*>("cbxButtonsAlign")->setCurrentIndex(0);  // TopLeft
    dialog->findChild<QCheckBox*>("cbAddPreloader")->setChecked(false);
    dialog->findChild<QPushButton*>("Button1")->click();
  });
  ASSERT_EQ(presentation.Call("ShowOptionsDialog", {Variant(0)}), Variant::Bool(true));
  const std::string movie = player::PlayerOutputPath("dialog/background_and_bar.swf");
  std::filesystem::create_directories(std::filesystem::path(movie).parent_path());
  presentation.Call("SaveToFile", {Variant::FromUtf8(movie)});

  player::PlayerRequest request;
  request.movie = movie;
  request.time = 1000;
  request.shots.push_back({1000, player::PlayerOutputPath("dialog/background_and_bar.png")});
  // The stage's middle, and a grid over each 60 x 40 corner.
  request.probes.push_back({1000, 320, 240});
  for (int corner = 0; corner < 2; ++corner)
    for (int y = 2; y < 40; y += 4)
      for (int x = 2; x < 60; x += 4)
        request.probes.push_back({1000, corner ? 639.0 - x : x, corner ? 479.0 - y : y});
  player::PlayerReport report = player::PlayerRun(request);
  ASSERT_TRUE(report.Played()) << report.Summary();
  const player::PlayerRgba navy{0, 0, 0x80, 255};
  EXPECT_EQ(report.probes[0].rgba, navy);
  int bar[2] = {0, 0};
  const size_t per_corner = (report.probes.size() - 1) / 2;
  for (size_t i = 1; i < report.probes.size(); ++i)
    if (!report.probes[i].rgba || report.probes[i].rgba->Distance(navy) > 24) ++bar[(i - 1) / per_corner];
  EXPECT_GT(bar[0], 5) << "the bar at the top left";
  EXPECT_EQ(bar[1], 0) << "nothing at the bottom right";
}

}  // namespace
}  // namespace sw::automation
