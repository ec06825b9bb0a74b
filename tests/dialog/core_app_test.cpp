// A process that runs Qt without widgets (a QCoreApplication) cannot show
// the options dialog: ShowOptionsDialog fails with a description, and the
// object stays usable.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <string>

#include "platform/automation/activation.h"
#include "platform/automation/error_info.h"
#include "platform/automation/late_bound.h"
#include "tests/automation/temp_registry.h"

namespace sw::automation {
namespace {

TEST(DialogCoreApplication, ShowOptionsDialogFailsWithADescription) {
  TTempRegistry temp;
  ASSERT_EQ(RegisterServerLibrary(SW_SLIDEWRIGHT_LIBRARY), S_OK);
  int argc = 1;
  char name[] = "core_app_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  TLateBound presentation = TLateBound::Create("Slidewright.Presentation");
  try {
    presentation.Call("ShowOptionsDialog", {Variant(0)});
    ADD_FAILURE() << "the call did not fail";
  } catch (const EOleError& e) {
    EXPECT_EQ(e.Code(), E_UNEXPECTED);
    EXPECT_NE(std::string(e.what()).find("QCoreApplication"), std::string::npos) << e.what();
  }
  EXPECT_EQ(presentation.Call("AddSlideFromFileName", {Variant(u"/tmp/x.bmp"), Variant(1)}), Variant(0));
}

}  // namespace
}  // namespace sw::automation
