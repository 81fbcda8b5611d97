// The text that the reporting forms of the composite map writer and reader hand back for a
// caught failure.
#pragma once

#include <exception>
#include <string>

namespace vexa::robot_platforms::objects::detail {

// Call inside a catch block: the kit exception's full text form, another standard exception's
// what(), or "Unknown Exception.".
std::string compositeMapFailureText(const std::exception_ptr& failure);

}  // namespace vexa::robot_platforms::objects::detail
