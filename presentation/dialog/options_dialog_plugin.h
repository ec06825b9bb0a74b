// The options dialog plugin's C interface. The dialog and Qt live in their
// own shared library (slidewright-options-dialog.so beside libSlidewright.so),
// which the library loads on the first ShowOptionsDialog: clients that never
// show the dialog never load Qt, and a build without Qt has no plugin.
// This header holds no Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace sw {
class TEMF2SWFOptions;
}

extern "C" {

struct SwOptionsDialogRequest {
  uint32_t size;                 // sizeof(SwOptionsDialogRequest): both sides agree
  sw::TEMF2SWFOptions* options;  // filled into the dialog; written back after OK
  uint32_t parent_window;        // an X11 window id, or 0
  const char* builtin_template;  // put into an empty SWFButtonFile after OK
  char error[1024];              // the failure's description (result -1)
};

// Shows the dialog modally: 1 after OK, 0 after Cancel (or the window's
// close button), -1 on failure with `error` filled. Runs on the calling
// thread, creating the process's QApplication when it has none.
int sw_options_dialog_show_v1(SwOptionsDialogRequest* request);
}

namespace sw::dialog {

inline constexpr const char* kOptionsDialogPluginName = "slidewright-options-dialog.so";
inline constexpr const char* kOptionsDialogEntry = "sw_options_dialog_show_v1";

// Empty when the process can reach a display (DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM set); else why the dialog cannot be shown.
inline std::string NoDisplayMessage() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return {};
  }
  return "The options dialog cannot be shown: there is no display (DISPLAY, WAYLAND_DISPLAY and "
         "QT_QPA_PLATFORM are unset)";
}

}  // namespace sw::dialog
