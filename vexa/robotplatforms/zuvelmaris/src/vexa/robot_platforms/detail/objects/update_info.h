// The firmware update the controller offers.
#pragma once

#include <string>

namespace vexa::robot_platforms::detail::objects {

struct UpdateInfo {
    std::string currentVersion;
    std::string newVersion;
    std::string newVersionReleaseDate;
    std::string newVersionChangeLog;
};

}  // namespace vexa::robot_platforms::detail::objects
