// velmaris_platform_tester: exercises a controller end to end and ends with one verdict.
//     velmaris_platform_tester [HOST]
// Connects once to prove the controller answers, runs every registered suite (each connects on
// its own), then logs "TEST PASS!" (exit 0) or "TEST FAIL!" (exit 1).
#include <exception>

#include <boost/make_shared.hpp>

#include "system/exception_base.h"
#include "system/util/console_log_appender.h"
#include "system/util/log_manager.h"
#include "test_utils.h"
#include "velmaris_base_test.h"
#include "vexa/robot_platforms/velmaris_core_platform.h"

vexa::robot_platforms::VelmarisCorePlatform platform;

int main(int argc, char** argv) {
    vexa::system::util::LogManager::defaultManager()->addAppender(
        boost::make_shared<vexa::system::util::ConsoleLogAppender>(vexa::system::util::info));
    if (argc == 2) {
        platformHost = argv[1];
    }
    logger.info_out("Connecting to %s:%d...", platformHost.c_str(), VelmarisPlatformPort);
    try {
        platform = vexa::robot_platforms::VelmarisCorePlatform::connect(
            platformHost, VelmarisPlatformPort, 10000);
        platform.getOdometry();
        if (GetInstance()->runTest()) {
            logger.info_out("TEST PASS!");
            return 0;
        }
        logger.error_out("TEST FAIL!");
        return 1;
    } catch (const vexa::system::detail::ExceptionBase& error) {
        logger.warn_out("Exception occurred: %s", error.toString().c_str());
    } catch (const std::exception& error) {
        // Not one of the platform's exceptions (a failed allocation, say): still a verdict.
        logger.warn_out("Exception occurred: %s", error.what());
        logger.error_out("TEST FAIL!");
    }
    return 1;
}
