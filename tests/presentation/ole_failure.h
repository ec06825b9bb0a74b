// The automation error a late-bound call raised; a call that succeeds is a
// test failure (and gives an error with code S_OK).
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "platform/automation/error_info.h"

namespace sw::automation {

inline EOleError OleFailure(const std::function<void()>& call) {
  try {
    call();
  } catch (const EOleError& e) {
    return e;
  }
  ADD_FAILURE() << "the call did not fail";
  return EOleError(S_OK, "");
}

}  // namespace sw::automation
