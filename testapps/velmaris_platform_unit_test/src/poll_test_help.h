// The bounded polls both platform programs use for a controller that should finish something: a
// condition, or an action followed to its end as the kit's waitUntilDone does, but not for ever.
#pragma once

#include <chrono>
#include <functional>

#include "core/action.h"

// How long the programs wait for a controller before they give up.
constexpr std::chrono::seconds kPollLimit(120);

// The failure text of an action that did not end within the limit.
extern const char* const kActionNeverEnded;

// Asks `finished` at once and then every 1000 ms until it answers true; false once `limit` has
// passed without. Exceptions of `finished` reach the caller. Only the programs' own tests pass a
// limit.
bool pollUntil(const std::function<bool()>& finished, std::chrono::milliseconds limit = kPollLimit);

// Asks for the status of `action` at once and then every 1000 ms until it is final (2, 4 or 5),
// which is stored in `status`; false once `limit` has passed without. Exceptions of the status
// requests reach the caller.
bool waitForActionEnd(const vexa::core::Action& action, int& status,
                      std::chrono::milliseconds limit = kPollLimit);
