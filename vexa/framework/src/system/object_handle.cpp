/*
 * Raises the std::logic_error for a call on a handle that lacks the implementation it needs,
 * naming both classes in readable, demangled form.
 */
#include "system/object_handle.h"

#include <stdexcept>
#include <string>

#include <boost/core/demangle.hpp>

namespace vexa::system::detail {

void throw_missing_handle_impl(const std::type_info& handle, const std::type_info& impl) {
    throw std::logic_error("operation on a " + boost::core::demangle(handle.name()) +
                           " handle without a " + boost::core::demangle(impl.name()));
}

}  // namespace vexa::system::detail
