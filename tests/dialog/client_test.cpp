// ShowOptionsDialog through the automation boundary: this program does not
// link the library. It registers the built libSlidewright.so in a temporary
// registry store, creates "Slidewright.Presentation" by ProgID and calls
// ShowOptionsDialog by name; a timer inside the dialog's modal loop plays
// the user. The library's dialog plugin uses this process's QApplication.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/automation/activation.h"
#include "platform/automation/error_info.h"
#include "platform/automation/late_bound.h"
#include "platform/registry/registry.h"
#include "tests/automation/temp_registry.h"

namespace sw::automation {
namespace {

// Must stay equal to the RegistryKey the fixture writes as a UTF-16 literal, since the tests read
// back under this key.
constexpr const char* kKey = "Software\\Quennel\\DialogTest";

// Each test registers the library in the temporary store held by temp_, creates a presentation by
// ProgID, and points its Options at kKey and the template folder built with the tests.
class DialogClient : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registration must come before Create, which finds the library by its ProgID.
    ASSERT_EQ(RegisterServerLibrary(SW_SLIDEWRIGHT_LIBRARY), S_OK);
    presentation_ = TLateBound::Create("Slidewright.Presentation");
    // Options is itself an automation object, so it gets its own late-bound wrapper for Put.
    TLateBound options(presentation_.Get("Options"));
    options.Put("RegistryKey", Variant(u"Software\\Quennel\\DialogTest"));
    // The test that reads the template list expects "Blue Simple Buttons" to be selected from this
    // folder.
    options.Put("NavigationTemplatesFolder", Variant::FromUtf8(SW_TEMPLATE_DIR));
  }

  // Calls ShowOptionsDialog; `user` runs inside the dialog's modal loop.
  Variant Show(std::function<void(QDialog&)> user, int32_t parent = 0) {
    // ran proves the timer fired inside the dialog's modal loop; it stays false if the call
    // returns without one.
    bool ran = false;
    // A zero-delay timer posted before the blocking call first runs in the next event loop, which
    // is the dialog's own.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      ran = true;
      user(*dialog);
    });
    // The parent is passed as a 32-bit integer handle; the unknown-parent test passes one that
    // matches no window.
    Variant result = presentation_.Call("ShowOptionsDialog", {Variant(parent)});
    EXPECT_TRUE(ran);
    return result;
  }

  // Reads the whole store file, so a test can compare it byte for byte before and after a dialog.
  std::string RegistryText() const {
    std::ifstream in(temp_.Path());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // temp_ is declared first, so it is constructed before presentation_ and destroyed after it.
  TTempRegistry temp_;
  TLateBound presentation_;
};

// Finds a widget by object name. When it is missing, it records a failure naming the widget and
// returns null.
template <typename T>
T* Child(QDialog& dialog, const char* name) {
  T* w = dialog.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

TEST_F(DialogClient, OkStoresTheEditedValuesInTheRegistry) {
  Variant result = Show([](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Flash Presentation Options");
    EXPECT_EQ(Child<QComboBox>(dialog, "cbxSWFButtonFile")->currentText(), "Blue Simple Buttons");
    Child<QSpinBox>(dialog, "seSlideWidth")->setValue(800);
    Child<QCheckBox>(dialog, "cbFullScreen")->setChecked(true);
    Child<QComboBox>(dialog, "cbxButtonsAlign")->setCurrentIndex(0);
    Child<QCheckBox>(dialog, "cbAddSoundtrack")->setChecked(true);
    // Button1 is OK: the dialog is accepted and the call returns true.
    Child<QPushButton>(dialog, "Button1")->click();
  });
  EXPECT_EQ(result, Variant::Bool(true));
  registry::TRegistry reg;
  EXPECT_EQ(reg.ReadDWord(kKey, "SlideWidth"), 800u);
  EXPECT_EQ(reg.ReadDWord(kKey, "FullScreen"), 1u);
  EXPECT_EQ(reg.ReadDWord(kKey, "ButtonsAlign"), 0u);
  EXPECT_EQ(reg.ReadDWord(kKey, "AddSoundtrack"), 1u);
  EXPECT_EQ(reg.ReadDWord(kKey, "SlideShowMode"), 1u) << "ssmNormal is stored as 1";
  // The list shows a template's name without ".swf", but the registry stores the full path in the
  // template folder.
  EXPECT_EQ(reg.ReadString(kKey, "SWFButtonFile"), std::string(SW_TEMPLATE_DIR) + "/Blue Simple Buttons.swf");
  EXPECT_EQ(reg.ReadDWord(kKey, "SWFButtonIndex"), 0u);
  TLateBound options(presentation_.Get("Options"));
  // The in-memory record receives the edited width as FlashMovieWidth, alongside the registry.
  EXPECT_EQ(options.Get("FlashMovieWidth"), Variant(800));

  // The next dialog starts from the stored values.
  result = Show([](QDialog& dialog) {
    EXPECT_EQ(Child<QSpinBox>(dialog, "seSlideWidth")->value(), 800);
    EXPECT_TRUE(Child<QCheckBox>(dialog, "cbFullScreen")->isChecked());
    // reject ends the dialog without saving and makes the call return false.
    dialog.reject();
  });
  EXPECT_EQ(result, Variant::Bool(false));
}

TEST_F(DialogClient, CancelLeavesRecordAndRegistry) {
  // An OK first, so the store holds this key and the later comparisons have something to differ
  // from.
  ASSERT_EQ(Show([](QDialog& dialog) { Child<QPushButton>(dialog, "Button1")->click(); }), Variant::Bool(true));
  const std::string before = RegistryText();
  TLateBound options(presentation_.Get("Options"));
  // Two ways to leave without saving, Cancel (Button2) and closing the window, each run after the
  // width is changed to 1234.
  for (auto end : {std::function<void(QDialog&)>([](QDialog& d) { Child<QPushButton>(d, "Button2")->click(); }),
                   std::function<void(QDialog&)>([](QDialog& d) { d.close(); })}) {
    Variant result = Show([&](QDialog& dialog) {
      Child<QSpinBox>(dialog, "seSlideWidth")->setValue(1234);
      end(dialog);
    });
    EXPECT_EQ(result, Variant::Bool(false));
    EXPECT_EQ(RegistryText(), before);
    // Still 640, the width the first OK left unchanged.
    EXPECT_EQ(options.Get("FlashMovieWidth"), Variant(640));
  }
}

TEST_F(DialogClient, WithoutRegistryTheRecordAloneChanges) {
  TLateBound options(presentation_.Get("Options"));
  // With the registry turned off, OK updates only the record.
  options.Put("UseRegistry", Variant::Bool(false));
  options.Put("FlashMovieHeight", Variant(300));
  Variant result = Show([](QDialog& dialog) {
    EXPECT_EQ(Child<QSpinBox>(dialog, "seSlideHeight")->value(), 300);
    Child<QSpinBox>(dialog, "seSlideHeight")->setValue(360);
    Child<QPushButton>(dialog, "Button1")->click();
  });
  EXPECT_EQ(result, Variant::Bool(true));
  EXPECT_EQ(options.Get("FlashMovieHeight"), Variant(360));
  // Passes when the store file is absent or holds nothing under DialogTest.
  EXPECT_FALSE(std::filesystem::exists(temp_.Path()) &&
               RegistryText().find("DialogTest") != std::string::npos);
}

TEST_F(DialogClient, EmptyTemplateFolderKeepsTheBuiltInBar) {
  TLateBound options(presentation_.Get("Options"));
  // An empty template folder leaves only the built-in navigation bar.
  options.Put("NavigationTemplatesFolder", Variant(u""));
  Variant result = Show([](QDialog& dialog) {
    auto* list = Child<QComboBox>(dialog, "cbxSWFButtonFile");
    EXPECT_EQ(list->currentText(), "<< default >>");
    EXPECT_FALSE(list->isEnabled());
    Child<QPushButton>(dialog, "Button1")->click();
  });
  EXPECT_EQ(result, Variant::Bool(true));
  // The built-in bar is recorded as this resource name with index -1.
  EXPECT_EQ(options.Get("SWFButtonFile"), Variant(u"RES://SLWR_DEF_BUTTONS"));
  EXPECT_EQ(options.Get("SWFButtonIndex"), Variant(-1));
}

TEST_F(DialogClient, UnknownParentHandleGivesNoParent) {
  Variant result = Show(
      [](QDialog& dialog) {
        EXPECT_EQ(dialog.parentWidget(), nullptr);
        dialog.reject();
      },
      0x7FFFFFF0);
  EXPECT_EQ(result, Variant::Bool(false));
}

// A QApplication lives on one thread: a call from another thread fails with
// a description instead of touching it.
TEST_F(DialogClient, CallFromAnotherThreadFails) {
  std::string error;
  HRESULT code = S_OK;
  // The presentation was created on the main thread, which owns the QApplication; this call comes
  // from another.
  std::thread other([&] {
    try {
      presentation_.Call("ShowOptionsDialog", {Variant(0)});
    } catch (const EOleError& e) {
      code = e.Code();
      error = e.what();
    }
  });
  other.join();
  // The failure arrives as an automation error: E_UNEXPECTED with a text that mentions the other
  // thread.
  EXPECT_EQ(code, E_UNEXPECTED);
  EXPECT_NE(error.find("another thread"), std::string::npos) << error;
}

}  // namespace
}  // namespace sw::automation
