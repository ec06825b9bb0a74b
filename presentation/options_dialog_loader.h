// The options dialog as the Presentation object sees it: the plugin library
// (presentation/dialog) loaded on first use, without any Qt here.
#pragma once

#include <cstdint>

#include "presentation/options/emf2swf_options.h"

namespace sw::presentation {

// Shows the dialog on `options` (ShowOptionsDialog steps 5 and 6 without
// the registry): true after OK, when the record holds the dialog's values;
// false after Cancel, the record untouched. `parent` is an X11 window id
// (0 or an unknown id: no parent). Fails with E_NOTIMPL and a "not
// available" description when the library has no dialog plugin, and with
// E_UNEXPECTED when the dialog cannot be shown (no display, ...).
bool RunOptionsDialog(TEMF2SWFOptions& options, uint32_t parent);

// Fails as RunOptionsDialog would before showing anything: no plugin, no
// display. Loads nothing.
void CheckOptionsDialogAvailable();

}  // namespace sw::presentation
