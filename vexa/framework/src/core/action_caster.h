// Turns a generic Action into a typed action handle when its implementation is of the typed
// handle's class. A typed handle T names that class with `typedef detail::XImpl ImplType;` and
// has a constructor from boost::shared_ptr<ImplType>. Never throws; a mismatch gives an empty T.
#pragma once

#include "core/action.h"
#include "system/object_handle.h"

namespace vexa::core::detail {

template <class T>
using action_caster = system::detail::handle_caster<Action, T>;

}  // namespace vexa::core::detail
