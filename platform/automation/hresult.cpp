#include "platform/automation/hresult.h"

#include <cstdio>

namespace sw::automation {

std::string HResultText(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<uint32_t>(hr));
  return text;
}

void Check(HRESULT hr, const std::string& message) {
  if (Failed(hr)) throw EOleError(hr, message);
}

}  // namespace sw::automation
