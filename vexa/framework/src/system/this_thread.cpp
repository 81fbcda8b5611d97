/*
 * Forwards thread naming to the platform helper, with this module's logger for its warnings.
 */
#include "system/this_thread.h"

#include "system/detail/thread_name.h"
#include "system/util/log_scope.h"

static vexa::system::util::LogScope s_logger("vexa.system.this_thread");

namespace vexa::system::this_thread {

void setCurrentThreadName(const std::string& name) {
    detail::name_current_thread(name, s_logger);
}

}  // namespace vexa::system::this_thread
