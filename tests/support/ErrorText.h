// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The message of the command error an action throws, for tests that look at the text.

#include <string>

#include "platform/CommandError.h"

namespace necksim::support {

// The text of the TCommandError that `action` throws, or "<no error>".
template <typename Action>
std::string ErrorText(Action action) {
  try {
    action();
  } catch (const TCommandError& error) {
    return error.Message();
  }
  return "<no error>";
}

}  // namespace necksim::support
