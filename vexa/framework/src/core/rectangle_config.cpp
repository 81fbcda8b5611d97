/*
 * Reads and writes the axis-aligned float rectangle as configuration; it parses in double and
 * narrows to float only after all four numbers have been read.
 */
#include "core/rectangle_config.h"

#include <json/value.h>

namespace vexa::system::config {

namespace {

using FloatRectangle = vexa::core::detail::_Rectangle<Eigen::Vector2f>;

}  // namespace

bool ConfigParser<FloatRectangle>::parse(const Json::Value& node, FloatRectangle& out) {
    // If the parent check fails, the function returns false before anything is read.
    if (!detail::check_config_parent(node, "x")) {
        return false;
    }
    // Checked up front because absent members otherwise read as 0; this makes the size mandatory
    // while x and y may be left out.
    if (detail::find_config_child(node, "width") == nullptr ||
        detail::find_config_child(node, "height") == nullptr) {
        return false;
    }
    // Reading into locals rather than out's fields means a failing read leaves the rectangle
    // unchanged.
    double x = 0, y = 0, width = 0, height = 0;
    if (!detail::read_config_number(node, "x", x) || !detail::read_config_number(node, "y", y) ||
        !detail::read_config_number(node, "width", width) ||
        !detail::read_config_number(node, "height", height)) {
        return false;
    }
    out = FloatRectangle(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                         static_cast<float>(height));
    return true;
}

// Floats widen to double exactly; the flag argument is ignored.
Json::Value ConfigParser<FloatRectangle>::generate(const FloatRectangle& value, bool) {
    Json::Value result;
    result["x"] = static_cast<double>(value.x());
    result["y"] = static_cast<double>(value.y());
    result["width"] = static_cast<double>(value.width());
    result["height"] = static_cast<double>(value.height());
    return result;
}

}  // namespace vexa::system::config
