#include "core/pose_config.h"

#include <json/value.h>

namespace vexa::system::config {

bool ConfigParser<vexa::core::Pose>::parse(const Json::Value& node, vexa::core::Pose& out) {
    if (!detail::checkConfigParent(node, "x")) {
        return false;
    }
    return detail::readConfigNumber(node, "x", out.x()) &&
           detail::readConfigNumber(node, "y", out.y()) &&
           detail::readConfigNumber(node, "z", out.z()) &&
           detail::readConfigNumber(node, "yaw", out.yaw()) &&
           detail::readConfigNumber(node, "pitch", out.pitch()) &&
           detail::readConfigNumber(node, "roll", out.roll());
}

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
