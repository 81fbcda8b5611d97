// The version of the robot's platform software package.
#pragma once

#include <cstdint>
#include <string>

namespace vexa::robot_platforms::detail::objects {

struct VelmarisTvqVersionInfo {
    // Travels as a 32-bit number, as in MoveActionInfo.
    std::uint64_t timestamp = 0;
    std::string tvqVersion;
};

}  // namespace vexa::robot_platforms::detail::objects
