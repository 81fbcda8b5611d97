// What the controller answers when it starts a motion, and what it reports as the running action.
// The action factory turns it into an action handle; an id of 0 means no action.
#pragma once

#include <cstdint>
#include <string>

namespace vexa::robot_platforms::detail::objects {

struct MoveActionInfo {
    // Travels as a 32-bit number: only the low 32 bits reach the controller.
    std::uint64_t timestamp = 0;
    std::uint32_t id = 0;
    std::string actionName;
    std::int32_t actionType = 0;
};

}  // namespace vexa::robot_platforms::detail::objects
