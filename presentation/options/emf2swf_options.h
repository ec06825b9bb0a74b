// TEMF2SWFOptions: every setting of one generation (movie size, margins,
// slide timing, stage behaviour, navigation bar, preloader, soundtrack,
// metafile rendering) and its persistence under HKEY_CURRENT_USER.
//
// 8-bit texts are in the system code page (Windows-1252), except the file
// names (SWFButtonFile, PreloaderImageFile, AudioFile), which are UTF-8 as
// the file system's names are; the registry file holds all texts as UTF-8. The setters only store: no checks, no clamping.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace sw {

namespace registry {
class TRegistry;
}

// Where the navigation bar sits on the stage.
enum PresentationNavigationBarAlign : uint8_t {
  pnbaTopLeft = 0,
  pnbaTopCenter = 1,
  pnbaTopRight = 2,
  pnbaRightCenter = 3,
  pnbaBottomRight = 4,
  pnbaBottomCenter = 5,
  pnbaBottomLeft = 6,
  pnbaLeftCenter = 7,
};

enum TSlideShowMode : uint8_t {
  ssmNormal = 0,  // each slide has its own delay
  ssmFixed = 1,   // every slide shows for AutomaticFixedTime seconds
  ssmManual = 2,  // every slide waits for the viewer
};

inline constexpr std::string_view kDefaultRegistryKey =
    "Software\\Quennel\\Slidewright";

class TEMF2SWFOptions {
 public:
  TEMF2SWFOptions() = default;  // every field at its default

  void Assign(const TEMF2SWFOptions& source) { *this = source; }
  bool operator==(const TEMF2SWFOptions&) const = default;

  // Reads the stored values of key RegistryKey (the default key when it is
  // empty) of the user's store, creating the key when missing. A missing
  // value leaves its field unchanged, except ButtonsAlign, which becomes
  // pnbaBottomRight. When the store fails (registry::ERegistryError) no
  // field changes but an empty RegistryKey, which is set first.
  void LoadFromRegistry();
  void LoadFromRegistry(registry::TRegistry& registry);
  // Writes all stored values, in the order of the value table, in one
  // atomic change of the store (RegistryKey as for loading).
  void SaveToRegistry();
  void SaveToRegistry(registry::TRegistry& registry);

  // movie width in pixels
  int32_t SlideWidth() const { return slide_width_; }
  void SetSlideWidth(int32_t value) { slide_width_ = value; }
  // movie height in pixels
  int32_t SlideHeight() const { return slide_height_; }
  void SetSlideHeight(int32_t value) { slide_height_ = value; }
  // margins around the slide area, pixels
  int32_t LeftMargin() const { return left_margin_; }
  void SetLeftMargin(int32_t value) { left_margin_ = value; }
  int32_t RightMargin() const { return right_margin_; }
  void SetRightMargin(int32_t value) { right_margin_ = value; }
  int32_t TopMargin() const { return top_margin_; }
  void SetTopMargin(int32_t value) { top_margin_ = value; }
  int32_t BottomMargin() const { return bottom_margin_; }
  void SetBottomMargin(int32_t value) { bottom_margin_ = value; }
  // scale metafiles to the area's height independently of its width
  bool FitSlidesByHeight() const { return fit_slides_by_height_; }
  void SetFitSlidesByHeight(bool value) { fit_slides_by_height_ = value; }
  // render metafile slides as vector shapes instead of a bitmap
  bool UseVectorImages() const { return use_vector_images_; }
  void SetUseVectorImages(bool value) { use_vector_images_ = value; }
  // highest rendering quality of the metafile canvas
  bool EMF2SWF_HighestQuality() const { return emf2swf_highest_quality_; }
  void SetEMF2SWF_HighestQuality(bool value) {
    emf2swf_highest_quality_ = value;
  }
  // JPEG quality of raster metafile slides
  uint8_t JPEGQuality() const { return jpeg_quality_; }
  void SetJPEGQuality(uint8_t value) { jpeg_quality_ = value; }
  // add the navigation bar
  bool AddButtons() const { return add_buttons_; }
  void SetAddButtons(bool value) { add_buttons_ = value; }
  // navigation template: a file path or a "RES://" resource name
  const std::string& SWFButtonFile() const { return swf_button_file_; }
  void SetSWFButtonFile(std::string value) {
    swf_button_file_ = std::move(value);
  }
  // index of the chosen template in the options dialog's list
  int32_t SWFButtonIndex() const { return swf_button_index_; }
  void SetSWFButtonIndex(int32_t value) { swf_button_index_ = value; }
  // position of the navigation bar (any byte is kept)
  PresentationNavigationBarAlign ButtonsAlign() const { return buttons_align_; }
  void SetButtonsAlign(PresentationNavigationBarAlign value) {
    buttons_align_ = value;
  }
  // folder the options dialog lists templates from
  const std::u16string& NavigationTemplatesFolder() const {
    return navigation_templates_folder_;
  }
  void SetNavigationTemplatesFolder(std::u16string value) {
    navigation_templates_folder_ = std::move(value);
  }
  // slide timing
  TSlideShowMode SlideShowMode() const { return slide_show_mode_; }
  void SetSlideShowMode(TSlideShowMode value) { slide_show_mode_ = value; }
  // seconds per slide in ssmFixed
  int32_t AutomaticFixedTime() const { return automatic_fixed_time_; }
  void SetAutomaticFixedTime(int32_t value) { automatic_fixed_time_ = value; }
  // the movie asks for full-screen display
  bool FullScreen() const { return full_screen_; }
  void SetFullScreen(bool value) { full_screen_ = value; }
  // the player's context menu stays available
  bool ContextualMenu() const { return contextual_menu_; }
  void SetContextualMenu(bool value) { contextual_menu_ = value; }
  // the stage may scale with the window
  bool AllowScaling() const { return allow_scaling_; }
  void SetAllowScaling(bool value) { allow_scaling_ = value; }
  // the stage is stretched to the window
  bool FitToScreen() const { return fit_to_screen_; }
  void SetFitToScreen(bool value) { fit_to_screen_ = value; }
  // the standalone player passes all keys to the movie
  bool KeyboardNavigation() const { return keyboard_navigation_; }
  void SetKeyboardNavigation(bool value) { keyboard_navigation_ = value; }
  // write the background colour
  bool SetBackgrColor() const { return set_backgr_color_; }
  void SetSetBackgrColor(bool value) { set_backgr_color_ = value; }
  // movie background (a system colour value)
  uint32_t BackgroundColor() const { return background_color_; }
  void SetBackgroundColor(uint32_t value) { background_color_ = value; }
  // add the preloader
  bool AddPreloader() const { return add_preloader_; }
  void SetAddPreloader(bool value) { add_preloader_ = value; }
  // picture shown by the preloader
  const std::string& PreloaderImageFile() const {
    return preloader_image_file_;
  }
  void SetPreloaderImageFile(std::string value) {
    preloader_image_file_ = std::move(value);
  }
  // preloader text; %d stands for the percentage
  const std::string& PreloaderText() const { return preloader_text_; }
  void SetPreloaderText(std::string value) {
    preloader_text_ = std::move(value);
  }
  // gradient start colour of the preloader bar
  uint32_t ProgressBarStartColor() const { return progress_bar_start_color_; }
  void SetProgressBarStartColor(uint32_t value) {
    progress_bar_start_color_ = value;
  }
  // gradient end colour of the preloader bar
  uint32_t ProgressBarEndColor() const { return progress_bar_end_color_; }
  void SetProgressBarEndColor(uint32_t value) {
    progress_bar_end_color_ = value;
  }
  // add a soundtrack
  bool AddSoundtrack() const { return add_soundtrack_; }
  void SetAddSoundtrack(bool value) { add_soundtrack_ = value; }
  // WAV or MP3 file of the soundtrack
  const std::string& AudioFile() const { return audio_file_; }
  void SetAudioFile(std::string value) { audio_file_ = std::move(value); }
  // the soundtrack's looping flag
  bool SoundTrackLoop() const { return sound_track_loop_; }
  void SetSoundTrackLoop(bool value) { sound_track_loop_ = value; }
  // loop count of the soundtrack (used as 16-bit)
  int32_t SoundTrackLoopCount() const { return sound_track_loop_count_; }
  void SetSoundTrackLoopCount(int32_t value) {
    sound_track_loop_count_ = value;
  }
  // start the soundtrack by a scripted volume ramp
  bool SoundTrackFadeOut() const { return sound_track_fade_out_; }
  void SetSoundTrackFadeOut(bool value) { sound_track_fade_out_ = value; }
  // load the record from the registry before use and save it after the dialog
  bool UseRegistry() const { return use_registry_; }
  void SetUseRegistry(bool value) { use_registry_ = value; }
  // key under HKEY_CURRENT_USER
  const std::string& RegistryKey() const { return registry_key_; }
  void SetRegistryKey(std::string value) { registry_key_ = std::move(value); }
  // caption of the options dialog
  const std::string& OptionsDialogCaption() const {
    return options_dialog_caption_;
  }
  void SetOptionsDialogCaption(std::string value) {
    options_dialog_caption_ = std::move(value);
  }

 private:
  // The key to use: RegistryKey, set to the default first when empty.
  std::string UsedRegistryKey();

  int32_t slide_width_ = 640;
  int32_t slide_height_ = 480;
  int32_t left_margin_ = 5;
  int32_t right_margin_ = 5;
  int32_t top_margin_ = 5;
  int32_t bottom_margin_ = 5;
  bool fit_slides_by_height_ = false;
  bool use_vector_images_ = false;
  bool emf2swf_highest_quality_ = true;
  uint8_t jpeg_quality_ = 75;
  bool add_buttons_ = true;
  std::string swf_button_file_ = {};
  int32_t swf_button_index_ = -1;
  PresentationNavigationBarAlign buttons_align_ = pnbaBottomRight;
  std::u16string navigation_templates_folder_ = {};
  TSlideShowMode slide_show_mode_ = ssmNormal;
  int32_t automatic_fixed_time_ = 30;
  bool full_screen_ = false;
  bool contextual_menu_ = true;
  bool allow_scaling_ = true;
  bool fit_to_screen_ = true;
  bool keyboard_navigation_ = true;
  bool set_backgr_color_ = false;
  uint32_t background_color_ = 0xFFFFFF;
  bool add_preloader_ = true;
  std::string preloader_image_file_ = {};
  std::string preloader_text_ = "Loading (%d% completed)...";
  uint32_t progress_bar_start_color_ = 0xFFFFFF;
  uint32_t progress_bar_end_color_ = 0;
  bool add_soundtrack_ = false;
  std::string audio_file_ = {};
  bool sound_track_loop_ = false;
  int32_t sound_track_loop_count_ = 99;
  bool sound_track_fade_out_ = false;
  bool use_registry_ = true;
  std::string registry_key_ = std::string(kDefaultRegistryKey);
  std::string options_dialog_caption_ = "Flash Presentation Options";
};

}  // namespace sw
