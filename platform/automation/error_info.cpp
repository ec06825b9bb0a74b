#include "platform/automation/error_info.h"

namespace sw::automation {

namespace {
thread_local std::optional<TErrorInfo> t_error_info;
}

void SetErrorInfo(TErrorInfo info) { t_error_info = std::move(info); }

std::optional<TErrorInfo> GetErrorInfo() {
  std::optional<TErrorInfo> out;
  out.swap(t_error_info);
  return out;
}

void ClearErrorInfo() { t_error_info.reset(); }

}  // namespace sw::automation
