/*
 * Implements both polls on a steady clock. waitForActionEnd hands pollUntil a check that stores
 * each status it reads, so the caller sees the last one even on a timeout.
 */
#include "poll_test_help.h"

#include <thread>

namespace {

constexpr std::chrono::milliseconds kPollInterval(1000);

}  // namespace

const char* const kActionNeverEnded = " the action did not end within 120 s";

bool pollUntil(const std::function<bool()>& finished, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!finished()) {
        // The deadline is tested only after a false answer, so a run can outlast the limit by
        // about one interval.
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

bool waitForActionEnd(const vexa::core::Action& action, int& status,
                      std::chrono::milliseconds limit) {
    return pollUntil(
        [&action, &status] {
            status = action.getStatus();
            return status == vexa::core::ActionStatusFinished ||
                   status == vexa::core::ActionStatusStopped ||
                   status == vexa::core::ActionStatusError;
        },
        limit);
}
