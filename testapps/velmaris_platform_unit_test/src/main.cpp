// velmaris_platform_unit_test: checks every platform operation against a live controller.
//     velmaris_platform_unit_test [--address=HOST] [GoogleTest options]
// The case files register their fixtures while the program starts; CMakeLists.txt links them in
// the order the fixtures run. --address= is taken out before GoogleTest sees the arguments; any
// other argument that is not GoogleTest's, an empty or malformed host or a second --address= ends
// the program with its usage and exit 2 before it connects anywhere. SIGINT and SIGTERM cancel the
// robot's action and end the run with a failure summary that names the reason, exit 128 + the
// signal's number.
#include <unistd.h>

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

// What the run has done so far, for the summary of a run that a signal ends. Appended after
// GoogleTest's printer, it hears of a case's end before the printer reports it (end events reach
// the listeners appended last first): once a stop has begun the case that was running stays the
// one the summary names as interrupted, and the run's own summary is never printed.
class RunRecord : public testing::EmptyTestEventListener {
public:
    void caseStarts(const testing::TestInfo& test) {
        std::lock_guard<std::mutex> lock(mutex_);
        current_ = std::string(test.test_suite_name()) + "." + test.name();
    }
    void OnTestEnd(const testing::TestInfo& test) override {
        holdIfStopping();
        std::lock_guard<std::mutex> lock(mutex_);
        if (test.result()->Failed()) {
            failed_.push_back(current_);
        } else {
            ++passed_;
        }
        current_.clear();
    }
    void OnTestIterationEnd(const testing::UnitTest&, int iteration) override {
        // The summary of the last iteration is the verdict; a repeated run stays stoppable until
        // then.
        const int repeat = GTEST_FLAG_GET(repeat);
        if (repeat >= 0 && iteration + 1 >= repeat) {
            settleVerdict();
        } else {
            holdIfStopping();
        }
    }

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

// Placed before GoogleTest's printer: once a stop has begun, no case starts and the failures that
// the closed connections cause in the interrupted case are not reported as the platform's.
class StopGate : public testing::EmptyTestEventListener {
public:
    explicit StopGate(RunRecord& record) : record_(record) {}
    void OnTestStart(const testing::TestInfo& test) override {
        holdIfStopping();
        record_.caseStarts(test);
    }
    void OnTestPartResult(const testing::TestPartResult&) override { holdIfStopping(); }

private:
    RunRecord& record_;
};

// GoogleTest's help flags and those the suite reads as such ("-h").
bool isSuiteHelpFlag(const char* argument) {
    return isHelpFlag(argument) || std::strcmp(argument, "-?") == 0 ||
           std::strcmp(argument, "/?") == 0;
}

// Keeps what is written to standard output from reaching it until release(); discard() drops it.
// Without a temporary file the output goes out as it is written.
class HeldOutput {
public:
    HeldOutput() : file_(std::tmpfile()) {
        std::fflush(stdout);
        saved_ = file_ != nullptr ? ::dup(STDOUT_FILENO) : -1;
        if (saved_ >= 0) {
            ::dup2(::fileno(file_), STDOUT_FILENO);
        }
    }
    ~HeldOutput() { discard(); }
    HeldOutput(const HeldOutput&) = delete;
    HeldOutput& operator=(const HeldOutput&) = delete;

    void release() {
        if (restore()) {
            std::rewind(file_);
            char buffer[4096];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file_)) > 0;) {
                std::fwrite(buffer, 1, n, stdout);
            }
        }
        discard();
    }
    void discard() {
        restore();
        if (file_ != nullptr) {
            std::fclose(file_);
            file_ = nullptr;
        }
    }

private:
    bool restore() {
        if (saved_ < 0) {
            return false;
        }
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        saved_ = -1;
        return true;
    }

    std::FILE* file_;
    int saved_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    int count = argc;
    const bool addressGiven = getRunIp(argc, argv);
    if (addressGiven) {
        --count;
    }
    bool help = false;
    // GoogleTest 1.12 shows its help, and runs no case, for --help only; -h and the like must not
    // run every case against the default controller.
    for (int i = 1; i < count; ++i) {
        if (isSuiteHelpFlag(argv[i])) {
            argv[i] = kGoogleTestHelpFlag;
            help = true;
        }
    }
    if (help) {
        printUsage(stdout);
        std::printf("\n");
        testing::InitGoogleTest(&count, argv);  // GoogleTest's options follow
        return 0;
    }
    {
        // GoogleTest takes out the options it knows and answers one of its family that it does
        // not know (a misspelt filter, say) with its help and a run of no case, which passes;
        // here that is a command line not understood like any other, and its help is dropped.
        HeldOutput googleTestOutput;
        testing::InitGoogleTest(&count, argv);
        if (count > 1) {
            googleTestOutput.discard();
            std::fprintf(stderr, "velmaris_platform_unit_test: unknown argument: \"%s\"\n",
                         argv[1]);
            printUsage(stderr);
            return 2;
        }
        googleTestOutput.release();
    }
    if (addressGiven && !isControllerHost(platformHost)) {
        std::fprintf(stderr, "velmaris_platform_unit_test: not a controller host: \"%s\"\n",
                     platformHost.c_str());
        printUsage(stderr);
        return 2;
    }

    // The listener list owns its listeners.
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    auto* record = new RunRecord;
    testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer());
    listeners.Append(new StopGate(*record));
    listeners.Append(printer);
    listeners.Append(record);
    watchStopSignals(platformHost, VelmarisPlatformPort,
                     [record](const std::string& reason) { record->printStopSummary(reason); });
    const int status = testing::UnitTest::GetInstance()->Run();
    settleVerdict();
    return status;
}
