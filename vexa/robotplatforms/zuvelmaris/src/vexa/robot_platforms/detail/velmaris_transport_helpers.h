// What the line-protocol and REST connections share about their requests: where the ids start,
// and how a caller's callback runs on a worker that must survive it.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <utility>

#include "system/util/log_scope.h"

namespace vexa::robot_platforms::detail {

// Seeds the runtime's random generator from the steady clock and draws the first request id from
// it, its low 16 bits zero.
inline std::uint32_t first_request_id() {
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    std::srand(static_cast<unsigned int>(nanoseconds));
    return static_cast<std::uint32_t>(std::rand()) << 16;
}

// Callbacks run on a transport's worker, whose loop must go on (and whose caller's request must
// still end) whatever a caller's completion throws; what it threw is logged on `logger`.
template <class Call>
void call_guarded(const system::util::LogScope& logger, Call&& call) {
    try {
        std::forward<Call>(call)();
    } catch (const std::exception& e) {
        logger.error_out("Exception thrown by a request callback: %s", e.what());
    } catch (...) {
        logger.error_out("Unknown exception thrown by a request callback");
    }
}

}  // namespace vexa::robot_platforms::detail
