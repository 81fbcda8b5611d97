#include "poll_test_help.h"

#include <chrono>
#include <thread>

namespace {

constexpr std::chrono::milliseconds kPollInterval(1000);
constexpr std::chrono::seconds kPollLimit(120);

}  // namespace

bool pollUntil(const std::function<bool()>& finished) {
    const auto deadline = std::chrono::steady_clock::now() + kPollLimit;
    while (!finished()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}
