// Dotted type names ("vexa.system.util.SteadyTimeProvider"): the demangled name of a type with
// "::" turned into dots. They name services and the interface types services provide.
#pragma once

#include <string>
#include <typeindex>

namespace vexa::context {

std::string to_string(const std::type_index& type);

}  // namespace vexa::context
