/*
 * Defines the checks that both platform handles run before an operation, plus the kit's version
 * string. Each check decides from its arguments alone and never contacts a controller.
 */
#include "vexa/robot_platforms/detail/platform/velmaris_platform_checks.h"

#include "core/line.h"
#include "features/motion_planner/motion_planner.h"

namespace vexa::robot_platforms::detail {
namespace {

// Only this mode triggers the ssid check below.
constexpr features::system_resource::NetworkMode kChecksWirelessClientMode{1};

}  // namespace

const char* const kVelmarisSdkVersion = "4.6.1-rc2";

bool walls_to_add(const std::vector<core::Line>& walls) {
    return !walls.empty();
}

bool network_options_complete(features::system_resource::NetworkMode mode,
                              const std::map<std::string, std::string>& options) {
    if (mode != kChecksWirelessClientMode) {
        return true;
    }
    const auto ssid = options.find("ssid");
    // An "ssid" key with an empty value counts as missing: {"ssid": ""} answers false, just as an
    // absent key does.
    return ssid != options.end() && !ssid->second.empty();
}

const features::MotionPlanner& planner_to_go_home(const features::MotionPlanner& planner) {
    // An empty implementation throws. Otherwise the same planner comes back by reference, so the
    // caller can call on it directly.
    if (!planner.getImpl()) {
        throw UnauthorizedRequestException("Unauthorized request");
    }
    return planner;
}

}  // namespace vexa::robot_platforms::detail
