// A user-defined message to the robot's controller board and its answer: opaque payload bytes
// the kit only carries.
#pragma once

#include <cstdint>
#include <vector>

namespace vexa::robot_platforms::objects {

struct RequestUserDefinedObject {
    std::vector<std::uint8_t> payload;
};

struct ResponseUserDefinedObject {
    std::vector<std::uint8_t> payload;
    // The controller's own status of the exchange.
    std::int32_t result = 0;
};

}  // namespace vexa::robot_platforms::objects
