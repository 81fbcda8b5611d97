#include "test_utils.h"

#include <chrono>
#include <thread>

// The controller's default address on a robot's own network; every other run names its host.
const char* const kDefaultPlatformHost = "192.168.11.1";
std::string platformHost = kDefaultPlatformHost;
extern const int VelmarisPlatformPort = 1445;
vexa::system::util::LogScope logger("velmaris_platform_tester");
std::string tab = "    ";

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
