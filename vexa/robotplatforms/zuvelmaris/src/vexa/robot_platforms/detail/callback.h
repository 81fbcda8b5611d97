// The completion types of the asynchronous client's operations, shared with the await bridge:
// Callback<T>::type receives the error code and the decoded value, Callback<Void>::type the code
// alone.
#pragma once

#include "system/util/completion.h"

namespace vexa::robot_platforms::detail {

using system::util::Callback;
using system::util::Void;

}  // namespace vexa::robot_platforms::detail
