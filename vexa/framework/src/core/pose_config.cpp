/*
 * Reads and writes a pose as configuration: six numbers by name, read through the shared config
 * helpers and written as a flat JSON object.
 */
#include "core/pose_config.h"

#include <json/value.h>

namespace vexa::system::config {

bool ConfigParser<vexa::core::Pose>::parse(const Json::Value& node, vexa::core::Pose& out) {
    // When the parent check fails, nothing is read and the pose is left as it was.
    if (!detail::check_config_parent(node, "x")) {
        return false;
    }
    // The reads short-circuit: the first failing member stops the parse, and the members read
    // before it stay written into out.
    return detail::read_config_number(node, "x", out.x()) &&
           detail::read_config_number(node, "y", out.y()) &&
           detail::read_config_number(node, "z", out.z()) &&
           detail::read_config_number(node, "yaw", out.yaw()) &&
           detail::read_config_number(node, "pitch", out.pitch()) &&
           detail::read_config_number(node, "roll", out.roll());
}

// The second argument is ignored; all six members are always written, even when they are zero.
Json::Value ConfigParser<vexa::core::Pose>::generate(const vexa::core::Pose& value, bool) {
    Json::Value result;
    result["x"] = value.x();
    result["y"] = value.y();
    result["z"] = value.z();
    result["yaw"] = value.yaw();
    result["pitch"] = value.pitch();
    result["roll"] = value.roll();
    return result;
}

}  // namespace vexa::system::config
