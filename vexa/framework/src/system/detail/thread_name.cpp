/*
 * Sets the calling thread's name with pthread_setname_np, trimming it first to the 15 bytes the
 * system accepts.
 */
#include "system/detail/thread_name.h"

#include <pthread.h>

#include "system/util/log_scope.h"

namespace vexa::system::detail {

namespace {

constexpr size_t kMaxThreadNameLength = 15;

}  // namespace

void name_current_thread(const std::string& name, const util::LogScope& logger) {
    std::string systemName = name;
    // A 20-character name keeps its first 15 characters, while the warning shows the full name.
    if (systemName.size() > kMaxThreadNameLength) {
        logger.warn_out(
            "Setting thread name to %s, but exceed the length limit (15 bytes), trimming",
            name.c_str());
        systemName.resize(kMaxThreadNameLength);
    }
    // The error comes back as the return value; errno is not consulted.
    int error = ::pthread_setname_np(::pthread_self(), systemName.c_str());
    if (error != 0) {
        logger.warn_out("Failed to set thread name to %s, error %08x", name.c_str(),
                        static_cast<unsigned int>(error));
    }
}

}  // namespace vexa::system::detail
