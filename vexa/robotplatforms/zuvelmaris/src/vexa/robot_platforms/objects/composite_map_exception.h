// The one failure of composite map files: the message names what went wrong; the throw site is
// recorded with it.
#pragma once

#include <string>

#include "system/exception_base.h"

namespace vexa::robot_platforms::objects {

class CompositeMapException : public system::detail::ExceptionBase {
public:
    CompositeMapException(const std::string& message, const char* file, const char* function,
                          int line);
};

// Throws a CompositeMapException that records the caller as its throw site.
[[noreturn]] void throwCompositeMapException(const char* message,
                                             const char* file = __builtin_FILE(),
                                             const char* function = __builtin_FUNCTION(),
                                             int line = __builtin_LINE());

}  // namespace vexa::robot_platforms::objects
