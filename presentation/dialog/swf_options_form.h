// TfrmSWFOpt: the options dialog. It edits one options record: filled from
// the record by LoadFromOptions, written back by SaveToOptions after OK; it
// never touches the registry. Controls carry their form names as object
// names (cbAddButtons, seFixedTime, ...).
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTabWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "presentation/dialog/audio_preview.h"
#include "presentation/dialog/color_box.h"
#include "presentation/dialog/file_name_edit.h"
#include "presentation/dialog/gradient_strip.h"
#include "presentation/dialog/picture_box.h"
#include "presentation/dialog/spin_edit.h"
#include "presentation/options/emf2swf_options.h"

namespace sw::dialog {

inline constexpr const char* kDefaultTemplateEntry = "<< default >>";
inline constexpr const char* kPreloaderLoadWarning = "Could not load file from ";
inline constexpr const char* kPictureFilter =
    "All files (*.bmp; *.jpg)|*.BMP;*.JPG|Windows bitmaps (*.bmp)|*.BMP|JPG images (*.jpg)|*.JPG";
inline constexpr const char* kAudioFilter =
    "All files (*.wav; *.mp3)|*.WAV;*.MP3|Windows waveform (*.wav)|*.WAV|MPEG audio files (*.mp3)|*.MP3";

class TfrmSWFOpt : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSWFOpt(QWidget* parent = nullptr);
  ~TfrmSWFOpt() override;

  // Shows a warning box with OK; tests put their own in its place (an
  // empty one puts the message box back).
  using TWarningBox = std::function<void(QWidget* parent, const QString& text)>;
  static void SetWarningBox(TWarningBox box);

  // Binds the record the dialog fills from and saves to (not owned).
  void SetOptions(TEMF2SWFOptions* options) { options_ = options; }
  void LoadFromOptions();
  void SaveToOptions();
  // Lists the ".swf" files of `folder` into the template list, sorted by
  // name without regard to letter case; true when it found one. With none,
  // the list holds "<< default >>" alone and stays disabled.
  bool FillTemplateList(const QString& folder);

  // Published properties: thin accessors on the controls.
  int32_t SlideWidth() const { return seSlideWidth->Value(); }
  void SetSlideWidth(int32_t v) { seSlideWidth->SetValue(v); }
  int32_t SlideHeight() const { return seSlideHeight->Value(); }
  void SetSlideHeight(int32_t v) { seSlideHeight->SetValue(v); }
  int32_t LeftMargin() const { return seLeftMargin->Value(); }
  void SetLeftMargin(int32_t v) { seLeftMargin->SetValue(v); }
  int32_t RightMargin() const { return seRightMargin->Value(); }
  void SetRightMargin(int32_t v) { seRightMargin->SetValue(v); }
  int32_t TopMargin() const { return seTopMargin->Value(); }
  void SetTopMargin(int32_t v) { seTopMargin->SetValue(v); }
  int32_t BottomMargin() const { return seBottomMargin->Value(); }
  void SetBottomMargin(int32_t v) { seBottomMargin->SetValue(v); }
  bool AddButtons() const { return cbAddButtons->isChecked(); }
  void SetAddButtons(bool v) { cbAddButtons->setChecked(v); }
  // The selected template's full path; empty in default-template mode or
  // with no entry selected.
  std::string SWFButtonFile() const;
  // Selects the entry of `path` (letter case ignored), else the first
  // entry; ignored when empty or in default-template mode.
  void SetSWFButtonFile(const std::string& path);
  uint8_t ButtonsAlign() const { return static_cast<uint8_t>(cbxButtonsAlign->currentIndex()); }
  void SetButtonsAlign(uint8_t v) { cbxButtonsAlign->setCurrentIndex(v < cbxButtonsAlign->count() ? v : -1); }
  int32_t AutomaticFixedTime() const { return seFixedTime->Value(); }
  void SetAutomaticFixedTime(int32_t v) { seFixedTime->SetValue(v); }
  TSlideShowMode SlideShowMode() const;
  void SetSlideShowMode(int v);
  bool FullScreen() const { return cbFullScreen->isChecked(); }
  void SetFullScreen(bool v) { cbFullScreen->setChecked(v); }
  bool UseVectorImages() const { return cbUseVectorImages->isChecked(); }
  void SetUseVectorImages(bool v) { cbUseVectorImages->setChecked(v); }
  bool AllowScaling() const { return cbAllowScaling->isChecked(); }
  void SetAllowScaling(bool v) { cbAllowScaling->setChecked(v); }
  bool FitToScreen() const { return cbFitToScreen->isChecked(); }
  void SetFitToScreen(bool v) { cbFitToScreen->setChecked(v); }
  bool ContextualMenu() const { return cbContextMenu->isChecked(); }
  void SetContextualMenu(bool v) { cbContextMenu->setChecked(v); }
  bool KeyboardNavigation() const { return cbKeyboardNavigation->isChecked(); }
  void SetKeyboardNavigation(bool v) { cbKeyboardNavigation->setChecked(v); }
  bool SetBackgrColor() const { return cbBackgroundColor->isChecked(); }
  void SetSetBackgrColor(bool v) { cbBackgroundColor->setChecked(v); }
  uint32_t BackgroundColor() const { return cbxBackgroundColor->Color(); }
  void SetBackgroundColor(uint32_t v) { cbxBackgroundColor->SetColor(v); }
  bool AddPreloader() const { return cbAddPreloader->isChecked(); }
  void SetAddPreloader(bool v) { cbAddPreloader->setChecked(v); }
  std::string PreloaderImageFile() const { return edPreloaderFile->FileName().toStdString(); }
  void SetPreloaderImageFile(const std::string& v) { edPreloaderFile->SetFileName(QString::fromStdString(v)); }
  std::string PreloaderText() const;
  void SetPreloaderText(const std::string& v);
  uint32_t ProgressBarStartColor() const { return cbStartColor->Color(); }
  void SetProgressBarStartColor(uint32_t v) { cbStartColor->SetColor(v); }
  uint32_t ProgressBarEndColor() const { return cbEndColor->Color(); }
  void SetProgressBarEndColor(uint32_t v) { cbEndColor->SetColor(v); }
  bool AddSoundtrack() const { return cbAddSoundtrack->isChecked(); }
  void SetAddSoundtrack(bool v) { cbAddSoundtrack->setChecked(v); }
  std::string AudioFile() const { return edAudioFile->FileName().toStdString(); }
  void SetAudioFile(const std::string& v) { edAudioFile->SetFileName(QString::fromStdString(v)); }

  const QStringList& TemplatePaths() const { return template_paths_; }
  bool DefaultTemplateOnly() const { return default_template_only_; }

  // Event handlers, as named on the form.
  void FormShow();
  void Button1Click();
  void cbAddButtonsClick();
  void cbxSWFButtonFileChange();
  void cbAddPreloaderClick();
  // Preview of the preloader picture. `warn`: a name that is not an
  // existing file shows the warning (editing finished, end of filling);
  // otherwise the preview follows silently while the name is typed.
  void edPreloaderFileChange(bool warn);
  void cbStartColorChange();
  void cbEndColorChange();
  void cbAddSoundtrackClick();
  void edAudioFileChange();
  void cbBackgroundColorClick();
  void rbFixedTimeClick();
  void rbPowerPointClick();

  // Controls.
  QTabWidget* pcOptions;
  QPushButton* Button1;  // OK
  QPushButton* Button2;  // Cancel
  // "Slides"
  QCheckBox* cbUseVectorImages;
  QCheckBox* cbFullScreen;
  QCheckBox* cbContextMenu;
  QCheckBox* cbFitToScreen;
  QCheckBox* cbAllowScaling;
  QCheckBox* cbKeyboardNavigation;
  QCheckBox* cbBackgroundColor;
  TColorBox* cbxBackgroundColor;
  QGroupBox* gbChangeSlidesMode;
  QRadioButton* rbPowerPoint;
  QRadioButton* rbFixedTime;
  QRadioButton* rbManual;
  TSpinEdit* seFixedTime;
  // "Navigation Bar"
  QCheckBox* cbAddButtons;
  QLabel* lbSelectNavigationBar;
  QComboBox* cbxSWFButtonFile;
  QLabel* lbNavigationBarAlign;
  QComboBox* cbxButtonsAlign;
  QLabel* lbPreview;
  TPictureBox* imTemplatePreview;
  // "Size"
  QLabel* lbSlideWidth;
  TSpinEdit* seSlideWidth;
  QLabel* lbSlideHeight;
  TSpinEdit* seSlideHeight;
  QLabel* lbLeftMargin;
  TSpinEdit* seLeftMargin;
  QLabel* lbRightMargin;
  TSpinEdit* seRightMargin;
  QLabel* lbTopMargin;
  TSpinEdit* seTopMargin;
  QLabel* lbBottomMargin;
  TSpinEdit* seBottomMargin;
  // "Preloader"
  QCheckBox* cbAddPreloader;
  QLabel* lbPreloaderText;
  QLineEdit* edPreloaderText;
  QLabel* lbPreloaderFile;
  TFileNameEdit* edPreloaderFile;
  QLabel* lbPreviewImage;
  TPictureBox* imPreloaderPreview;
  QLabel* lbStartColor;
  TColorBox* cbStartColor;
  QLabel* lbEndColor;
  TColorBox* cbEndColor;
  TGradientStrip* gdProgressBar;
  // "Soundtrack"
  QCheckBox* cbAddSoundtrack;
  QLabel* lbAudioFile;
  TFileNameEdit* edAudioFile;
  TAudioPreview* mpAudio;
  QCheckBox* cbSoundTrackLoop;
  TSpinEdit* seLoopCount;
  QCheckBox* cbFadeOut;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildSlidesPage(QWidget* page);
  void BuildNavigationPage(QWidget* page);
  void BuildSizePage(QWidget* page);
  void BuildPreloaderPage(QWidget* page);
  void BuildSoundtrackPage(QWidget* page);
  void Warn(const QString& text);

  TEMF2SWFOptions* options_ = nullptr;
  QStringList template_paths_;
  bool default_template_only_ = false;
};

// The template preview's picture before a template's own is shown: a
// two-button bar, a grey button with two left-pointing chevrons and a blue
// one with two right-pointing chevrons.
QImage DefaultTemplatePreview();

}  // namespace sw::dialog
