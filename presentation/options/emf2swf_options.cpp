#include "presentation/options/emf2swf_options.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/registry/ansi_text.h"
#include "platform/registry/registry.h"

namespace sw {

namespace {

using registry::THive;

// Reads and writes the values of one key, converting between the record's
// types and the store's DWORD and UTF-8 string values.
class TKeyValues {
 public:
  TKeyValues(THive& hive, std::string key)
      : hive_(hive), key_(std::move(key)) {}

  void Put(std::string_view name, uint32_t value) {
    hive_.WriteDWord(key_, name, value);
  }
  void Put(std::string_view name, int32_t value) {
    Put(name, static_cast<uint32_t>(value));
  }
  void Put(std::string_view name, bool value) { Put(name, uint32_t{value}); }
  void Put(std::string_view name, const std::string& ansi) {
    hive_.WriteString(key_, name, registry::AnsiToUtf8(ansi));
  }

  std::optional<uint32_t> DWord(std::string_view name) const {
    return hive_.ReadDWord(key_, name);
  }
  void Get(std::string_view name, uint32_t& field) const {
    if (auto value = DWord(name)) field = *value;
  }
  void Get(std::string_view name, int32_t& field) const {
    if (auto value = DWord(name)) field = static_cast<int32_t>(*value);
  }
  void Get(std::string_view name, bool& field) const {
    if (auto value = DWord(name)) field = *value != 0;
  }
  void Get(std::string_view name, std::string& ansi) const {
    if (auto value = hive_.ReadString(key_, name))
      ansi = registry::Utf8ToAnsi(*value);
  }
  // File names are UTF-8 in the record as in the store.
  void PutFileName(std::string_view name, const std::string& utf8) {
    hive_.WriteString(key_, name, utf8);
  }
  void GetFileName(std::string_view name, std::string& utf8) const {
    if (auto value = hive_.ReadString(key_, name)) utf8 = *value;
  }

 private:
  THive& hive_;
  std::string key_;
};

uint32_t SlideShowModeValue(TSlideShowMode mode) {
  return uint32_t{mode} + 1;  // ssmNormal 1, ssmFixed 2, ssmManual 3
}

TSlideShowMode SlideShowModeFromValue(uint32_t value) {
  switch (value) {
    case 1:
      return ssmNormal;
    case 2:
      return ssmFixed;
    default:
      return ssmManual;
  }
}

}  // namespace

std::string TEMF2SWFOptions::UsedRegistryKey() {
  if (registry_key_.empty()) registry_key_ = std::string(kDefaultRegistryKey);
  return registry::AnsiToUtf8(registry_key_);
}

void TEMF2SWFOptions::LoadFromRegistry() {
  registry::TRegistry store;
  LoadFromRegistry(store);
}

void TEMF2SWFOptions::SaveToRegistry() {
  registry::TRegistry store;
  SaveToRegistry(store);
}

void TEMF2SWFOptions::LoadFromRegistry(registry::TRegistry& store) {
  const std::string key = UsedRegistryKey();
  TEMF2SWFOptions o = *this;  // committed only when every read succeeded
  auto read = [&](THive& hive) {
    TKeyValues v(hive, key);
    v.Get("SlideWidth", o.slide_width_);
    v.Get("SlideHeight", o.slide_height_);
    v.Get("LeftMargin", o.left_margin_);
    v.Get("RightMargin", o.right_margin_);
    v.Get("TopMargin", o.top_margin_);
    v.Get("BottomMargin", o.bottom_margin_);
    // Compared as the unsigned DWORD it is: any larger number is 100.
    if (auto quality = v.DWord("JPEGQuality"))
      o.jpeg_quality_ = static_cast<uint8_t>(std::min<uint32_t>(*quality, 100));
    v.Get("AddButtons", o.add_buttons_);
    v.GetFileName("SWFButtonFile", o.swf_button_file_);
    v.Get("SWFButtonIndex", o.swf_button_index_);
    auto align = v.DWord("ButtonsAlign");
    o.buttons_align_ = static_cast<PresentationNavigationBarAlign>(
        align ? *align & 0xFF : uint32_t{pnbaBottomRight});
    if (auto mode = v.DWord("SlideShowMode"))
      o.slide_show_mode_ = SlideShowModeFromValue(*mode);
    v.Get("AutomaticFixedTime", o.automatic_fixed_time_);
    v.Get("FullScreen", o.full_screen_);
    v.Get("UseVectorImages", o.use_vector_images_);
    v.Get("AllowScaling", o.allow_scaling_);
    v.Get("FitToScreen", o.fit_to_screen_);
    v.Get("ContextualMenu", o.contextual_menu_);
    v.Get("KeyboardNavigation", o.keyboard_navigation_);
    v.Get("BackgroundColor", o.background_color_);
    v.Get("SetBackgrColor", o.set_backgr_color_);
    v.Get("AddPreloader", o.add_preloader_);
    v.GetFileName("PreloaderImageFile", o.preloader_image_file_);
    v.Get("PreloaderText", o.preloader_text_);
    v.Get("ProgressBarStartColor", o.progress_bar_start_color_);
    v.Get("ProgressBarEndColor", o.progress_bar_end_color_);
    v.Get("AddSoundtrack", o.add_soundtrack_);
    v.GetFileName("AudioFile", o.audio_file_);
    v.Get("SoundTrackLoop", o.sound_track_loop_);
    v.Get("SoundTrackLoopCount", o.sound_track_loop_count_);
    v.Get("SoundTrackFadeOut", o.sound_track_fade_out_);
    v.Get("EMF2SWF_HighestQuality", o.emf2swf_highest_quality_);
  };
  THive snapshot = store.Snapshot();
  if (snapshot.KeyExists(key)) {
    read(snapshot);
  } else {
    // The key is created when missing; values another process stores
    // meanwhile are read in the same locked step.
    store.Update([&](THive& hive) {
      hive.CreateKey(key);
      read(hive);
    });
  }
  *this = std::move(o);
}

void TEMF2SWFOptions::SaveToRegistry(registry::TRegistry& store) {
  const std::string key = UsedRegistryKey();
  store.Update([&](THive& hive) {
    TKeyValues v(hive, key);
    v.Put("SlideWidth", slide_width_);
    v.Put("SlideHeight", slide_height_);
    v.Put("LeftMargin", left_margin_);
    v.Put("RightMargin", right_margin_);
    v.Put("TopMargin", top_margin_);
    v.Put("BottomMargin", bottom_margin_);
    v.Put("JPEGQuality", uint32_t{jpeg_quality_});
    v.Put("AddButtons", add_buttons_);
    v.PutFileName("SWFButtonFile", swf_button_file_);
    v.Put("SWFButtonIndex", swf_button_index_);
    v.Put("ButtonsAlign", uint32_t{buttons_align_});
    v.Put("SlideShowMode", SlideShowModeValue(slide_show_mode_));
    v.Put("AutomaticFixedTime", automatic_fixed_time_);
    v.Put("FullScreen", full_screen_);
    v.Put("UseVectorImages", use_vector_images_);
    v.Put("AllowScaling", allow_scaling_);
    v.Put("FitToScreen", fit_to_screen_);
    v.Put("ContextualMenu", contextual_menu_);
    v.Put("KeyboardNavigation", keyboard_navigation_);
    v.Put("BackgroundColor", background_color_);
    v.Put("SetBackgrColor", set_backgr_color_);
    v.Put("AddPreloader", add_preloader_);
    v.PutFileName("PreloaderImageFile", preloader_image_file_);
    v.Put("PreloaderText", preloader_text_);
    v.Put("ProgressBarStartColor", progress_bar_start_color_);
    v.Put("ProgressBarEndColor", progress_bar_end_color_);
    v.Put("AddSoundtrack", add_soundtrack_);
    v.PutFileName("AudioFile", audio_file_);
    v.Put("SoundTrackLoop", sound_track_loop_);
    v.Put("SoundTrackLoopCount", sound_track_loop_count_);
    v.Put("SoundTrackFadeOut", sound_track_fade_out_);
    v.Put("EMF2SWF_HighestQuality", emf2swf_highest_quality_);
  });
}

}  // namespace sw
