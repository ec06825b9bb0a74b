/*
 * Builds the dialog's five tab pages with fixed geometry and moves values between their controls
 * and one bound options record. LoadFromOptions sets every control, filling the template list
 * first so that the stored index can select an entry. It then runs each handler once, so enabled
 * states, previews and the gradient match the loaded values; SaveToOptions reads the controls
 * back. template_paths_ runs parallel to the template combo box's entries, and
 * default_template_only_ marks the single placeholder entry. Warnings go through one replaceable
 * function that all dialog instances share.
 */
#include "presentation/dialog/swf_options_form.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QTabBar>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/registry/ansi_text.h"

namespace sw::dialog {

namespace {

// The standard warning: a modal message box with an OK button only.
void StandardWarningBox(QWidget* parent, const QString& text) {
  QMessageBox::warning(parent, QStringLiteral("Warning"), text, QMessageBox::Ok);
}

// A function-local static, set up on first use and shared by every dialog, so SetWarningBox
// replaces it for the whole process.
TfrmSWFOpt::TWarningBox& WarningBox() {
  static TfrmSWFOpt::TWarningBox box = StandardWarningBox;
  return box;
}

// Strings in the record are ANSI; these convert them to and from Qt text by way of UTF-8, using
// the registry helpers.
QString Ansi(const std::string& text) { return QString::fromStdString(registry::AnsiToUtf8(text)); }
std::string ToAnsi(const QString& text) { return registry::Utf8ToAnsi(text.toStdString()); }

// An empty name is rejected without asking the file system; an existing directory also counts as
// false.
bool IsExistingFile(const QString& name) {
  if (name.isEmpty()) return false;
  QFileInfo info(name);
  return info.exists() && info.isFile();
}

// Returns the same pointer, so a widget can be created, named and stored in one expression.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// The combo box index is stored as the alignment by a static_cast in SaveToOptions, so this order
// fixes what each saved value means.
const char* const kAlignments[] = {"TopLeft",     "TopCenter",    "TopRight",   "RightCenter",
                                   "BottomRight", "BottomCenter", "BottomLeft", "LeftCenter"};

}  // namespace

// 182x110 is the template preview box's own size, so the picture is drawn without scaling.
QImage DefaultTemplatePreview() {
  QImage image(182, 110, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Draws one rounded button with two white chevrons; `right` puts each chevron's tip on its right
  // side, else on its left.
  auto button = [&p](QRectF r, QColor face, bool right) {
    p.setPen(QPen(face.darker(160), 2));
    p.setBrush(face);
    p.drawRoundedRect(r, 10, 10);
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // For an 80x50 button: h = 11 and w = 9.6, and the two chevrons sit 7.2 px either side of the
    // centre.
    const double cy = r.center().y(), h = r.height() * 0.22, w = r.width() * 0.12;
    for (double dx : {-0.09, 0.09}) {
      double cx = r.center().x() + dx * r.width();
      double tip = right ? cx + w / 2 : cx - w / 2, back = right ? cx - w / 2 : cx + w / 2;
      QPainterPath chevron;
      chevron.moveTo(back, cy - h);
      chevron.lineTo(tip, cy);
      chevron.lineTo(back, cy + h);
      p.drawPath(chevron);
    }
  };
  // Two 80x50 buttons 10 px apart, each with 30 px above and below it in the 110 px height.
  button(QRectF(6, 30, 80, 50), QColor(0x90, 0x90, 0x90), false);
  button(QRectF(96, 30, 80, 50), QColor(0x20, 0x50, 0xC0), true);
  return image;
}

void TfrmSWFOpt::SetWarningBox(TWarningBox box) {
  // An empty function puts the standard message box back.
  WarningBox() = box ? std::move(box) : TWarningBox(StandardWarningBox);
}

TfrmSWFOpt::TfrmSWFOpt(QWidget* parent) : QDialog(parent) {
  // FormCreate: TemplatePaths is empty and no record is bound.
  setObjectName(QStringLiteral("frmSWFOpt"));
  setWindowTitle(QStringLiteral("SWF Options"));
  // Title and close button only, with no resizing.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  // Set on the dialog, so every child widget inherits the 11 px font.
  QFont small = font();
  small.setPixelSize(11);
  setFont(small);
  // 252 px for the tabs leaves a 38 px strip at the bottom for the OK and Cancel buttons at y 259.
  setFixedSize(366, 290);

  pcOptions = Named(new QTabWidget(this), "pcOptions");
  pcOptions->setGeometry(0, 0, 366, 252);
  // The five captions fit the width without scroll arrows.
  pcOptions->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 7px; }"));
  pcOptions->tabBar()->setUsesScrollButtons(false);
  // The page order is fixed; FormShow always returns to index 0, "Slides".
  const char* pages[] = {"Slides", "Navigation Bar", "Size", "Preloader", "Soundtrack"};
  QWidget* page[5];
  for (int i = 0; i < 5; ++i) {
    // Created without a parent; addTab makes the tab widget their parent.
    page[i] = new QWidget;
    pcOptions->addTab(page[i], QString::fromLatin1(pages[i]));
  }
  BuildSlidesPage(page[0]);
  BuildNavigationPage(page[1]);
  BuildSizePage(page[2]);
  BuildPreloaderPage(page[3]);
  BuildSoundtrackPage(page[4]);

  Button1 = Named(new QPushButton(QStringLiteral("OK"), this), "Button1");
  Button1->setGeometry(204, 259, 75, 25);
  // As the default button, OK is pressed by Enter.
  Button1->setDefault(true);
  Button1->setAutoDefault(true);
  Button2 = Named(new QPushButton(QStringLiteral("Cancel"), this), "Button2");
  Button2->setGeometry(285, 259, 75, 25);
  Button2->setAutoDefault(false);
  connect(Button1, &QPushButton::clicked, this, &TfrmSWFOpt::Button1Click);
  // Escape and the window's close button reject the dialog as Cancel does.
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// The child widgets are deleted through their Qt parents.
TfrmSWFOpt::~TfrmSWFOpt() = default;

void TfrmSWFOpt::BuildSlidesPage(QWidget* page) {
  // Each checkbox is 19 px high and is returned so the caller can store it in its member.
  auto check = [page](const char* name, const char* caption, int x, int y, int w) {
    QCheckBox* box = Named(new QCheckBox(QString::fromLatin1(caption), page), name);
    box->setGeometry(x, y, w, 19);
    return box;
  };
  cbUseVectorImages = check("cbUseVectorImages", "Use vector images", 8, 6, 160);
  cbFullScreen = check("cbFullScreen", "Full Screen Mode", 8, 26, 160);
  cbContextMenu = check("cbContextMenu", "Enable Right-Click Menu", 8, 46, 160);
  cbFitToScreen = check("cbFitToScreen", "Fit To Screen", 168, 6, 190);
  cbAllowScaling = check("cbAllowScaling", "Allow Scaling", 168, 26, 190);
  cbKeyboardNavigation = check("cbKeyboardNavigation", "Keyboard Navigation Support", 168, 46, 190);
  cbBackgroundColor = check("cbBackgroundColor", "Set Background Color", 8, 72, 160);
  cbxBackgroundColor = Named(new TColorBox(TColorBox::WithSystemColors, page), "cbxBackgroundColor");
  cbxBackgroundColor->setGeometry(168, 70, 170, 22);

  gbChangeSlidesMode = Named(new QGroupBox(QStringLiteral("Change Slides Mode"), page), "gbChangeSlidesMode");
  gbChangeSlidesMode->setGeometry(8, 100, 346, 96);
  rbPowerPoint = Named(new QRadioButton(QStringLiteral("Normal (use default slides settings)"), gbChangeSlidesMode),
                       "rbPowerPoint");
  rbPowerPoint->setGeometry(10, 20, 330, 19);
  rbFixedTime = Named(new QRadioButton(QStringLiteral("Automatic - change slide after (sec)"), gbChangeSlidesMode),
                      "rbFixedTime");
  rbFixedTime->setGeometry(10, 44, 230, 19);
  // The fixed time runs from 0 to 28800 seconds, which is 8 hours.
  seFixedTime = Named(new TSpinEdit(0, 28800, gbChangeSlidesMode), "seFixedTime");
  seFixedTime->setGeometry(244, 42, 80, 22);
  rbManual = Named(
      new QRadioButton(QStringLiteral("Manual (change slides using buttons or keyboard)"), gbChangeSlidesMode),
      "rbManual");
  rbManual->setGeometry(10, 68, 330, 19);
  // Owned by the dialog; it makes the three buttons one exclusive set, with each mode value as its
  // button's id.
  auto* group = new QButtonGroup(this);
  group->addButton(rbPowerPoint, ssmNormal);
  group->addButton(rbFixedTime, ssmFixed);
  group->addButton(rbManual, ssmManual);

  connect(cbBackgroundColor, &QCheckBox::toggled, this, &TfrmSWFOpt::cbBackgroundColorClick);
  // A radio button checked from code raises its handler as a click does.
  connect(rbFixedTime, &QRadioButton::toggled, this, [this](bool on) {
    if (on) rbFixedTimeClick();
  });
  connect(rbPowerPoint, &QRadioButton::toggled, this, [this](bool on) {
    if (on) rbPowerPointClick();
  });
  connect(rbManual, &QRadioButton::toggled, this, [this](bool on) {
    // Manual also disables the fixed-time field, through the same handler Normal uses.
    if (on) rbPowerPointClick();
  });
}

void TfrmSWFOpt::BuildNavigationPage(QWidget* page) {
  cbAddButtons = Named(new QCheckBox(QStringLiteral("Add Navigation Bar"), page), "cbAddButtons");
  cbAddButtons->setGeometry(8, 6, 200, 19);
  lbSelectNavigationBar = Named(new QLabel(QStringLiteral("Select Navigation Bar"), page), "lbSelectNavigationBar");
  lbSelectNavigationBar->setGeometry(8, 34, 156, 16);
  cbxSWFButtonFile = Named(new QComboBox(page), "cbxSWFButtonFile");
  cbxSWFButtonFile->setGeometry(8, 52, 156, 22);
  lbNavigationBarAlign = Named(new QLabel(QStringLiteral("Navigation Bar Align"), page), "lbNavigationBarAlign");
  lbNavigationBarAlign->setGeometry(8, 84, 156, 16);
  cbxButtonsAlign = Named(new QComboBox(page), "cbxButtonsAlign");
  cbxButtonsAlign->setGeometry(8, 102, 156, 22);
  // The entries follow kAlignments, so each index matches its stored alignment value.
  for (const char* entry : kAlignments) cbxButtonsAlign->addItem(QString::fromLatin1(entry));
  lbPreview = Named(new QLabel(QStringLiteral("Preview:"), page), "lbPreview");
  lbPreview->setGeometry(172, 34, 100, 16);
  imTemplatePreview = Named(new TPictureBox(page), "imTemplatePreview");
  imTemplatePreview->setGeometry(172, 52, 182, 110);
  // This picture is kept until a selected template has its own .jpg.
  imTemplatePreview->SetPicture(DefaultTemplatePreview());

  connect(cbAddButtons, &QCheckBox::toggled, this, &TfrmSWFOpt::cbAddButtonsClick);
  // The handler also fires while FillTemplateList clears and refills the list; it ignores indexes
  // that have no path.
  connect(cbxSWFButtonFile, &QComboBox::currentIndexChanged, this, &TfrmSWFOpt::cbxSWFButtonFileChange);
}

void TfrmSWFOpt::BuildSizePage(QWidget* page) {
  // Rows are 32 px apart, each edit 3 px above its label; row 2, for example, puts the label at y
  // 76 and the edit at y 73.
  auto row = [page](int i, const char* label_name, const char* caption, QLabel*& label, const char* edit_name,
                    TSpinEdit*& edit) {
    label = Named(new QLabel(QString::fromLatin1(caption), page), label_name);
    label->setGeometry(8, 12 + i * 32, 170, 16);
    // The size fields have no bounds: any 32-bit value is kept as given.
    edit = Named(new TSpinEdit(page), edit_name);
    edit->setGeometry(184, 9 + i * 32, 110, 22);
    label->setBuddy(edit);
  };
  row(0, "lbSlideWidth", "Width (in pixels):", lbSlideWidth, "seSlideWidth", seSlideWidth);
  row(1, "lbSlideHeight", "Height (in pixels):", lbSlideHeight, "seSlideHeight", seSlideHeight);
  row(2, "lbLeftMargin", "Left Margin (in pixels):", lbLeftMargin, "seLeftMargin", seLeftMargin);
  row(3, "lbRightMargin", "Right Margin (in pixels):", lbRightMargin, "seRightMargin", seRightMargin);
  row(4, "lbTopMargin", "Top Margin (in pixels):", lbTopMargin, "seTopMargin", seTopMargin);
  row(5, "lbBottomMargin", "Bottom Margin (in pixels):", lbBottomMargin, "seBottomMargin", seBottomMargin);
}

void TfrmSWFOpt::BuildPreloaderPage(QWidget* page) {
  cbAddPreloader = Named(new QCheckBox(QStringLiteral("Add Preloader"), page), "cbAddPreloader");
  cbAddPreloader->setGeometry(8, 4, 200, 19);
  lbPreloaderText = Named(
      new QLabel(QStringLiteral("Preloader Text (%d macro displays download progress from 0 to 100)"), page),
      "lbPreloaderText");
  lbPreloaderText->setWordWrap(true);
  lbPreloaderText->setGeometry(8, 24, 346, 28);
  edPreloaderText = Named(new QLineEdit(page), "edPreloaderText");
  edPreloaderText->setGeometry(8, 52, 346, 21);
  lbPreloaderFile =
      Named(new QLabel(QStringLiteral("Select Preloader Image (leave empty if none)"), page), "lbPreloaderFile");
  lbPreloaderFile->setGeometry(8, 78, 346, 16);
  // The filter text is handed over in its pipe-separated form.
  edPreloaderFile = Named(new TFileNameEdit(QString::fromLatin1(kPictureFilter), page), "edPreloaderFile");
  edPreloaderFile->setGeometry(8, 94, 346, 21);
  lbPreviewImage = Named(new QLabel(QStringLiteral("Preview image:"), page), "lbPreviewImage");
  lbPreviewImage->setGeometry(8, 120, 169, 16);
  imPreloaderPreview = Named(new TPictureBox(page), "imPreloaderPreview");
  imPreloaderPreview->setGeometry(8, 136, 169, 78);
  lbStartColor = Named(new QLabel(QStringLiteral("Starting color for progress bar"), page), "lbStartColor");
  lbStartColor->setGeometry(184, 120, 170, 16);
  cbStartColor = Named(new TColorBox(TColorBox::WithSystemColors, page), "cbStartColor");
  cbStartColor->setGeometry(184, 136, 170, 21);
  lbEndColor = Named(new QLabel(QStringLiteral("Ending color for progress bar"), page), "lbEndColor");
  lbEndColor->setGeometry(184, 160, 170, 16);
  cbEndColor = Named(new TColorBox(TColorBox::StandardAndExtended, page), "cbEndColor");
  cbEndColor->setGeometry(184, 176, 170, 21);
  // Repainted with new colours by cbStartColorChange and cbEndColorChange.
  gdProgressBar = Named(new TGradientStrip(page), "gdProgressBar");
  gdProgressBar->setGeometry(184, 202, 147, 16);

  connect(cbAddPreloader, &QCheckBox::toggled, this, &TfrmSWFOpt::cbAddPreloaderClick);
  // Typing updates the preview silently; only the end of editing may show the warning.
  connect(edPreloaderFile, &TFileNameEdit::Changed, this, [this] { edPreloaderFileChange(false); });
  connect(edPreloaderFile, &TFileNameEdit::Finished, this, [this] { edPreloaderFileChange(true); });
  connect(cbStartColor, &QComboBox::currentIndexChanged, this, &TfrmSWFOpt::cbStartColorChange);
  connect(cbEndColor, &QComboBox::currentIndexChanged, this, &TfrmSWFOpt::cbEndColorChange);
}

void TfrmSWFOpt::BuildSoundtrackPage(QWidget* page) {
  cbAddSoundtrack = Named(new QCheckBox(QStringLiteral("Add Soundtrack"), page), "cbAddSoundtrack");
  cbAddSoundtrack->setGeometry(8, 6, 200, 19);
  lbAudioFile = Named(new QLabel(QStringLiteral("Select Audio File (WAV or MP3)"), page), "lbAudioFile");
  lbAudioFile->setGeometry(8, 32, 346, 16);
  edAudioFile = Named(new TFileNameEdit(QString::fromLatin1(kAudioFilter), page), "edAudioFile");
  edAudioFile->setGeometry(8, 50, 346, 21);
  mpAudio = Named(new TAudioPreview(page), "mpAudio");
  mpAudio->setGeometry(8, 78, 346, 36);
  cbSoundTrackLoop =
      Named(new QCheckBox(QStringLiteral("Loop Soundtrack (number of times):"), page), "cbSoundTrackLoop");
  cbSoundTrackLoop->setGeometry(8, 124, 240, 19);
  // Empty or non-numeric text reads as 1 here.
  seLoopCount = Named(new TSpinEdit(1, 999, page), "seLoopCount");
  seLoopCount->setGeometry(252, 122, 80, 22);
  cbFadeOut = Named(new QCheckBox(QStringLiteral("Add Fade Out effect"), page), "cbFadeOut");
  cbFadeOut->setGeometry(8, 152, 240, 19);

  // All three checkboxes run one handler, because the loop count's enabled state depends on
  // cbSoundTrackLoop.
  connect(cbAddSoundtrack, &QCheckBox::toggled, this, &TfrmSWFOpt::cbAddSoundtrackClick);
  connect(cbSoundTrackLoop, &QCheckBox::toggled, this, &TfrmSWFOpt::cbAddSoundtrackClick);
  connect(cbFadeOut, &QCheckBox::toggled, this, &TfrmSWFOpt::cbAddSoundtrackClick);
  // The audio preview is reopened only when editing ends, not on each keystroke.
  connect(edAudioFile, &TFileNameEdit::Finished, this, &TfrmSWFOpt::edAudioFileChange);
}

// --- properties

std::string TfrmSWFOpt::SWFButtonFile() const {
  int i = cbxSWFButtonFile->currentIndex();
  // The bounds check covers -1 (nothing selected); in placeholder mode the single entry has no
  // path.
  if (default_template_only_ || i < 0 || i >= template_paths_.size()) return {};
  return template_paths_[i].toStdString();
}

void TfrmSWFOpt::SetSWFButtonFile(const std::string& path) {
  // An empty path leaves the current selection as it is.
  if (path.empty() || default_template_only_) return;
  QString wanted = QString::fromStdString(path);
  for (qsizetype i = 0; i < template_paths_.size(); ++i) {
    // Whole paths are compared, ignoring letter case.
    if (template_paths_[i].compare(wanted, Qt::CaseInsensitive) == 0) {
      cbxSWFButtonFile->setCurrentIndex(static_cast<int>(i));
      return;
    }
  }
  // With no match, the first entry is selected, or none when the list is empty.
  cbxSWFButtonFile->setCurrentIndex(cbxSWFButtonFile->count() > 0 ? 0 : -1);
}

TSlideShowMode TfrmSWFOpt::SlideShowMode() const {
  // The checks run in this order, so when no button is checked the mode is manual.
  if (rbFixedTime->isChecked()) return ssmFixed;
  if (rbPowerPoint->isChecked()) return ssmNormal;
  return ssmManual;
}

// Any value other than the normal or fixed mode checks the Manual button.
void TfrmSWFOpt::SetSlideShowMode(int v) {
  (v == ssmNormal ? rbPowerPoint : v == ssmFixed ? rbFixedTime : rbManual)->setChecked(true);
}

std::string TfrmSWFOpt::PreloaderText() const { return ToAnsi(edPreloaderText->text()); }
void TfrmSWFOpt::SetPreloaderText(const std::string& v) { edPreloaderText->setText(Ansi(v)); }

// --- filling and saving

bool TfrmSWFOpt::FillTemplateList(const QString& folder) {
  // A second call starts from nothing: no stale paths, list enabled again.
  cbxSWFButtonFile->clear();
  // clear() emits an index of -1 before this, which the change handler ignores.
  template_paths_.clear();
  default_template_only_ = false;
  cbxSWFButtonFile->setEnabled(true);

  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path dir = fs::path(folder.toStdString());
  // The error_code overloads throw nothing: a missing or unreadable folder simply leads to the
  // placeholder.
  if (!folder.isEmpty() && fs::is_directory(dir, ec)) {
    QStringList found;
    // The loop stops at the first iteration error and keeps the names found so far.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const QString name = QString::fromStdString(it->path().filename().string());
      // The extension check ignores case, so "Arrows.SWF" is listed.
      if (!name.endsWith(QStringLiteral(".swf"), Qt::CaseInsensitive)) continue;
      std::error_code kind_error;
      if (!it->is_regular_file(kind_error)) continue;  // links are followed; directories left out
      found << name;
    }
    // Sorted without regard to letter case (then by case, so the order
    // never depends on the file system), so a stored index names the same
    // entry everywhere.
    std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) {
      int c = a.compare(b, Qt::CaseInsensitive);
      // Equal names, ignoring case, fall back to a case-sensitive order: "Arrows.swf" comes before
      // "arrows.swf" because 'A' < 'a'.
      return c != 0 ? c < 0 : a < b;
    });
    // A slash is added only when missing: "/t" and "x.swf" give "/t/x.swf".
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (const QString& name : found) {
      // Each path is appended before its entry, so when the first addItem selects index 0, the
      // change handler already finds the path.
      template_paths_ << prefix + name;
      // Only the last extension is dropped: "a.b.swf" is shown as "a.b".
      cbxSWFButtonFile->addItem(QFileInfo(name).completeBaseName());
    }
  }
  if (template_paths_.isEmpty()) {
    cbxSWFButtonFile->addItem(QString::fromLatin1(kDefaultTemplateEntry));
    // The placeholder is selected explicitly and the list is disabled, so it cannot be changed.
    cbxSWFButtonFile->setCurrentIndex(0);
    default_template_only_ = true;
    cbxSWFButtonFile->setEnabled(false);
  }
  return !template_paths_.isEmpty();
}

void TfrmSWFOpt::LoadFromOptions() {
  // With no record bound, nothing is loaded.
  if (!options_) return;
  const TEMF2SWFOptions& o = *options_;
  setWindowTitle(Ansi(o.OptionsDialogCaption()));
  SetSlideWidth(o.SlideWidth());
  SetSlideHeight(o.SlideHeight());
  SetLeftMargin(o.LeftMargin());
  SetRightMargin(o.RightMargin());
  SetTopMargin(o.TopMargin());
  SetBottomMargin(o.BottomMargin());
  SetAddButtons(o.AddButtons());
  const std::u16string& folder = o.NavigationTemplatesFolder();
  FillTemplateList(QString::fromUtf16(folder.data(), static_cast<qsizetype>(folder.size())));

  const int32_t index = o.SWFButtonIndex();
  // Zero in placeholder mode, so no stored index is applied there.
  const int count = default_template_only_ ? 0 : cbxSWFButtonFile->count();
  if (default_template_only_) {
    // "<< default >>" stays selected.
  } else if (index >= 0 && index < count) {
    cbxSWFButtonFile->setCurrentIndex(index);
  } else if (index == -1 && count > 0) {
    int chosen = 0;
    for (const char* name : {"Blue Simple Buttons", "Triangles"}) {
      int at = cbxSWFButtonFile->findText(QString::fromLatin1(name), Qt::MatchFixedString);  // case-insensitive
      if (at >= 0) {
        chosen = at;
        break;
      }
    }
    cbxSWFButtonFile->setCurrentIndex(chosen);
  } else {
    // Any other out-of-range index leaves nothing selected, so SWFButtonFile returns empty.
    cbxSWFButtonFile->setCurrentIndex(-1);
  }

  // A value beyond the eight entries leaves no alignment selected.
  SetButtonsAlign(o.ButtonsAlign());
  // Checking a radio button here also sets seFixedTime's enabled state through its toggled
  // handler.
  SetSlideShowMode(o.SlideShowMode());
  SetAutomaticFixedTime(o.AutomaticFixedTime());
  SetFullScreen(o.FullScreen());
  SetUseVectorImages(o.UseVectorImages());
  SetAllowScaling(o.AllowScaling());
  SetFitToScreen(o.FitToScreen());
  SetContextualMenu(o.ContextualMenu());
  SetKeyboardNavigation(o.KeyboardNavigation());
  SetBackgroundColor(o.BackgroundColor());
  SetSetBackgrColor(o.SetBackgrColor());
  SetAddPreloader(o.AddPreloader());
  {
    // The preview runs once below, with its warning.
    QSignalBlocker quiet(edPreloaderFile);
    SetPreloaderImageFile(o.PreloaderImageFile());
  }
  SetPreloaderText(o.PreloaderText());
  SetProgressBarStartColor(o.ProgressBarStartColor());
  SetProgressBarEndColor(o.ProgressBarEndColor());
  SetAddSoundtrack(o.AddSoundtrack());
  SetAudioFile(o.AudioFile());
  // These three have no accessors and are set on their controls directly.
  cbSoundTrackLoop->setChecked(o.SoundTrackLoop());
  seLoopCount->SetValue(o.SoundTrackLoopCount());
  cbFadeOut->setChecked(o.SoundTrackFadeOut());

  // setChecked emits toggled only on a change, so a value equal to the current state would leave
  // enabled states stale; each handler is therefore run once here.
  cbAddButtonsClick();
  cbAddPreloaderClick();
  cbAddSoundtrackClick();
  // Loads the template's picture even when the selected index did not change.
  cbxSWFButtonFileChange();
  cbBackgroundColorClick();
  // The one preview of the preloader picture, with warn set, so a stored name that no longer
  // exists is reported once.
  edPreloaderFileChange(true);
  cbStartColorChange();
  cbEndColorChange();
  edAudioFileChange();
}

void TfrmSWFOpt::SaveToOptions() {
  // With no record bound, nothing is saved.
  if (!options_) return;
  TEMF2SWFOptions& o = *options_;
  o.SetSlideWidth(SlideWidth());
  o.SetSlideHeight(SlideHeight());
  o.SetLeftMargin(LeftMargin());
  o.SetRightMargin(RightMargin());
  o.SetTopMargin(TopMargin());
  o.SetBottomMargin(BottomMargin());
  o.SetAddButtons(AddButtons());
  // In placeholder mode the record's template file and index are left as they were.
  if (!default_template_only_) {
    o.SetSWFButtonFile(SWFButtonFile());
    o.SetSWFButtonIndex(cbxSWFButtonFile->currentIndex());
  }
  o.SetButtonsAlign(static_cast<PresentationNavigationBarAlign>(ButtonsAlign()));
  o.SetSlideShowMode(SlideShowMode());
  o.SetAutomaticFixedTime(AutomaticFixedTime());
  o.SetFullScreen(FullScreen());
  o.SetUseVectorImages(UseVectorImages());
  o.SetAllowScaling(AllowScaling());
  o.SetFitToScreen(FitToScreen());
  o.SetContextualMenu(ContextualMenu());
  o.SetKeyboardNavigation(KeyboardNavigation());
  o.SetBackgroundColor(BackgroundColor());
  o.SetSetBackgrColor(SetBackgrColor());
  o.SetAddPreloader(AddPreloader());
  o.SetPreloaderImageFile(PreloaderImageFile());
  o.SetPreloaderText(PreloaderText());
  o.SetProgressBarStartColor(ProgressBarStartColor());
  o.SetProgressBarEndColor(ProgressBarEndColor());
  o.SetAddSoundtrack(AddSoundtrack());
  o.SetAudioFile(AudioFile());
  o.SetSoundTrackLoop(cbSoundTrackLoop->isChecked());
  // Value keeps the count within 1 to 999.
  o.SetSoundTrackLoopCount(seLoopCount->Value());
  o.SetSoundTrackFadeOut(cbFadeOut->isChecked());
}

// --- handlers

void TfrmSWFOpt::showEvent(QShowEvent* event) {
  // Each time the dialog is shown, it opens on the first tab.
  QDialog::showEvent(event);
  FormShow();
}

void TfrmSWFOpt::FormShow() {
  pcOptions->setCurrentIndex(0);
  pcOptions->tabBar()->setFocus();  // the first control of the tab order
}

// Only closes the dialog as accepted; it does not call SaveToOptions.
void TfrmSWFOpt::Button1Click() { accept(); }

void TfrmSWFOpt::cbAddButtonsClick() {
  const bool on = cbAddButtons->isChecked();
  // In placeholder mode the template list stays disabled even when the box is checked.
  cbxSWFButtonFile->setEnabled(on && !default_template_only_);
  cbxButtonsAlign->setEnabled(on);
  lbPreview->setEnabled(on);
  lbNavigationBarAlign->setEnabled(on);
  lbSelectNavigationBar->setEnabled(on);
  // The preview is hidden rather than greyed.
  imTemplatePreview->setVisible(on);
}

void TfrmSWFOpt::cbxSWFButtonFileChange() {
  const int i = cbxSWFButtonFile->currentIndex();
  // Placeholder mode, no selection and an index without a path all keep the current preview.
  if (default_template_only_ || i < 0 || i >= template_paths_.size()) return;
  const QFileInfo file(template_paths_[i]);
  // The picture is looked for beside the template under the same base name: "/t/Triangles.swf"
  // gives "/t/Triangles.jpg", with a lower-case extension.
  const QString preview = file.path() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(".jpg");
  // A template without its picture keeps the one shown.
  if (IsExistingFile(preview)) imTemplatePreview->LoadFromFile(preview);
}

void TfrmSWFOpt::cbAddPreloaderClick() {
  const bool on = cbAddPreloader->isChecked();
  // Every preloader control follows the checkbox, and the preview is hidden rather than disabled.
  for (QWidget* w : std::initializer_list<QWidget*>{edPreloaderFile, edPreloaderText, lbPreloaderText, lbPreloaderFile,
                                                    lbPreviewImage, lbStartColor, lbEndColor, cbStartColor, cbEndColor,
                                                    gdProgressBar})
    w->setEnabled(on);
  imPreloaderPreview->setVisible(on);
}

void TfrmSWFOpt::edPreloaderFileChange(bool warn) {
  const QString name = edPreloaderFile->FileName();
  // An existing file that decodes updates the preview, and nothing more is done.
  if (IsExistingFile(name) && imPreloaderPreview->LoadFromFile(name)) return;
  if (name.isEmpty()) {
    // No picture: nothing to warn about.
    imPreloaderPreview->Clear();
    return;
  }
  // While typing, a name that is not a readable picture keeps the previous preview.
  if (!warn) return;
  // The message is the fixed warning text followed by the name.
  Warn(QString::fromLatin1(kPreloaderLoadWarning) + name);
  imPreloaderPreview->Clear();
  // Paints the page at once rather than waiting for the event loop.
  imPreloaderPreview->parentWidget()->repaint();
}

void TfrmSWFOpt::cbStartColorChange() { gdProgressBar->SetStartColor(TColorBox::Resolved(cbStartColor->Color())); }

void TfrmSWFOpt::cbEndColorChange() { gdProgressBar->SetEndColor(TColorBox::Resolved(cbEndColor->Color())); }

void TfrmSWFOpt::cbAddSoundtrackClick() {
  const bool on = cbAddSoundtrack->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{edAudioFile, lbAudioFile, mpAudio, cbSoundTrackLoop, cbFadeOut})
    w->setEnabled(on);
  // The loop count's enabled state follows cbSoundTrackLoop alone.
  seLoopCount->setEnabled(cbSoundTrackLoop->isChecked());
}

void TfrmSWFOpt::edAudioFileChange() {
  const QString name = edAudioFile->FileName();
  // A file is reopened only when its name differs from the one already open; a name that does not
  // exist leaves the preview as it is.
  if (IsExistingFile(name) && name != mpAudio->FileName()) mpAudio->Open(name);
}

void TfrmSWFOpt::cbBackgroundColorClick() { cbxBackgroundColor->setEnabled(cbBackgroundColor->isChecked()); }

void TfrmSWFOpt::rbFixedTimeClick() { seFixedTime->setEnabled(true); }

// Also run for Manual, so the fixed time is editable only in the Automatic mode.
void TfrmSWFOpt::rbPowerPointClick() { seFixedTime->setEnabled(false); }

// Goes through the shared warning function, with the dialog as the parent.
void TfrmSWFOpt::Warn(const QString& text) { WarningBox()(this, text); }

}  // namespace sw::dialog
