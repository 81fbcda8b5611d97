/*
 * Defines the grid layer's type text and the geometry setters, each of which writes its metadata
 * texts before the cached value so that what travels in the file matches what the getters return.
 * clear resets the geometry and cells, then lets the base empty the metadata.
 */
#include "vexa/robot_platforms/objects/grid_map_layer.h"

#include <charconv>

namespace vexa::robot_platforms::objects {

namespace {

// printf's "%.*g" with a "." whatever the locale; NaN and infinity as "nan" and "inf", signed.
std::string gridNumberText(double value, int precision) {
    // The longest double in general form at 17 digits is about 25 characters, so 64 always
    // suffices; to_chars writes no terminator, hence the end pointer bounds the string.
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
    return std::string(text, result.ptr);
}

}  // namespace

const std::string GridMapLayer::Type = "vnd.kestova.map-layer/vnd.grid-map+binary";

GridMapLayer::GridMapLayer()
    : dimension_(Eigen::Vector2i::Zero()), resolution_(Eigen::Vector2f::Zero()) {}

void GridMapLayer::setOrigin(const core::Location& origin) {
    // 17 significant digits let any double read back to the same value.
    metadata().set("origin_x", gridNumberText(origin.x(), 17));
    metadata().set("origin_y", gridNumberText(origin.y(), 17));
    origin_ = origin;
}

void GridMapLayer::setDimension(const Eigen::Vector2i& dimension) {
    metadata().set("dimension_width", std::to_string(dimension.x()));
    metadata().set("dimension_height", std::to_string(dimension.y()));
    dimension_ = dimension;
}

void GridMapLayer::setResolution(const Eigen::Vector2f& resolution) {
    // 9 significant digits are enough for a float, which is what resolution holds, to read back to
    // the same value.
    metadata().set("resolution_x", gridNumberText(resolution.x(), 9));
    metadata().set("resolution_y", gridNumberText(resolution.y(), 9));
    resolution_ = resolution;
}

void GridMapLayer::clear() {
    origin_ = core::Location();
    dimension_.setZero();
    resolution_.setZero();
    mapData_.clear();
    MapLayer::clear();
}

}  // namespace vexa::robot_platforms::objects
