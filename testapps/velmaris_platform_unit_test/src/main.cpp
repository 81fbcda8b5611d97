// velmaris_platform_unit_test: checks every platform operation against a live controller.
//     velmaris_platform_unit_test [--address=HOST] [GoogleTest options]
// The case files register their fixtures while the program starts; CMakeLists.txt links them in
// the order the fixtures run. --address= is taken out before GoogleTest sees the arguments; any
// other argument that is not GoogleTest's, an empty or malformed host or a second --address= ends
// the program with its usage and exit 2 before it connects anywhere. SIGINT and SIGTERM cancel the
// robot's action and end the run with a failure summary that names the reason, exit 128 + the
// signal's number.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command_line_test_help.h"
#include "stop_signal_test_help.h"
#include "test_utils.h"

namespace {

char kGoogleTestHelpFlag[] = "--help";

void printUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: velmaris_platform_unit_test [--address=HOST] [GoogleTest options]\n"
                 "  Checks every platform operation against the controller at HOST (an address\n"
                 "  or host name; default %s), port %d, as GoogleTest cases.\n"
                 "  Ctrl-C cancels the robot's action and ends the run as failed.\n"
                 "  -h, --help: the address option and GoogleTest's options.\n"
                 "  A command line it does not understand: exit 2.\n",
                 kDefaultPlatformHost, VelmarisPlatformPort);
}

// What the run has done so far, for the summary of a run that a signal ends; it also holds the
// run before GoogleTest's own summary once a stop has begun (end events reach the listeners
// appended last first).
class RunRecord : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo& test) override {
        std::lock_guard<std::mutex> lock(mutex_);
        current_ = std::string(test.test_suite_name()) + "." + test.name();
    }
    void OnTestEnd(const testing::TestInfo& test) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (test.result()->Failed()) {
            failed_.push_back(current_);
        } else {
            ++passed_;
        }
        current_.clear();
    }
    void OnTestIterationEnd(const testing::UnitTest&, int) override { holdIfStopping(); }

    void printStopSummary(const std::string& reason) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> failed = failed_;
        if (!current_.empty()) {
            failed.push_back(current_ + " (" + reason + ")");
        }
        std::printf("[==========] %zu tests ran; the run was %s.\n", passed_ + failed.size(),
                    reason.c_str());
        std::printf("[  PASSED  ] %zu tests.\n", passed_);
        std::printf("[  FAILED  ] %zu tests, listed below:\n", failed.size());
        for (const std::string& name : failed) {
            std::printf("[  FAILED  ] %s\n", name.c_str());
        }
    }

private:
    std::mutex mutex_;
    std::string current_;
    std::size_t passed_ = 0;
    std::vector<std::string> failed_;
};

}  // namespace

int main(int argc, char** argv) {
    int count = argc;
    const bool addressGiven = getRunIp(argc, argv);
    if (addressGiven) {
        --count;
    }
    bool help = false;
    // GoogleTest shows its help, and runs no case, for --help only; a -h must not run every case
    // against the default controller.
    for (int i = 1; i < count; ++i) {
        if (isHelpFlag(argv[i])) {
            argv[i] = kGoogleTestHelpFlag;
            help = true;
        }
    }
    testing::InitGoogleTest(&count, argv);
    if (!help) {
        for (int i = 1; i < count; ++i) {
            // An option GoogleTest does not know makes it show its help: it connects nowhere.
            if (std::strncmp(argv[i], "--gtest_", 8) != 0 &&
                std::strncmp(argv[i], "-gtest_", 7) != 0) {
                std::fprintf(stderr, "velmaris_platform_unit_test: unknown argument: \"%s\"\n",
                             argv[i]);
                printUsage(stderr);
                return 2;
            }
        }
        if (addressGiven && !isControllerHost(platformHost)) {
            std::fprintf(stderr, "velmaris_platform_unit_test: not a controller host: \"%s\"\n",
                         platformHost.c_str());
            printUsage(stderr);
            return 2;
        }
    }

    auto* record = new RunRecord;  // the listener list owns it
    testing::UnitTest::GetInstance()->listeners().Append(record);
    watchStopSignals(platformHost, VelmarisPlatformPort,
                     [record](const std::string& reason) { record->printStopSummary(reason); });
    const int status = testing::UnitTest::GetInstance()->Run();
    holdIfStopping();
    return status;
}
