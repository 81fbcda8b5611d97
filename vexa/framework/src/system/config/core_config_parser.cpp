/*
 * Reads and writes the JSON forms of a pose and a float rectangle through the shared config
 * helpers. read_number fetches one member, treats an absent one as 0 and refuses any non-number
 * with a report. generate writes every member back as a double. A pose parse writes straight into
 * the pose's members, so a refused member can leave earlier ones already changed.
 */
#include "system/config/core_config_parser.h"

#include <json/value.h>

namespace vexa::system::config {

namespace {

using FloatRectangle = vexa::core::detail::_Rectangle<Eigen::Vector2f>;

// A member that is there but is no number is refused with a report rather than the JSON library's
// exception: configuration parsers never throw.
bool read_number(const Json::Value& node, const char* key, double& out) {
    // An absent member is not an error: it reads as 0, so {"x": 1} gives x = 1 and y = 0.
    const Json::Value* member = detail::findConfigChild(node, key);
    if (member == nullptr) {
        out = 0;
        return true;
    }
    // Booleans are refused explicitly, so true is not read as 1.
    if (!member->isNumeric() || member->isBool()) {
        configError(*member, "Failed to parse numberic value: config node is not a number");
        // Whatever the field-failure report returns decides whether the surrounding && chain goes
        // on.
        return detail::reportConfigFieldFailed(node, key);
    }
    out = member->asDouble();
    return true;
}

}  // namespace

bool ConfigParser<vexa::core::Pose>::parse(const Json::Value& node, vexa::core::Pose& out) {
    if (!detail::checkConfigParent(node, "x")) {
        return false;
    }
    // Stops at the first refused member; members before it keep their new values and members after
    // it keep their old ones.
    return read_number(node, "x", out.x()) && read_number(node, "y", out.y()) &&
           read_number(node, "z", out.z()) && read_number(node, "yaw", out.yaw()) &&
           read_number(node, "pitch", out.pitch()) && read_number(node, "roll", out.roll());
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

bool ConfigParser<FloatRectangle>::parse(const Json::Value& node, FloatRectangle& out) {
    if (!detail::checkConfigParent(node, "x")) {
        return false;
    }
    // Unlike x and y, which default to 0, a missing size is refused before anything is read,
    // leaving out untouched.
    if (detail::findConfigChild(node, "width") == nullptr ||
        detail::findConfigChild(node, "height") == nullptr) {
        return false;
    }
    // The values go into locals first, so a refused member leaves out unchanged, unlike the pose
    // parse.
    double x = 0, y = 0, width = 0, height = 0;
    if (!read_number(node, "x", x) || !read_number(node, "y", y) ||
        !read_number(node, "width", width) || !read_number(node, "height", height)) {
        return false;
    }
    // The doubles are narrowed to float only after all four members have been accepted.
    out = FloatRectangle(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                         static_cast<float>(height));
    return true;
}

Json::Value ConfigParser<FloatRectangle>::generate(const FloatRectangle& value, bool) {
    Json::Value result;
    // Each float is widened to double for the JSON value, which holds it exactly.
    result["x"] = static_cast<double>(value.x());
    result["y"] = static_cast<double>(value.y());
    result["width"] = static_cast<double>(value.width());
    result["height"] = static_cast<double>(value.height());
    return result;
}

}  // namespace vexa::system::config
