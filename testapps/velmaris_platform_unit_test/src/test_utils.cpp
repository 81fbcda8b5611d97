/*
 * Holds the suite's controller endpoint and the glue around it. getRunIp sets platformHost from
 * --address= before the cases run, connectPlatform then opens a stop-watched connection to that
 * host for each fixture, and showAddressCmd logs the option's help.
 */
#include "test_utils.h"

#include <cstring>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "stop_signal_test_help.h"
#include "system/exception_base.h"
#include "system/util/console_log_appender.h"
#include "system/util/log_manager.h"
#include "system/util/log_scope.h"

const char* const kDefaultPlatformHost = "192.168.11.1";
std::string platformHost = kDefaultPlatformHost;
// extern keeps this const visible to other files; a const at namespace scope would otherwise have
// internal linkage.
extern const int VelmarisPlatformPort = 1445;

namespace {

constexpr int kConnectTimeoutMs = 10000;

const char kAddressOption[] = "--address=";
// sizeof counts the terminating null, so this is 10, the length of the prefix alone.
constexpr std::size_t kAddressOptionLength = sizeof(kAddressOption) - 1;

}  // namespace

void connectPlatform(vexa::robot_platforms::VelmarisCorePlatform& platform) {
    try {
        platform = connectWatched(platformHost, VelmarisPlatformPort, kConnectTimeoutMs);
    } catch (const vexa::system::detail::ExceptionBase& error) {
        // Only the kit's exception type is caught here, and FAIL returns from this function alone.
        FAIL() << "cannot connect to " << platformHost << ":" << VelmarisPlatformPort << ": "
               << error.what();
    }
}

bool getRunIp(int argc, char** argv) {
    if (argc < 2) {
        return false;
    }
    int found = -1;
    // The scan starts at argv[0] and stops at the first --address=, so help flags after it are not
    // seen.
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], kAddressOption, kAddressOptionLength) == 0) {
            found = i;
            break;
        }
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            showAddressCmd();
        }
    }
    if (found < 0) {
        return false;
    }
    platformHost = argv[found] + kAddressOptionLength;
    for (int i = found; i + 1 < argc; ++i) {
        argv[i] = argv[i + 1];
    }
    return true;
}

void showAddressCmd() {
    const vexa::system::util::LogScope scope("velmaris_platform_unit_test");
    vexa::system::util::LogManager::defaultManager()->addAppender(
        boost::make_shared<vexa::system::util::ConsoleLogAppender>(vexa::system::util::info));
    scope.info_out("Address setting");
    scope.info_out("    --address    default set the address --address=%s", kDefaultPlatformHost);
}
