// Helpers shared by the font-layer tests.
#pragma once

#include <string>

#include "platform/gdi/font/font_manager.h"

namespace sw::gdi::test {

// A font of the calling thread's manager.
PhysicalFont MakeFont(std::u16string_view face, int32_t height, int32_t weight = FW_NORMAL,
                      bool italic = false);

// Whether a family is installed (fontconfig lists at least one face of it).
bool FamilyInstalled(std::u16string_view family);

std::string Narrow(std::u16string_view s);

}  // namespace sw::gdi::test
