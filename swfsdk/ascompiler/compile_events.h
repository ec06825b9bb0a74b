// Compiling event-handler scripts: "on (...)" handlers onto a button's
// condition actions and "onClipEvent (...)" handlers onto a placement's
// clip-action records. The catching forms are the members
// TFlashButton::CompileActions and TFlashPlaceObject::CompileClipEvents.
#pragma once

#include <string_view>

namespace sw {

class TCompileContext;
class TFlashButton;
class TFlashPlaceObject;

// Parses `source` and compiles each button handler ("on (release)", "on
// (keyPress "<Enter>")", ...) into a new condition action of `button` for
// its transitions (with the key code for key presses), a constant pool
// first. Statements outside handlers, and clip handlers, fail. Raises
// EActionCompileError (or the scanner's error); handlers compiled before
// the failure stay.
void CompileButton(TCompileContext& context, std::string_view source, TFlashButton& button);

// The same for a placement: each "onClipEvent (...)" or key-press handler
// becomes a new clip-action record of `placement` with its events (and key
// code). Button handlers fail.
void CompilePlaceObject(TCompileContext& context, std::string_view source,
                        TFlashPlaceObject& placement);

}  // namespace sw
