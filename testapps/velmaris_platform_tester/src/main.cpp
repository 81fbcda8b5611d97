// velmaris_platform_tester: exercises a controller end to end and ends with one verdict.
//     velmaris_platform_tester [HOST]
// Connects once to prove the controller answers, runs every registered suite (each connects on
// its own), then logs "TEST PASS!" (exit 0) or "TEST FAIL!" (exit 1), the latter after the reason
// when the run could not start. A command line it does not understand ends it with its usage and
// exit 2 before it connects anywhere. SIGINT and SIGTERM cancel the robot's action and end the run
// with the reason, "TEST FAIL!" and exit 128 + the signal's number.
#include <cstdio>
#include <exception>
#include <string>

#include <boost/make_shared.hpp>

#include "command_line_test_help.h"
#include "stop_signal_test_help.h"
#include "system/exception_base.h"
#include "system/util/console_log_appender.h"
#include "system/util/log_manager.h"
#include "test_utils.h"
#include "velmaris_base_test.h"
#include "vexa/robot_platforms/velmaris_core_platform.h"

vexa::robot_platforms::VelmarisCorePlatform platform;

namespace {

void printUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: velmaris_platform_tester [HOST]\n"
                 "  Exercises the controller at HOST (an address or host name; default %s),\n"
                 "  port %d, and ends with \"TEST PASS!\" (exit 0) or \"TEST FAIL!\" (exit 1).\n"
                 "  Ctrl-C cancels the robot's action and ends the run with \"TEST FAIL!\".\n"
                 "  -h, --help: this text. A command line it does not understand: exit 2.\n",
                 kDefaultPlatformHost, VelmarisPlatformPort);
}

// The host the command line names, or the default when it names none; false, with the usage on
// standard error, when it says anything else.
bool takeHost(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "velmaris_platform_tester: one controller host at most, not %d\n",
                     argc - 1);
    } else if (argc == 2 && !isControllerHost(argv[1])) {
        std::fprintf(stderr, "velmaris_platform_tester: not a controller host: \"%s\"\n", argv[1]);
    } else {
        if (argc == 2) {
            platformHost = argv[1];
        }
        return true;
    }
    printUsage(stderr);
    return false;
}

void failRun() {
    settleVerdict();
    logger.error_out("TEST FAIL!");
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (isHelpFlag(argv[i])) {
            printUsage(stdout);
            return 0;
        }
    }
    if (!takeHost(argc, argv)) {
        return 2;
    }
    vexa::system::util::LogManager::defaultManager()->addAppender(
        boost::make_shared<vexa::system::util::ConsoleLogAppender>(vexa::system::util::info));
    watchStopSignals(platformHost, VelmarisPlatformPort, [](const std::string& reason) {
        logger.error_out("Run stopped: %s", reason.c_str());
        logger.error_out("TEST FAIL!");
        vexa::system::util::LogManager::defaultManager()->stopAppending();
    });
    logger.info_out("Connecting to %s:%d...", platformHost.c_str(), VelmarisPlatformPort);
    try {
        platform = connectWatched(platformHost, VelmarisPlatformPort, 10000);
        platform.getOdometry();
        if (GetInstance()->runTest()) {
            settleVerdict();
            logger.info_out("TEST PASS!");
            return 0;
        }
    } catch (const vexa::system::detail::ExceptionBase& error) {
        settleVerdict();
        logger.warn_out("Exception occurred: %s", error.toString().c_str());
    } catch (const std::exception& error) {
        // Not one of the platform's exceptions (a failed allocation, say): still a verdict.
        settleVerdict();
        logger.warn_out("Exception occurred: %s", error.what());
    }
    failRun();
    return 1;
}
