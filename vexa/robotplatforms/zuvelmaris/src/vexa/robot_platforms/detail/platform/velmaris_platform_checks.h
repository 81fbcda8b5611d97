// What both platform handles answer or check themselves before an operation reaches a feature, so
// that the line-protocol and the REST platform refuse and accept alike:
//
//     if (!network_options_complete(mode, options)) {
//         return false;
//     }
//     return connected_platform(impl)->getSystemResource().configurateNetwork(mode, options);
#pragma once

#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "features/system_resource/system_resource_codes.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::core {
class Line;
}

namespace vexa::features {
class MotionPlanner;
}

namespace vexa::robot_platforms::detail {

// The kit's version, the same for either platform and answered without a controller.
extern const char* const kVelmarisSdkVersion;

// The implementation of a platform handle; ConnectionFailException "not connected" for a handle
// that connect() did not return, instead of a call through an empty pointer.
template <class Impl>
const boost::shared_ptr<Impl>& connected_platform(const boost::shared_ptr<Impl>& impl) {
    if (!impl) {
        throw ConnectionFailException("not connected");
    }
    return impl;
}

// An empty wall list is accepted as it stands, without a request.
bool walls_to_add(const std::vector<core::Line>& walls);

// Network mode 1 (joining a wireless network) needs a non-empty "ssid" option; a request without
// one is answered false and not sent. Every other mode goes out whatever the options hold.
bool network_options_complete(features::system_resource::NetworkMode mode,
                              const std::map<std::string, std::string>& options);

// The planner that goes home; UnauthorizedRequestException "Unauthorized request" when the
// platform has none.
const features::MotionPlanner& planner_to_go_home(const features::MotionPlanner& planner);

}  // namespace vexa::robot_platforms::detail
