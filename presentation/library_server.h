// The library's server frame: its three class factories, in the order
// Presentation, PresentationOptions, PPTToPresentationAddon.
#pragma once

#include "platform/automation/server.h"

namespace sw::presentation {

// Adds the three factories to `server` (made on the Slidewright type
// library).
void AddSlidewrightFactories(automation::TComServer& server);

// The library's own server, made when the library is loaded.
automation::TComServer& SlidewrightServer();

}  // namespace sw::presentation
