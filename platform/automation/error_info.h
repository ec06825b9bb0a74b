// The per-thread error-info slot: a failing member stores its description
// and source here; the caller takes them after the failed call.
#pragma once

#include <optional>
#include <string>

#include "platform/automation/guid.h"

namespace sw::automation {

struct TErrorInfo {
  std::u16string description;
  std::u16string source;  // ProgID of the failing object
  IID iid;                // interface that failed
};

// Replaces this thread's error info.
void SetErrorInfo(TErrorInfo info);
// Takes this thread's error info (the slot is empty afterwards).
std::optional<TErrorInfo> GetErrorInfo();
void ClearErrorInfo();

}  // namespace sw::automation
