// Names the calling thread for the operating system: the one place that does, for the named
// workers of the utilities below system/ and for system::this_thread alike.
#pragma once

#include <string>

namespace vexa::system::util {
class LogScope;
}

namespace vexa::system::detail {

// Names longer than the system's 15-byte limit are cut with a warning; a refused name is logged
// and otherwise ignored. Both warnings go through `logger`, the caller's own scope.
void name_current_thread(const std::string& name, const util::LogScope& logger);

}  // namespace vexa::system::detail
