// Turns a generic Feature into a typed feature handle when its implementation is of the typed
// handle's class. A typed handle T names that class with `typedef detail::XImpl ImplType;` and
// has a constructor from boost::shared_ptr<ImplType>.
#pragma once

#include <type_traits>

#include "core/feature.h"
#include "system/object_handle.h"

namespace vexa::core::detail {

template <class T>
struct feature_caster {
    static_assert(std::is_base_of<Feature, T>::value, "feature_caster needs a Feature handle");

    // An empty handle or an implementation of another class gives an empty T; never throws.
    static T cast(const Feature& feature) { return system::detail::handle_cast<T>(feature); }
};

}  // namespace vexa::core::detail
