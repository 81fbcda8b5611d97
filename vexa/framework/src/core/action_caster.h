// Turns a generic Action into a typed action handle when its implementation is of the typed
// handle's class. A typed handle T names that class with `typedef detail::XImpl ImplType;` and
// has a constructor from boost::shared_ptr<ImplType>.
#pragma once

#include <type_traits>

#include "core/action.h"
#include "system/object_handle.h"

namespace vexa::core::detail {

template <class T>
struct action_caster {
    static_assert(std::is_base_of<Action, T>::value, "action_caster needs an Action handle");

    // An empty handle or an implementation of another class gives an empty T; never throws.
    static T cast(const Action& action) { return system::detail::handle_cast<T>(action); }
};

}  // namespace vexa::core::detail
