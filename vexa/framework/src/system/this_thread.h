// Naming the calling thread for the operating system, so workers show up by name in debuggers and
// process listings.
#pragma once

#include <string>

namespace vexa::system::this_thread {

// Names longer than the system's 15-byte limit are cut with a warning; a refused name is logged
// and otherwise ignored.
void setCurrentThreadName(const std::string& name);

}  // namespace vexa::system::this_thread
