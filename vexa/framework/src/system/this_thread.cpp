#include "system/this_thread.h"

#include <pthread.h>

#include "system/util/log_scope.h"

static vexa::system::util::LogScope s_logger("vexa.system.this_thread");

namespace vexa::system::this_thread {

namespace {

constexpr size_t kMaxThreadNameLength = 15;

}  // namespace

void setCurrentThreadName(const std::string& name) {
    std::string systemName = name;
    if (systemName.size() > kMaxThreadNameLength) {
        s_logger.warn_out(
            "Setting thread name to %s, but exceed the length limit (15 bytes), trimming",
            name.c_str());
        systemName.resize(kMaxThreadNameLength);
    }
    int error = ::pthread_setname_np(::pthread_self(), systemName.c_str());
    if (error != 0) {
        s_logger.warn_out("Failed to set thread name to %s, error %08x", name.c_str(),
                          static_cast<unsigned int>(error));
    }
}

}  // namespace vexa::system::this_thread
