/*
 * Builds the exception with its message, then has the base record the throw site through Init; the
 * helper throws one carrying its caller's file, function and line.
 */
#include "vexa/robot_platforms/objects/composite_map_exception.h"

namespace vexa::robot_platforms::objects {

CompositeMapException::CompositeMapException(const std::string& message, const char* file,
                                             const char* function, int line)
    : ExceptionBase(message) {
    Init(file, function, line);
}

void throwCompositeMapException(const char* message, const char* file, const char* function,
                                int line) {
    throw CompositeMapException(message, file, function, line);
}

}  // namespace vexa::robot_platforms::objects
