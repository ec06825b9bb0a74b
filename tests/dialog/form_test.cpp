// TfrmSWFOpt on Qt's offscreen platform: its controls, filling and saving
// with the record, the enabling rules, the template list, the spin edits'
// bounds and the previews.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QRadioButton>
#include <QTabBar>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "presentation/dialog/swf_options_form.h"
#include "swf/primitives.h"

namespace sw::dialog {
namespace {

namespace fs = std::filesystem;

// A directory created on construction and removed with its contents on destruction.
class TempFolder {
 public:
  // mkdtemp replaces the XXXXXX in the buffer with a unique suffix and creates that directory.
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "sw-dialog-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  // The error_code overload keeps removal failures from throwing out of a destructor.
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }
  // Returns a std::string rather than a path, so results go straight to string setters and string
  // comparisons.
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// Writes three bytes, leaving a non-empty file; these tests use such files only as names in a
// template folder.
void Touch(const std::string& path) { std::ofstream(path) << "FWS"; }

// The image format follows the file's suffix. ASSERT_TRUE inside this void helper leaves only the
// helper, not the calling test.
void SolidPicture(const std::string& path, int w, int h, QColor color) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(color);
  ASSERT_TRUE(image.save(QString::fromStdString(path)));
}

// Averages each channel over the rectangle, both edges inclusive, and rounds half up with +0.5.
// For example, reds of 200 and 201 average 200.5 and give 201. An empty rectangle gives an invalid
// QColor.
QColor MeanColor(const QImage& image, QRect area) {
  double r = 0, g = 0, b = 0;
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      QColor c = image.pixelColor(x, y);
      r += c.red(), g += c.green(), b += c.blue(), ++n;
    }
  return n ? QColor(int(r / n + 0.5), int(g / n + 0.5), int(b / n + 0.5)) : QColor();
}

// True when every channel differs by at most tolerance, which absorbs JPEG and scaling changes to
// solid colours.
bool Near(QColor a, QColor b, int tolerance = 8) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// The fixture swaps the form's warning box for a lambda that appends each text to warnings_, so no
// modal box blocks a test. Each test gets a fresh form bound to its own options_, and TearDown
// clears the hook with nullptr.
class DialogForm : public ::testing::Test {
 protected:
  void SetUp() override {
    warnings_.clear();
    // The lambda captures nothing and reaches warnings_ because it is a static member.
    TfrmSWFOpt::SetWarningBox([](QWidget*, const QString& text) { warnings_.push_back(text.toStdString()); });
    form_ = std::make_unique<TfrmSWFOpt>();
    // The form keeps a pointer to options_; Load and Saved both work through it.
    form_->SetOptions(&options_);
  }
  void TearDown() override { TfrmSWFOpt::SetWarningBox(nullptr); }

  void Load() { form_->LoadFromOptions(); }
  // Points the form at a copy, saves into that copy, then points it back. options_ thus keeps the
  // loaded values, and Saved() == options_ shows an exact round trip through the controls.
  TEMF2SWFOptions Saved() {
    TEMF2SWFOptions copy = options_;
    form_->SetOptions(&copy);
    form_->SaveToOptions();
    form_->SetOptions(&options_);
    return copy;
  }
  void UseFolder(const TempFolder& folder) {
    // The record takes the folder as a UTF-16 string.
    options_.SetNavigationTemplatesFolder(fs::path(folder.Path()).u16string());
  }

  // Static so the capture-free warning lambda can reach it; defined just after the class.
  static std::vector<std::string> warnings_;
  TEMF2SWFOptions options_;
  std::unique_ptr<TfrmSWFOpt> form_;
};
std::vector<std::string> DialogForm::warnings_;

// --- the window and its controls

TEST_F(DialogForm, WindowPagesAndButtons) {
  EXPECT_EQ(form_->windowTitle(), "SWF Options");
  // A fixed 366 x 290 window: the page control fills the top 252 pixels and the buttons sit below
  // it.
  EXPECT_EQ(form_->size(), QSize(366, 290));
  EXPECT_EQ(form_->minimumSize(), form_->maximumSize()) << "not resizable";
  EXPECT_EQ(form_->pcOptions->geometry(), QRect(0, 0, 366, 252));
  const char* pages[] = {"Slides", "Navigation Bar", "Size", "Preloader", "Soundtrack"};
  ASSERT_EQ(form_->pcOptions->count(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(form_->pcOptions->tabText(i), pages[i]);
  form_->show();
  QTabBar* tabs = form_->pcOptions->tabBar();
  for (int i = 0; i < 5; ++i) {
    QRect tab = tabs->tabRect(i);
    // Every tab lies inside the bar and is at least as wide as its caption in the bar's font.
    EXPECT_LE(tab.right(), tabs->width()) << "whole tab " << pages[i];
    EXPECT_GE(tab.width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i))) << pages[i];
  }
  EXPECT_EQ(form_->Button1->text(), "OK");
  EXPECT_TRUE(form_->Button1->isDefault());
  EXPECT_EQ(form_->Button2->text(), "Cancel");
  EXPECT_GE(form_->Button1->y(), 252);

  form_->hide();
  // A hidden form left on page 3, to show that showing it again returns to the first page.
  form_->pcOptions->setCurrentIndex(3);
  form_->show();
  EXPECT_EQ(form_->pcOptions->currentIndex(), 0) << "FormShow shows \"Slides\"";
  // The timer belongs to the form, so it is dropped if the form is destroyed first. Closing during
  // exec ends the dialog as Rejected, like the title bar's close button.
  QTimer::singleShot(0, form_.get(), [this] { form_->close(); });  // the window's close button
  EXPECT_EQ(form_->exec(), QDialog::Rejected);
}

// Every control of every page: its caption, kind, page and bounds.
TEST_F(DialogForm, ControlTable) {
  // One row per control, with bounds taken from geometry(), that is, relative to the control's
  // direct parent. This is why the radio buttons' bounds are inside the "Change Slides Mode" group
  // box.
  struct TRow {
    const char* name;
    const char* kind;  // Qt class the control is (or derives from)
    int page;
    const char* caption;  // nullptr: none
    QRect bounds;
  } rows[] = {
      {"cbUseVectorImages", "QCheckBox", 0, "Use vector images", {8, 6, 160, 19}},
      {"cbFullScreen", "QCheckBox", 0, "Full Screen Mode", {8, 26, 160, 19}},
      {"cbContextMenu", "QCheckBox", 0, "Enable Right-Click Menu", {8, 46, 160, 19}},
      {"cbFitToScreen", "QCheckBox", 0, "Fit To Screen", {168, 6, 190, 19}},
      {"cbAllowScaling", "QCheckBox", 0, "Allow Scaling", {168, 26, 190, 19}},
      {"cbKeyboardNavigation", "QCheckBox", 0, "Keyboard Navigation Support", {168, 46, 190, 19}},
      {"cbBackgroundColor", "QCheckBox", 0, "Set Background Color", {8, 72, 160, 19}},
      {"cbxBackgroundColor", "sw::dialog::TColorBox", 0, nullptr, {168, 70, 170, 22}},
      {"gbChangeSlidesMode", "QGroupBox", 0, "Change Slides Mode", {8, 100, 346, 96}},
      {"rbPowerPoint", "QRadioButton", 0, "Normal (use default slides settings)", {10, 20, 330, 19}},
      {"rbFixedTime", "QRadioButton", 0, "Automatic - change slide after (sec)", {10, 44, 230, 19}},
      {"seFixedTime", "sw::dialog::TSpinEdit", 0, nullptr, {244, 42, 80, 22}},
      {"rbManual", "QRadioButton", 0, "Manual (change slides using buttons or keyboard)", {10, 68, 330, 19}},
      {"cbAddButtons", "QCheckBox", 1, "Add Navigation Bar", {8, 6, 200, 19}},
      {"lbSelectNavigationBar", "QLabel", 1, "Select Navigation Bar", {8, 34, 156, 16}},
      {"cbxSWFButtonFile", "QComboBox", 1, nullptr, {8, 52, 156, 22}},
      {"lbNavigationBarAlign", "QLabel", 1, "Navigation Bar Align", {8, 84, 156, 16}},
      {"cbxButtonsAlign", "QComboBox", 1, nullptr, {8, 102, 156, 22}},
      {"lbPreview", "QLabel", 1, "Preview:", {172, 34, 100, 16}},
      {"imTemplatePreview", "sw::dialog::TPictureBox", 1, nullptr, {172, 52, 182, 110}},
      {"lbSlideWidth", "QLabel", 2, "Width (in pixels):", {8, 12, 170, 16}},
      {"seSlideWidth", "sw::dialog::TSpinEdit", 2, nullptr, {184, 9, 110, 22}},
      {"lbSlideHeight", "QLabel", 2, "Height (in pixels):", {8, 44, 170, 16}},
      {"seSlideHeight", "sw::dialog::TSpinEdit", 2, nullptr, {184, 41, 110, 22}},
      {"lbLeftMargin", "QLabel", 2, "Left Margin (in pixels):", {8, 76, 170, 16}},
      {"seLeftMargin", "sw::dialog::TSpinEdit", 2, nullptr, {184, 73, 110, 22}},
      {"lbRightMargin", "QLabel", 2, "Right Margin (in pixels):", {8, 108, 170, 16}},
      {"seRightMargin", "sw::dialog::TSpinEdit", 2, nullptr, {184, 105, 110, 22}},
      {"lbTopMargin", "QLabel", 2, "Top Margin (in pixels):", {8, 140, 170, 16}},
      {"seTopMargin", "sw::dialog::TSpinEdit", 2, nullptr, {184, 137, 110, 22}},
      {"lbBottomMargin", "QLabel", 2, "Bottom Margin (in pixels):", {8, 172, 170, 16}},
      {"seBottomMargin", "sw::dialog::TSpinEdit", 2, nullptr, {184, 169, 110, 22}},
      {"cbAddPreloader", "QCheckBox", 3, "Add Preloader", {8, 4, 200, 19}},
      {"lbPreloaderText", "QLabel", 3, "Preloader Text (%d macro displays download progress from 0 to 100)",
       {8, 24, 346, 28}},
      {"edPreloaderText", "QLineEdit", 3, nullptr, {8, 52, 346, 21}},
      {"lbPreloaderFile", "QLabel", 3, "Select Preloader Image (leave empty if none)", {8, 78, 346, 16}},
      {"edPreloaderFile", "sw::dialog::TFileNameEdit", 3, nullptr, {8, 94, 346, 21}},
      {"lbPreviewImage", "QLabel", 3, "Preview image:", {8, 120, 169, 16}},
      {"imPreloaderPreview", "sw::dialog::TPictureBox", 3, nullptr, {8, 136, 169, 78}},
      {"lbStartColor", "QLabel", 3, "Starting color for progress bar", {184, 120, 170, 16}},
      {"cbStartColor", "sw::dialog::TColorBox", 3, nullptr, {184, 136, 170, 21}},
      {"lbEndColor", "QLabel", 3, "Ending color for progress bar", {184, 160, 170, 16}},
      {"cbEndColor", "sw::dialog::TColorBox", 3, nullptr, {184, 176, 170, 21}},
      {"gdProgressBar", "sw::dialog::TGradientStrip", 3, nullptr, {184, 202, 147, 16}},
      {"cbAddSoundtrack", "QCheckBox", 4, "Add Soundtrack", {8, 6, 200, 19}},
      {"lbAudioFile", "QLabel", 4, "Select Audio File (WAV or MP3)", {8, 32, 346, 16}},
      {"edAudioFile", "sw::dialog::TFileNameEdit", 4, nullptr, {8, 50, 346, 21}},
      {"mpAudio", "sw::dialog::TAudioPreview", 4, nullptr, {8, 78, 346, 36}},
      {"cbSoundTrackLoop", "QCheckBox", 4, "Loop Soundtrack (number of times):", {8, 124, 240, 19}},
      {"seLoopCount", "sw::dialog::TSpinEdit", 4, nullptr, {252, 122, 80, 22}},
      {"cbFadeOut", "QCheckBox", 4, "Add Fade Out effect", {8, 152, 240, 19}},
  };
  form_->show();
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    auto* w = form_->findChild<QWidget*>(QString::fromLatin1(row.name));
    ASSERT_NE(w, nullptr);
    // inherits compares Qt class names, so the form's own classes appear namespace-qualified in
    // the table.
    EXPECT_TRUE(w->inherits(row.kind)) << w->metaObject()->className();
    // isAncestorOf also accepts controls nested in a group box on the page.
    EXPECT_TRUE(form_->pcOptions->widget(row.page)->isAncestorOf(w));
    EXPECT_EQ(w->geometry(), row.bounds);
    if (row.caption) {
      QString text;
      // Check boxes and radio buttons are both QAbstractButton, so one cast covers them.
      if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
      if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
      if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title();
      EXPECT_EQ(text.toStdString(), row.caption);
    }
  }
  // The index into this list is the stored alignment: index 0 is TopLeft, as the automation test's
  // registry read confirms.
  const char* aligns[] = {"TopLeft",     "TopCenter",    "TopRight",   "RightCenter",
                          "BottomRight", "BottomCenter", "BottomLeft", "LeftCenter"};
  ASSERT_EQ(form_->cbxButtonsAlign->count(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(form_->cbxButtonsAlign->itemText(i).toStdString(), aligns[i]);
  EXPECT_FALSE(form_->cbxButtonsAlign->isEditable());
  EXPECT_FALSE(form_->cbxSWFButtonFile->isEditable());
  EXPECT_EQ(form_->seFixedTime->minimum(), 0);
  EXPECT_EQ(form_->seFixedTime->maximum(), 28800);
  EXPECT_EQ(form_->seLoopCount->minimum(), 1);
  EXPECT_EQ(form_->seLoopCount->maximum(), 999);
  // The slide-size edit has no bounds and takes the full int32 range, which lets the extreme sizes
  // below survive a round trip.
  EXPECT_FALSE(form_->seSlideWidth->HasBounds());
  EXPECT_EQ(form_->seSlideWidth->minimum(), INT32_MIN);
  EXPECT_EQ(form_->seSlideWidth->maximum(), INT32_MAX);
}

// No caption is clipped: every label, check box and radio button is wide
// (and, when it wraps, tall) enough for its text.
TEST_F(DialogForm, NoCaptionIsClipped) {
  form_->show();
  // A wrapping label is checked by the height it needs at its width; other labels, check boxes and
  // radio buttons by the width of their size hint.
  for (QWidget* w : form_->findChildren<QWidget*>()) {
    QSize need;
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->text().isEmpty()) continue;
      if (l->wordWrap()) {
        EXPECT_LE(l->heightForWidth(l->width()), l->height()) << l->objectName().toStdString();
        continue;
      }
      need = l->sizeHint();
    } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
      need = w->sizeHint();
    } else {
      continue;
    }
    EXPECT_LE(need.width(), w->width()) << w->objectName().toStdString();
  }
}

// --- filling and saving

TEST_F(DialogForm, EveryFieldSurvivesLoadAndSave) {
  TempFolder folder;
  Touch(folder / "A.swf");
  Touch(folder / "B.swf");
  UseFolder(folder);
  // Negative, huge and INT32_MIN sizes pass through the unbounded spin edits unchanged.
  options_.SetSlideWidth(-800);
  options_.SetSlideHeight(2000000000);
  options_.SetLeftMargin(0);
  options_.SetRightMargin(-7);
  options_.SetTopMargin(11);
  options_.SetBottomMargin(INT32_MIN);
  options_.SetAddButtons(false);
  options_.SetSWFButtonFile(folder / "B.swf");
  options_.SetSWFButtonIndex(1);
  options_.SetButtonsAlign(pnbaLeftCenter);
  options_.SetSlideShowMode(ssmFixed);
  // 28800 is the largest value seFixedTime accepts, so it is not clamped.
  options_.SetAutomaticFixedTime(28800);
  options_.SetFullScreen(true);
  options_.SetUseVectorImages(true);
  options_.SetAllowScaling(false);
  options_.SetFitToScreen(false);
  options_.SetContextualMenu(false);
  options_.SetKeyboardNavigation(false);
  options_.SetBackgroundColor(0x00123456);  // in no list
  options_.SetSetBackgrColor(true);
  options_.SetAddPreloader(false);
  options_.SetPreloaderImageFile(folder / "\xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD0\xB8\xD0\xBD\xD0\xBA\xD0\xB0 \"1\".jpg");
  options_.SetPreloaderText("Chargement \xE9 %d");  // Windows-1252
  options_.SetProgressBarStartColor(0x8000000D);     // Highlight
  options_.SetProgressBarEndColor(0xF0CAA6);         // sky blue
  options_.SetAddSoundtrack(true);
  options_.SetAudioFile(folder / "missing.mp3");
  options_.SetSoundTrackLoop(true);
  // 999 is seLoopCount's maximum.
  options_.SetSoundTrackLoopCount(999);
  options_.SetSoundTrackFadeOut(true);
  // Fields the dialog does not show stay as they are.
  options_.SetJPEGQuality(33);
  options_.SetFitSlidesByHeight(true);
  options_.SetOptionsDialogCaption("Caf\xE9 options");
  Load();
  // The caption held in the record as Windows-1252 appears in the window title as UTF-8, like the
  // preloader text below.
  EXPECT_EQ(form_->windowTitle().toStdString(), "Caf\xC3\xA9 options");
  EXPECT_EQ(form_->edPreloaderText->text().toStdString(), "Chargement \xC3\xA9 %d");
  // Every field must come back equal, including the ones the dialog never shows, because Saved
  // starts from a copy of the record.
  EXPECT_EQ(Saved(), options_);
}

TEST_F(DialogForm, DefaultRecordSurvivesLoadAndSave) {
  // The built-in bar's resource name. With no template folder the list holds only the default
  // entry.
  options_.SetSWFButtonFile("RES://SLWR_DEF_BUTTONS");
  Load();
  EXPECT_EQ(warnings_.size(), 0u) << "an empty preloader name warns of nothing";
  EXPECT_EQ(Saved(), options_);
}

// The edge cases of filling and saving, one row each.
TEST_F(DialogForm, EdgeCases) {
  // One case per row. An empty templates list leaves the folder text empty, record then adjusts
  // the fields, and check receives the form, the saved copy and the folder path.
  struct TRow {
    const char* what;
    std::vector<std::string> templates;  // files in the folder; none: empty folder text
    std::function<void(TEMF2SWFOptions&)> record;
    std::function<void(TfrmSWFOpt&, TEMF2SWFOptions& saved, const std::string& folder)> check;
  } rows[] = {
      {"no folder: default entry, disabled, template fields kept",
       {},
       [](TEMF2SWFOptions& o) {
         o.SetSWFButtonFile("RES://SLWR_DEF_BUTTONS");
         o.SetSWFButtonIndex(3);
       },
       [](TfrmSWFOpt& f, TEMF2SWFOptions& s, const std::string&) {
         // With no folder, a single disabled default entry is shown, and the record's template
         // file and index pass through unchanged.
         ASSERT_EQ(f.cbxSWFButtonFile->count(), 1);
         EXPECT_EQ(f.cbxSWFButtonFile->currentText(), "<< default >>");
         EXPECT_TRUE(f.cbAddButtons->isChecked());
         EXPECT_FALSE(f.cbxSWFButtonFile->isEnabled());
         EXPECT_TRUE(f.DefaultTemplateOnly());
         EXPECT_EQ(s.SWFButtonFile(), "RES://SLWR_DEF_BUTTONS");
         EXPECT_EQ(s.SWFButtonIndex(), 3);
       }},
      {"index -1 prefers Blue Simple Buttons",
       {"Triangles.swf", "Blue Simple Buttons.swf"},
       [](TEMF2SWFOptions& o) { o.SetSWFButtonIndex(-1); },
       [](TfrmSWFOpt& f, TEMF2SWFOptions& s, const std::string& folder) {
         // Index -1 prefers "Blue Simple Buttons". The list is sorted, so it comes before
         // "Triangles" at index 0, which is saved with the full path.
         EXPECT_EQ(f.cbxSWFButtonFile->currentText(), "Blue Simple Buttons");
         EXPECT_EQ(s.SWFButtonFile(), folder + "/Blue Simple Buttons.swf");
         EXPECT_EQ(s.SWFButtonIndex(), 0);
       }},
      {"index -1 then Triangles, letter case ignored",
       {"a.swf", "TRIANGLES.SWF"},
       [](TEMF2SWFOptions& o) { o.SetSWFButtonIndex(-1); },
       [](TfrmSWFOpt& f, TEMF2SWFOptions& s, const std::string&) {
         // The next preference is "Triangles", matched ignoring case. The entry keeps the file's
         // own case without the extension, and sits at index 1 after "a".
         EXPECT_EQ(f.cbxSWFButtonFile->currentText(), "TRIANGLES");
         EXPECT_EQ(s.SWFButtonIndex(), 1);
       }},
      {"index -1 then the first entry",
       {"b.swf", "a.swf"},
       [](TEMF2SWFOptions& o) { o.SetSWFButtonIndex(-1); },
       [](TfrmSWFOpt& f, TEMF2SWFOptions& s, const std::string& folder) {
         // Without a preferred name, the first entry after sorting is chosen: "a", not the "b.swf"
         // created first.
         EXPECT_EQ(f.cbxSWFButtonFile->currentText(), "a");
         EXPECT_EQ(s.SWFButtonFile(), folder + "/a.swf");
       }},
      {"index equal to the count selects nothing",
       {"Triangles.swf", "Blue Simple Buttons.swf"},
       [](TEMF2SWFOptions& o) {
         o.SetSWFButtonIndex(2);
         o.SetSWFButtonFile("RES://SLWR_DEF_BUTTONS");
       },
       [](TfrmSWFOpt& f, TEMF2SWFOptions& s, const std::string&) {
         // With two entries, index 2 is out of range. Nothing is selected, and saving writes an
         // empty file and index -1, replacing the record's resource name.
         EXPECT_EQ(f.cbxSWFButtonFile->currentIndex(), -1);
         EXPECT_EQ(s.SWFButtonFile(), "");
         EXPECT_EQ(s.SWFButtonIndex(), -1);
       }},
      {"index -2 selects nothing",
       {"Triangles.swf"},
       [](TEMF2SWFOptions& o) { o.SetSWFButtonIndex(-2); },
       [](TfrmSWFOpt& f, TEMF2SWFOptions& s, const std::string&) {
         EXPECT_EQ(f.cbxSWFButtonFile->currentIndex(), -1);
         EXPECT_EQ(s.SWFButtonIndex(), -1);
       }},
      {"seconds above the bound",
       {},
       [](TEMF2SWFOptions& o) { o.SetAutomaticFixedTime(30000); },
       [](TfrmSWFOpt& f, TEMF2SWFOptions& s, const std::string&) {
         // 30000 is clamped to the edit's maximum of 28800 on load, and that value is saved back.
         EXPECT_EQ(f.seFixedTime->text(), "28800");
         EXPECT_EQ(s.AutomaticFixedTime(), 28800);
       }},
      {"loop count 0",
       {},
       [](TEMF2SWFOptions& o) { o.SetSoundTrackLoopCount(0); },
       [](TfrmSWFOpt& f, TEMF2SWFOptions& s, const std::string&) {
         // A loop count of 0 is raised to the minimum of 1.
         EXPECT_EQ(f.seLoopCount->text(), "1");
         EXPECT_EQ(s.SoundTrackLoopCount(), 1);
       }},
      {"loop checked, soundtrack off",
       {},
       [](TEMF2SWFOptions& o) {
         o.SetSoundTrackLoop(true);
         o.SetAddSoundtrack(false);
       },
       [](TfrmSWFOpt& f, TEMF2SWFOptions&, const std::string&) {
         // The count follows the loop box's check state even while the box itself is disabled
         // because the soundtrack is off.
         EXPECT_TRUE(f.seLoopCount->isEnabled());
         EXPECT_FALSE(f.cbSoundTrackLoop->isEnabled());
       }},
      {"mode 5 is Manual",
       {},
       [](TEMF2SWFOptions& o) { o.SetSlideShowMode(static_cast<TSlideShowMode>(5)); },
       [](TfrmSWFOpt& f, TEMF2SWFOptions& s, const std::string&) {
         // A mode value outside the named ones loads as Manual.
         EXPECT_TRUE(f.rbManual->isChecked());
         EXPECT_FALSE(f.seFixedTime->isEnabled());
         EXPECT_EQ(s.SlideShowMode(), ssmManual);
       }},
      {"automatic mode enables the seconds",
       {},
       [](TEMF2SWFOptions& o) { o.SetSlideShowMode(ssmFixed); },
       [](TfrmSWFOpt& f, TEMF2SWFOptions&, const std::string&) { EXPECT_TRUE(f.seFixedTime->isEnabled()); }},
  };
  // Each row gets its own folder, record and form, so no state carries from one case to the next.
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.what);
    TempFolder folder;
    TEMF2SWFOptions record;
    if (!row.templates.empty()) {
      for (const auto& name : row.templates) Touch(folder / name);
      record.SetNavigationTemplatesFolder(folder.Path().u16string());
    }
    row.record(record);
    TfrmSWFOpt form;
    form.SetOptions(&record);
    form.LoadFromOptions();
    // saved starts as a copy of the record, so fields the form never writes keep their values.
    TEMF2SWFOptions saved = record;
    form.SetOptions(&saved);
    form.SaveToOptions();
    row.check(form, saved, folder.Path().string());
  }
}

TEST_F(DialogForm, OkSavesAndCancelOrCloseLeaveTheRecord) {
  struct {
    const char* what;
    std::function<void(TfrmSWFOpt&)> end;
    bool saved;
  } rows[] = {
      {"OK", [](TfrmSWFOpt& f) { f.Button1->click(); }, true},
      {"Cancel", [](TfrmSWFOpt& f) { f.Button2->click(); }, false},
      {"close button", [](TfrmSWFOpt& f) { f.close(); }, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TEMF2SWFOptions record, before;
    TfrmSWFOpt form;
    form.SetOptions(&record);
    form.LoadFromOptions();
    // Runs inside exec's loop and changes the controls as a user would, then ends the dialog.
    QTimer::singleShot(0, &form, [&] {
      form.seSlideWidth->SetValue(1024);
      form.cbFullScreen->setChecked(true);
      row.end(form);
    });
    int result = form.exec();
    // exec alone writes nothing to the record; only SaveToOptions does.
    EXPECT_EQ(record, before) << "untouched while open";
    // Saving only on Accepted, as the dialog's callers do.
    if (result == QDialog::Accepted) form.SaveToOptions();
    EXPECT_EQ(result == QDialog::Accepted, row.saved);
    // 640 is a fresh record's slide width.
    EXPECT_EQ(record.SlideWidth(), row.saved ? 1024 : 640);
    EXPECT_EQ(record.FullScreen(), row.saved);
  }
}

// --- enabling rules

TEST_F(DialogForm, EnablingRules) {
  TempFolder folder;
  Touch(folder / "A.swf");
  UseFolder(folder);
  Load();
  form_->show();
  // Each check box with the controls whose enabled state must follow it.
  struct {
    QCheckBox* box;
    std::vector<QWidget*> follow;
  } rows[] = {
      {form_->cbAddButtons,
       {form_->cbxSWFButtonFile, form_->cbxButtonsAlign, form_->lbPreview, form_->lbNavigationBarAlign,
        form_->lbSelectNavigationBar}},
      {form_->cbAddPreloader,
       {form_->edPreloaderFile, form_->edPreloaderText, form_->lbPreloaderText, form_->lbPreloaderFile,
        form_->lbPreviewImage, form_->lbStartColor, form_->lbEndColor, form_->cbStartColor, form_->cbEndColor,
        form_->gdProgressBar}},
      {form_->cbAddSoundtrack, {form_->edAudioFile, form_->mpAudio, form_->cbSoundTrackLoop, form_->cbFadeOut}},
      {form_->cbBackgroundColor, {form_->cbxBackgroundColor}},
  };
  for (const auto& row : rows) {
    // On, off, then on again, so both transitions are checked whatever the starting state was.
    for (bool on : {true, false, true}) {
      SCOPED_TRACE(row.box->text().toStdString() + (on ? " on" : " off"));
      row.box->setChecked(on);
      for (QWidget* w : row.follow) EXPECT_EQ(w->isEnabled(), on) << w->objectName().toStdString();
    }
  }
  // The previews show and hide with their check boxes.
  form_->pcOptions->setCurrentIndex(1);
  // isVisible is true only when every ancestor is visible, so the preview's page must be current.
  form_->cbAddButtons->setChecked(false);
  EXPECT_FALSE(form_->imTemplatePreview->isVisible());
  form_->cbAddButtons->setChecked(true);
  EXPECT_TRUE(form_->imTemplatePreview->isVisible());
  form_->pcOptions->setCurrentIndex(3);
  form_->cbAddPreloader->setChecked(false);
  EXPECT_FALSE(form_->imPreloaderPreview->isVisible());
  form_->cbAddPreloader->setChecked(true);
  EXPECT_TRUE(form_->imPreloaderPreview->isVisible());

  // The count follows the loop box alone.
  form_->cbAddSoundtrack->setChecked(false);
  // The soundtrack box is off, yet the loop box alone decides whether the count is enabled.
  form_->cbSoundTrackLoop->setChecked(true);
  EXPECT_TRUE(form_->seLoopCount->isEnabled());
  form_->cbSoundTrackLoop->setChecked(false);
  EXPECT_FALSE(form_->seLoopCount->isEnabled());
  form_->cbAddSoundtrack->setChecked(true);
  // Turning the soundtrack back on does not enable the count while the loop box stays unchecked.
  EXPECT_FALSE(form_->seLoopCount->isEnabled());

  // Radio buttons checked from code raise their handlers.
  form_->rbFixedTime->setChecked(true);
  // setChecked from code triggers the same handlers as a click.
  EXPECT_TRUE(form_->seFixedTime->isEnabled());
  form_->rbManual->setChecked(true);
  EXPECT_FALSE(form_->seFixedTime->isEnabled());
  form_->rbFixedTime->click();
  EXPECT_TRUE(form_->seFixedTime->isEnabled());
  form_->rbPowerPoint->click();
  EXPECT_FALSE(form_->seFixedTime->isEnabled());
}

TEST_F(DialogForm, DefaultTemplateListStaysDisabledWithTheBarOn) {
  // No template folder, so the list holds only the default entry.
  Load();
  form_->cbAddButtons->setChecked(false);
  form_->cbAddButtons->setChecked(true);
  EXPECT_FALSE(form_->cbxSWFButtonFile->isEnabled());
  EXPECT_TRUE(form_->cbxButtonsAlign->isEnabled());
}

// --- the template list

TEST_F(DialogForm, TemplateListing) {
  TempFolder folder;
  // A mix of extension cases, a dot-file, a non-SWF file and a name that only contains ".swf".
  for (const char* name : {"b.swf", "A.SWF", ".hidden.swf", "c.Swf", "notes.txt", "d.swf.jpg"}) Touch(folder / name);
  // A directory named like a template, a symlink to a listed file, and a symlink to nothing.
  fs::create_directory(folder / "dir.swf");
  fs::create_symlink(folder / "b.swf", folder / "link.swf");
  fs::create_symlink(folder / "gone", folder / "dangling.swf");
  ASSERT_TRUE(form_->FillTemplateList(QString::fromStdString(folder.Path().string())));
  QStringList names;
  for (int i = 0; i < form_->cbxSWFButtonFile->count(); ++i) names << form_->cbxSWFButtonFile->itemText(i);
  // Names ending in ".swf" in any case are listed, without the extension and sorted ignoring case.
  // '.' sorts before letters, so ".hidden" comes first. The live symlink is listed; the directory
  // and the dangling link are not.
  EXPECT_EQ(names.join(",").toStdString(), ".hidden,A,b,c,link");
  ASSERT_EQ(form_->TemplatePaths().size(), 5);
  // TemplatePaths runs parallel to the list entries and keeps each file's full path in its own
  // case.
  EXPECT_EQ(form_->TemplatePaths()[1].toStdString(), folder / "A.SWF");
  EXPECT_TRUE(form_->cbxSWFButtonFile->isEnabled());

  // A second listing starts afresh: no stale paths, default mode cleared.
  EXPECT_FALSE(form_->FillTemplateList(QString::fromStdString(folder / "missing")));
  // A folder that cannot be listed returns false and falls back to the disabled default entry,
  // with no paths left over.
  EXPECT_TRUE(form_->DefaultTemplateOnly());
  EXPECT_EQ(form_->TemplatePaths().size(), 0);
  EXPECT_FALSE(form_->cbxSWFButtonFile->isEnabled());
  // A trailing slash is accepted, and the paths are joined with exactly one delimiter.
  ASSERT_TRUE(form_->FillTemplateList(QString::fromStdString(folder.Path().string() + "/")));
  EXPECT_FALSE(form_->DefaultTemplateOnly());
  EXPECT_TRUE(form_->cbxSWFButtonFile->isEnabled());
  EXPECT_EQ(form_->TemplatePaths().size(), form_->cbxSWFButtonFile->count());
  EXPECT_EQ(form_->TemplatePaths()[2].toStdString(), folder / "b.swf") << "one delimiter";
}

TEST_F(DialogForm, SWFButtonFileProperty) {
  TempFolder folder;
  Touch(folder / "One.swf");
  Touch(folder / "Two.swf");
  form_->FillTemplateList(QString::fromStdString(folder.Path().string()));
  // The path is matched ignoring case, and the getter returns the listed spelling.
  form_->SetSWFButtonFile(folder / "TWO.SWF");
  EXPECT_EQ(form_->SWFButtonFile(), folder / "Two.swf");
  // An empty name leaves the current selection, index 1 from the previous call.
  form_->SetSWFButtonFile("");  // ignored
  EXPECT_EQ(form_->cbxSWFButtonFile->currentIndex(), 1);
  form_->SetSWFButtonFile("/elsewhere/x.swf");  // not listed: the first entry
  EXPECT_EQ(form_->cbxSWFButtonFile->currentIndex(), 0);
  // With no entry selected, the getter returns an empty string.
  form_->cbxSWFButtonFile->setCurrentIndex(-1);
  EXPECT_EQ(form_->SWFButtonFile(), "");

  // A null folder switches to default mode, where the setter is ignored and the getter returns
  // empty.
  form_->FillTemplateList(QString());
  form_->SetSWFButtonFile(folder / "One.swf");  // default mode: ignored
  EXPECT_EQ(form_->cbxSWFButtonFile->currentText(), "<< default >>");
  EXPECT_EQ(form_->SWFButtonFile(), "");
}

// --- spin edits

TEST_F(DialogForm, SpinEditsKeepTheirBounds) {
  form_->show();
  // Each row is typed text and the value it must give. Text that is not a number reads as the
  // minimum when the edit has bounds and as 0 when it has none. Values out of range are clamped,
  // for example "99999999999" to INT32_MAX.
  struct {
    TSpinEdit* edit;
    const char* typed;
    int32_t value;
  } rows[] = {
      {form_->seFixedTime, "30000", 28800}, {form_->seFixedTime, "", 0},       {form_->seFixedTime, "-5", 0},
      {form_->seLoopCount, "0", 1},         {form_->seLoopCount, "", 1},       {form_->seLoopCount, "5000", 999},
      {form_->seLoopCount, "x", 1},         {form_->seSlideWidth, "", 0},      {form_->seSlideWidth, "-", 0},
      {form_->seSlideWidth, "-12", -12},    {form_->seSlideWidth, "99999999999", INT32_MAX},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.edit->objectName().toStdString() + " <- \"" + row.typed + "\"");
    // Starts each row from 7, a value no row expects, so a stale value cannot pass.
    row.edit->SetValue(7);
    // Setting the inner line edit's text imitates typing without moving the focus.
    row.edit->findChild<QLineEdit*>()->setText(QString::fromLatin1(row.typed));
    EXPECT_EQ(row.edit->Value(), row.value) << "read while typed";
    // Sending FocusOut directly makes the edit rewrite its text as the clamped value, without
    // needing a real focus change.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(row.edit, &out);
    EXPECT_EQ(row.edit->text().toStdString(), std::to_string(row.value)) << "after the focus left";
    EXPECT_EQ(row.edit->Value(), row.value);
  }
  // SetValue clamps too: -1 becomes seFixedTime's minimum of 0.
  form_->seFixedTime->SetValue(-1);
  EXPECT_EQ(form_->seFixedTime->Value(), 0);
  // The lowest int32 value, passed as a 64-bit integer, comes back unchanged from the unbounded
  // edit.
  form_->seSlideWidth->SetValue(int64_t{INT32_MIN});
  EXPECT_EQ(form_->seSlideWidth->Value(), INT32_MIN);
}

// --- colours

TEST_F(DialogForm, ColourBoxes) {
  TColorBox& box = *form_->cbxBackgroundColor;
  // 20 standard colours followed by 30 system colours; the progress-bar boxes have only the 20.
  EXPECT_EQ(box.count(), 20 + 30);
  EXPECT_EQ(form_->cbEndColor->count(), 20) << "no system colours";
  EXPECT_EQ(box.itemText(0), "Black");
  EXPECT_EQ(box.itemText(19), "Medium Gray");
  EXPECT_EQ(box.itemText(20), "Scroll Bar");
  EXPECT_EQ(box.itemText(box.count() - 1), "Menu Bar");
  // Values keep red in the low byte, so 0x0000FF is Red. A value found in no list gets an extra
  // entry named "#" plus red, green and blue: 0x00123456 gives 56, 34, 12, that is "#563412".
  struct {
    uint32_t value;
    const char* name;
  } rows[] = {{0x0000FF, "Red"}, {0xC0DCC0, "Money Green"}, {0xF0CAA6, "Sky Blue"}, {0x8000000F, "Button Face"},
              {0x00123456, "#563412"}, {0x8000001E, "Menu Bar"}, {0x80000019, "#000000"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    box.SetColor(row.value);
    EXPECT_EQ(box.currentText().toStdString(), row.name);
    EXPECT_EQ(box.Color(), row.value);
    // The swatch is the colour a movie shows for the value.
    QImage swatch = box.itemIcon(box.currentIndex()).pixmap(box.iconSize()).toImage();
    // The swatch's centre pixel must equal what SWFColorFromColor makes of the value, read with
    // red in the low byte.
    uint32_t rgb = SWFColorFromColor(row.value);
    EXPECT_EQ(swatch.pixelColor(swatch.width() / 2, swatch.height() / 2),
              QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF));
  }
  box.SetColor(0x00FF00);
  // Choosing a listed colour removes the extra entry the previous unlisted value added, leaving 50
  // entries.
  EXPECT_EQ(box.count(), 50) << "the extra entry of an earlier value is gone";
}

TEST_F(DialogForm, GradientStripRows) {
  options_.SetProgressBarStartColor(0x0000FF);  // red
  options_.SetProgressBarEndColor(0xFF0000);    // blue
  Load();
  form_->show();
  form_->pcOptions->setCurrentIndex(3);
  auto rows = [this] {
    QImage strip = form_->gdProgressBar->grab().toImage();
    EXPECT_EQ(strip.size(), QSize(147, 16));
    // The strip runs from the start colour in its top row to the end colour in its bottom row; x =
    // 70 lies inside the 147-pixel width.
    return std::pair(strip.pixelColor(70, 0), strip.pixelColor(70, strip.height() - 1));
  };
  EXPECT_EQ(rows(), std::pair(QColor(255, 0, 0), QColor(0, 0, 255)));
  form_->cbStartColor->SetColor(0x8000000D);  // Highlight, resolved as a movie does
  form_->cbEndColor->SetColor(0x00FFFF);      // yellow
  uint32_t highlight = SWFColorFromColor(0x8000000D);
  // System colours resolve through the same SWFColorFromColor as in a movie, so the top row
  // follows the resolved value.
  EXPECT_EQ(rows(), std::pair(QColor(highlight & 0xFF, (highlight >> 8) & 0xFF, highlight >> 16), QColor(255, 255, 0)));
}

// --- previews

TEST_F(DialogForm, TemplatePreviews) {
  TempFolder folder;
  Touch(folder / "Green.swf");
  SolidPicture(folder / "Green.jpg", 200, 100, QColor(0, 200, 0));
  Touch(folder / "NoPicture.swf");
  Touch(folder / "Red.swf");
  SolidPicture(folder / "Red.jpg", 50, 100, QColor(220, 0, 0));
  UseFolder(folder);
  options_.SetSWFButtonIndex(0);
  // Before Load the preview already holds a picture of its own.
  const QImage design = form_->imTemplatePreview->Picture();
  ASSERT_FALSE(design.isNull()) << "a design-time picture";
  Load();
  form_->show();
  form_->pcOptions->setCurrentIndex(1);
  auto shown = [this] {
    QImage all = form_->imTemplatePreview->grab().toImage();
    // Inset by 2 pixels so edge pixels blended by scaling do not shift the mean.
    return MeanColor(all, form_->imTemplatePreview->PictureRect().adjusted(2, 2, -2, -2));
  };
  EXPECT_TRUE(Near(shown(), QColor(0, 200, 0))) << shown().name().toStdString();
  // 200 x 100 in 182 x 110: the width fills, proportions kept.
  EXPECT_EQ(form_->imTemplatePreview->PictureRect(), QRect(0, 9, 182, 91));
  form_->cbxSWFButtonFile->setCurrentIndex(1);  // no .jpg: the picture stays
  EXPECT_TRUE(Near(shown(), QColor(0, 200, 0)));
  form_->cbxSWFButtonFile->setCurrentIndex(2);
  EXPECT_TRUE(Near(shown(), QColor(220, 0, 0)));
  // Scaling keeps proportions and centres the picture, rounding down. For 200 x 100, 182/200 gives
  // a height of 91 at y = (110 − 91) / 2 = 9. For 50 x 100 the height fills 110, the width becomes
  // 55, and x = (182 − 55) / 2 = 63.
  EXPECT_EQ(form_->imTemplatePreview->PictureRect(), QRect(63, 0, 55, 110));
}

TEST_F(DialogForm, DesignTimePreviewIsTheTwoButtonBar) {
  QImage bar = DefaultTemplatePreview();
  // Left button grey, right button blue, chevrons white.
  QColor left = bar.pixelColor(20, 40), right = bar.pixelColor(160, 40);
  EXPECT_EQ(left.red(), left.blue());
  EXPECT_GT(right.blue(), right.red() + 100);
  int white = 0;
  for (int x = 96; x < 176; ++x) white += bar.pixelColor(x, 55) == QColor(Qt::white);
  EXPECT_GT(white, 4);
}

TEST_F(DialogForm, PreloaderPreviewAndWarning) {
  TempFolder folder;
  SolidPicture(folder / "p.jpg", 400, 100, QColor(0, 0, 200));
  options_.SetPreloaderImageFile(folder / "p.jpg");
  Load();
  EXPECT_TRUE(warnings_.empty());
  EXPECT_FALSE(form_->imPreloaderPreview->Picture().isNull());
  EXPECT_EQ(form_->imPreloaderPreview->PictureRect(), QRect(0, 18, 169, 42)) << "proportions kept";

  // Typing follows silently; a finished edit with a missing file warns once.
  form_->edPreloaderFile->Edit()->setText(QString::fromStdString(folder / "p"));
  // Plain typing never warns, even though the typed name is not a file.
  EXPECT_TRUE(warnings_.empty());
  EXPECT_FALSE(form_->imPreloaderPreview->Picture().isNull()) << "kept while typing";
  // Emitting editingFinished imitates leaving the edit. A missing file then warns once and clears
  // the preview.
  emit form_->edPreloaderFile->Edit()->editingFinished();
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0], "Could not load file from " + folder / "p");
  EXPECT_TRUE(form_->imPreloaderPreview->Picture().isNull());
  // A valid name shows a picture again without another warning.
  form_->edPreloaderFile->Edit()->setText(QString::fromStdString(folder / "p.jpg"));
  EXPECT_FALSE(form_->imPreloaderPreview->Picture().isNull());

  // Filling from a record whose file is missing warns once, and the name is
  // still saved.
  warnings_.clear();
  // Loading a record whose preloader file is missing goes through the same warning.
  options_.SetPreloaderImageFile(folder / "gone.bmp");
  Load();
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0], "Could not load file from " + folder / "gone.bmp");
  // The name is saved even though the file could not be loaded.
  EXPECT_EQ(Saved().PreloaderImageFile(), folder / "gone.bmp");
}

TEST_F(DialogForm, BigPictureIsDecodedAtPreviewSize) {
  TempFolder folder;
  SolidPicture(folder / "big.jpg", 4000, 3000, QColor(10, 20, 30));
  // Setting the file name on the edit updates the preview directly.
  form_->edPreloaderFile->SetFileName(QString::fromStdString(folder / "big.jpg"));
  const QImage& picture = form_->imPreloaderPreview->Picture();
  ASSERT_FALSE(picture.isNull());
  // The 4000 x 3000 picture is held no larger than the 169 x 78 preview.
  EXPECT_LE(picture.width(), 169);
  EXPECT_LE(picture.height(), 78);
}

// A JPEG whose header says 20000 x 20000 (1.6 GB as 32-bit pixels): the
// preview decodes it at a fraction of that, within Qt's allocation limit.
TEST_F(DialogForm, HugePictureOpensInBoundedMemory) {
  TempFolder folder;
  const std::string path = folder / "huge.jpg";
  // A real 16 x 16 JPEG whose header is then rewritten.
  SolidPicture(path, 16, 16, QColor(90, 90, 90));
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray bytes = file.readAll();
  // Finds the baseline start-of-frame marker FF C0. The marker takes 2 bytes, the segment length 2
  // and the precision 1, so the height starts at offset 5 and the width at offset 7.
  const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
  ASSERT_GT(sof, 0);
  // 20000 is 0x4E20: 0x4E goes to the high byte and 0x20 to the low byte.
  for (int i : {5, 7}) {  // height, then width, big-endian
    bytes[sof + i] = static_cast<char>(20000 >> 8);
    bytes[sof + i + 1] = static_cast<char>(20000 & 0xFF);
  }
  file.seek(0);
  // Writes back from position 0 at the same length, so only the size fields change.
  file.write(bytes);
  file.close();
  options_.SetPreloaderImageFile(path);
  Load();
  const QImage& picture = form_->imPreloaderPreview->Picture();
  ASSERT_FALSE(picture.isNull());
  EXPECT_LE(picture.width(), 169);
  EXPECT_LE(picture.height(), 78);
  // Loading the preview from this header raises no warning.
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(DialogForm, BrowseFilters) {
  // Each filter names both cases of every extension.
  EXPECT_EQ(form_->edPreloaderFile->NameFilters().join("|").toStdString(),
            "All files (*.bmp *.BMP *.jpg *.JPG)|Windows bitmaps (*.bmp *.BMP)|JPG images (*.jpg *.JPG)");
  EXPECT_EQ(form_->edAudioFile->NameFilters().join("|").toStdString(),
            "All files (*.wav *.WAV *.mp3 *.MP3)|Windows waveform (*.wav *.WAV)|MPEG audio files (*.mp3 *.MP3)");
}

}  // namespace
}  // namespace sw::dialog

namespace sw::dialog {
namespace {

// Waits for `done`, letting the player's events in; false after a minute.
bool WaitFor(const std::function<bool()>& done) {
  // At most 6000 rounds, each processing events for up to 10 ms and then sleeping 10 ms, which is
  // at least a minute.
  for (int i = 0; i < 6000 && !done(); ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(10);
  }
  // Checked once more, so a condition that became true in the last round still counts.
  return done();
}

// The soundtrack preview plays real files through Qt Multimedia; a file the
// player cannot open shows its error and the dialog stays usable.
TEST_F(DialogForm, AudioPreview) {
  TempFolder folder;
  const std::string wav = folder / "tone.wav", mp3 = folder / "tone.mp3", bad = folder / "bad.wav";
  // The sox and lame tools must be on the PATH. This line makes a three-second 440 Hz sine at
  // 22050 Hz, mono, 16 bit, and the next encodes it as MP3. std::system returns 0 when the command
  // succeeds.
  ASSERT_EQ(std::system(("sox -n -r 22050 -c 1 -b 16 '" + wav + "' synth 3 sine 440 2>/dev/null").c_str()), 0);
  ASSERT_EQ(std::system(("lame --quiet -b 64 '" + wav + "' '" + mp3 + "'").c_str()), 0);
  // Starts with "RIFF" but is not a wave file.
  std::ofstream(bad) << "RIFF this is not a wave file at all";
  options_.SetAddSoundtrack(true);
  for (const std::string& good : {wav, mp3}) {
    SCOPED_TRACE(good);
    options_.SetAudioFile(good);
    Load();
    // Once the audio file exists, the preview has a player.
    QMediaPlayer* player = form_->mpAudio->Player();
    ASSERT_NE(player, nullptr) << "an existing file opens the player";
    // Waits until the media is loaded or an error is shown, so a failing file cannot make the test
    // wait the whole minute.
    ASSERT_TRUE(WaitFor([&] {
      return player->mediaStatus() == QMediaPlayer::LoadedMedia || !form_->mpAudio->ErrorText().isEmpty();
    }));
    EXPECT_EQ(form_->mpAudio->ErrorText().toStdString(), "");
    ASSERT_TRUE(form_->mpAudio->PlayButton()->isEnabled());
    form_->mpAudio->PlayButton()->click();
    // A position that moves past 0 proves playback started.
    EXPECT_TRUE(WaitFor([&] { return player->position() > 0; })) << "the position advances";
    form_->mpAudio->StopButton()->click();
    EXPECT_TRUE(WaitFor([&] { return player->playbackState() == QMediaPlayer::StoppedState; }));
  }
  form_->edAudioFile->SetFileName(QString::fromStdString(bad));
  emit form_->edAudioFile->Edit()->editingFinished();
  ASSERT_TRUE(WaitFor([&] { return !form_->mpAudio->ErrorText().isEmpty(); }));
  // After an error, Play stays disabled.
  EXPECT_FALSE(form_->mpAudio->PlayButton()->isEnabled());
  EXPECT_EQ(Saved().AudioFile(), bad) << "the name is still stored";
  // A name that is not a file changes nothing.
  form_->edAudioFile->SetFileName(QString::fromStdString(folder / "missing.wav"));
  emit form_->edAudioFile->Edit()->editingFinished();
  // A name that is not a file leaves the player on the previous file.
  EXPECT_EQ(form_->mpAudio->FileName().toStdString(), bad);
}

}  // namespace
}  // namespace sw::dialog
