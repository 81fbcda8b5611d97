// The bounded poll both platform programs use for a controller that should finish something.
#pragma once

#include <functional>

// Asks `finished` at once and then every 1000 ms until it answers true; false once 120 s have
// passed without. Exceptions of `finished` reach the caller.
bool pollUntil(const std::function<bool()>& finished);
