#include "sim/detail/location_maps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

#include "sim/detail/wire_forms.h"

namespace vexa::test::sim::detail {

namespace {

// Maps the robot starts itself lie on one grid of this pitch through the origin.
constexpr float kMapResolution = 0.05f;
// How far around its path the robot sees while it moves.
constexpr float kSensorRange = 1.0f;
// The robot's world is a square of this half size around the origin; neither what it draws nor
// a window read reaches beyond 2000 cells a side, so no request can make it allocate more.
constexpr float kWorldHalfSize = 50.0f;
constexpr long kMaxCellsPerSide = 2000;
// Cell values: 0 not seen, free floor, and what blocks the way (virtual walls included).
constexpr std::uint8_t kFreeCell = 127;
constexpr std::uint8_t kOccupiedCell = 100;

bool holds_cells(const SimBitmap& map) {
    return map.width > 0 && map.height > 0 && !map.cells.empty() && map.resolution > 0.0f &&
           std::isfinite(map.resolution) && std::isfinite(map.realX) && std::isfinite(map.realY);
}

bool switched_on(const RobotData& robot, const std::string& name, bool byDefault) {
    const auto found = robot.flags.find(name);
    return found == robot.flags.end() ? byDefault : found->second;
}

// Column and row ranges [first, last) of a grid anchored at (x, y) that cover a rectangle.
struct CellRange {
    long firstColumn = 0;
    long lastColumn = 0;
    long firstRow = 0;
    long lastRow = 0;

    long columns() const { return lastColumn - firstColumn; }
    long rows() const { return lastRow - firstRow; }
};

// Edges that miss a cell border by less than this share of a cell lie on it: an area computed
// from a map's own extent covers exactly that map.
constexpr double kCellEdgeTolerance = 1e-3;

// Cell indices far beyond the world are clamped, so that ranges never overflow.
long cell_index(double cells) {
    return std::lround(std::clamp(cells, -1e9, 1e9));
}

long first_cell(double offset, float resolution) {
    return cell_index(std::floor(offset / resolution + kCellEdgeTolerance));
}

long end_cell(double offset, float resolution) {
    return cell_index(std::ceil(offset / resolution - kCellEdgeTolerance));
}

CellRange cells_covering(float gridX, float gridY, float resolution, const MapArea& area) {
    CellRange range;
    range.firstColumn = first_cell(static_cast<double>(area.x) - gridX, resolution);
    range.lastColumn = end_cell(static_cast<double>(area.x) + area.width - gridX, resolution);
    range.firstRow = first_cell(static_cast<double>(area.y) - gridY, resolution);
    range.lastRow = end_cell(static_cast<double>(area.y) + area.height - gridY, resolution);
    range.lastColumn = std::max(range.lastColumn, range.firstColumn);
    range.lastRow = std::max(range.lastRow, range.firstRow);
    return range;
}

bool fits(const CellRange& range) {
    return range.columns() <= kMaxCellsPerSide && range.rows() <= kMaxCellsPerSide;
}

std::uint8_t cell_of(const SimBitmap& map, long column, long row) {
    if (column < 0 || row < 0 || column >= map.width || row >= map.height) {
        return 0;
    }
    const auto index = static_cast<std::size_t>(row) * static_cast<std::size_t>(map.width) +
                       static_cast<std::size_t>(column);
    return index < map.cells.size() ? map.cells[index] : 0;  // uploads may bring fewer cells
}

// The cells of `map` inside `range`, as a bitmap of their own; cells outside the map are 0.
SimBitmap cut(const SimBitmap& map, const CellRange& range) {
    SimBitmap window;
    window.resolution = map.resolution;
    window.realX = map.realX + static_cast<float>(range.firstColumn) * map.resolution;
    window.realY = map.realY + static_cast<float>(range.firstRow) * map.resolution;
    window.width = static_cast<std::int32_t>(range.columns());
    window.height = static_cast<std::int32_t>(range.rows());
    window.timestamp = map.timestamp;
    window.cells.reserve(static_cast<std::size_t>(range.columns() * range.rows()));
    for (long row = range.firstRow; row < range.lastRow; ++row) {
        for (long column = range.firstColumn; column < range.lastColumn; ++column) {
            window.cells.push_back(cell_of(map, column, row));
        }
    }
    return window;
}

// Grows `map` until it covers `area`, keeping its grid; a map without cells starts on the
// robot's own grid. False, leaving the map alone, when it would grow beyond the world.
// The map itself when it holds cells; otherwise no cells on the robot's own grid.
SimBitmap grid_of(const SimBitmap& map) {
    if (holds_cells(map)) {
        return map;
    }
    SimBitmap grid;
    grid.resolution = kMapResolution;
    grid.timestamp = map.timestamp;
    return grid;
}

bool cover(SimBitmap& map, const MapArea& area) {
    const bool started = holds_cells(map);
    const SimBitmap grid = grid_of(map);
    CellRange range = cells_covering(grid.realX, grid.realY, grid.resolution, area);
    if (started) {
        range.firstColumn = std::min<long>(range.firstColumn, 0);
        range.firstRow = std::min<long>(range.firstRow, 0);
        range.lastColumn = std::max<long>(range.lastColumn, grid.width);
        range.lastRow = std::max<long>(range.lastRow, grid.height);
    }
    if (!fits(range)) {
        return false;
    }
    map = cut(grid, range);
    return true;
}

std::uint8_t* cell_at(SimBitmap& map, float x, float y) {
    const long column = cell_index(std::floor((x - map.realX) / map.resolution));
    const long row = cell_index(std::floor((y - map.realY) / map.resolution));
    if (column < 0 || row < 0 || column >= map.width || row >= map.height) {
        return nullptr;
    }
    const auto index = static_cast<std::size_t>(row) * static_cast<std::size_t>(map.width) +
                       static_cast<std::size_t>(column);
    return index < map.cells.size() ? &map.cells[index] : nullptr;
}

bool inside(const MapArea& area, float x, float y) {
    return x >= area.x && x <= area.x + area.width && y >= area.y && y <= area.y + area.height;
}

// Marks the cells of a wall that lie inside `seen` as occupied, sampling it every half cell.
void draw_wall(SimBitmap& map, const SimLine& wall, const MapArea& seen) {
    const float dx = wall.endX - wall.startX;
    const float dy = wall.endY - wall.startY;
    const float length = std::hypot(dx, dy);
    if (!std::isfinite(length)) {
        return;
    }
    const long steps =
        std::min<long>(std::lround(std::ceil(length / (map.resolution / 2))), 4 * kMaxCellsPerSide);
    for (long step = 0; step <= steps; ++step) {
        const float along = steps == 0 ? 0.0f : static_cast<float>(step) / steps;
        const float x = wall.startX + dx * along;
        const float y = wall.startY + dy * along;
        if (!inside(seen, x, y)) {
            continue;
        }
        if (std::uint8_t* cell = cell_at(map, x, y)) {
            *cell = kOccupiedCell;
        }
    }
}

MapArea extent_of(const SimBitmap& map) {
    return MapArea{map.realX, map.realY, static_cast<float>(map.width) * map.resolution,
                   static_cast<float>(map.height) * map.resolution};
}

Json::Value area_json(const MapArea& area) {
    Json::Value json(Json::objectValue);
    json["x"] = area.x;
    json["y"] = area.y;
    json["width"] = area.width;
    json["height"] = area.height;
    return json;
}

MapArea area_from_json(const Json::Value& json) {
    if (!json.isObject()) {
        throw std::invalid_argument("an area must be an object");
    }
    const MapArea area{json["x"].asFloat(), json["y"].asFloat(), json["width"].asFloat(),
                       json["height"].asFloat()};
    if (!std::isfinite(area.x) || !std::isfinite(area.y) || !std::isfinite(area.width) ||
        !std::isfinite(area.height)) {
        throw std::invalid_argument("an area must be finite");
    }
    return area;
}

Json::Value bitmap_map_json(const SimBitmap& map) {
    Json::Value json = bitmap_json(map);
    json["type"] = 0;
    return json;
}

// Draws the cells of a partial upload into the map of the same grid pitch.
bool draw_upload(SimBitmap& map, const SimBitmap& part) {
    if (!holds_cells(map) || !holds_cells(part) || part.resolution != map.resolution) {
        map = part;
        return true;
    }
    if (!cover(map, extent_of(part))) {
        return false;
    }
    const float half = map.resolution / 2;
    for (long row = 0; row < part.height; ++row) {
        for (long column = 0; column < part.width; ++column) {
            const float x = part.realX + static_cast<float>(column) * part.resolution + half;
            const float y = part.realY + static_cast<float>(row) * part.resolution + half;
            if (std::uint8_t* cell = cell_at(map, x, y)) {
                *cell = cell_of(part, column, row);
            }
        }
    }
    map.timestamp = part.timestamp;
    return true;
}

}  // namespace

Json::Value read_map(const RobotData& robot, const Json::Value& package) {
    const int kind = package["kind"].asInt();
    const auto other = robot.otherMaps.find(kind);
    if (other != robot.otherMaps.end()) {
        return other->second;
    }
    const auto found = robot.bitmaps.find(kind);
    const SimBitmap map = found == robot.bitmaps.end() ? SimBitmap() : found->second;
    if (!package.isMember("area")) {
        if (!robot.readsNoAreaAsEmptyRectangle) {
            return bitmap_map_json(map);
        }
        // A client leaves out the area of an empty rectangle, which covers no cell, not even
        // the one the rectangle's corner lies in.
        SimBitmap nothing;
        nothing.resolution = map.resolution;
        nothing.timestamp = map.timestamp;
        return bitmap_map_json(nothing);
    }
    const MapArea area = area_from_json(package["area"]);
    const SimBitmap grid = grid_of(map);  // an empty map reads as zeros
    const CellRange range = cells_covering(grid.realX, grid.realY, grid.resolution, area);
    if (!fits(range)) {
        throw std::invalid_argument("the area is larger than the robot's world");
    }
    return bitmap_map_json(cut(grid, range));
}

Json::Value read_known_area(const RobotData& robot, const Json::Value& package) {
    const int kind = package["kind"].asInt();
    const auto found = robot.bitmaps.find(kind);
    const SimBitmap map = found == robot.bitmaps.end() ? SimBitmap() : found->second;
    if (kind == kSweepMapKind && !holds_cells(map)) {
        return area_json(robot.sweepRegion);
    }
    return area_json(extent_of(map));
}

bool upload_map(RobotData& robot, const Json::Value& package) {
    const int kind = package["kind"].asInt();
    const Json::Value& map = package["map"];
    if (!map.isObject()) {
        throw std::invalid_argument("the package holds no map");
    }
    if (kind == kSweepMapKind) {
        return false;
    }
    const int type = map["type"].isNull() ? 0 : map["type"].asInt();
    if (type >= 1 && type <= 3) {
        robot.bitmaps.erase(kind);
        robot.otherMaps[kind] = map;
        return true;
    }
    const SimBitmap bitmap = bitmap_from_json(map);
    robot.otherMaps.erase(kind);
    if (package["partially"].asBool()) {
        return draw_upload(robot.bitmaps[kind], bitmap);
    }
    robot.bitmaps[kind] = bitmap;
    return true;
}

void clear_map(RobotData& robot, int kind) {
    const auto found = robot.bitmaps.find(kind);
    if (kind == kSweepMapKind && found != robot.bitmaps.end() && holds_cells(found->second)) {
        robot.sweepRegion = extent_of(found->second);
    }
    robot.otherMaps.erase(kind);
    robot.bitmaps[kind] = SimBitmap();
}

void explore(RobotData& robot, const std::vector<SimPose>& visited) {
    if (visited.empty() || !switched_on(robot, "update:0", false) ||
        robot.otherMaps.count(kExplorerMapKind) != 0) {
        return;
    }
    double minX = visited.front().x;
    double maxX = minX;
    double minY = visited.front().y;
    double maxY = minY;
    for (const SimPose& at : visited) {
        minX = std::min(minX, at.x);
        maxX = std::max(maxX, at.x);
        minY = std::min(minY, at.y);
        maxY = std::max(maxY, at.y);
    }
    const double low = -kWorldHalfSize;
    const double high = kWorldHalfSize;
    minX = std::clamp(minX - kSensorRange, low, high);
    maxX = std::clamp(maxX + kSensorRange, low, high);
    minY = std::clamp(minY - kSensorRange, low, high);
    maxY = std::clamp(maxY + kSensorRange, low, high);
    if (!(minX < maxX && minY < maxY)) {  // also false for positions that are not numbers
        return;
    }
    const MapArea seen{static_cast<float>(minX), static_cast<float>(minY),
                       static_cast<float>(maxX - minX), static_cast<float>(maxY - minY)};
    SimBitmap& map = robot.bitmaps[kExplorerMapKind];
    if (!cover(map, seen)) {
        return;
    }
    const CellRange range = cells_covering(map.realX, map.realY, map.resolution, seen);
    for (long row = std::max<long>(range.firstRow, 0);
         row < std::min<long>(range.lastRow, map.height); ++row) {
        for (long column = std::max<long>(range.firstColumn, 0);
             column < std::min<long>(range.lastColumn, map.width); ++column) {
            std::uint8_t& cell = map.cells[static_cast<std::size_t>(row * map.width + column)];
            cell = cell == 0 ? kFreeCell : cell;
        }
    }
    for (const SimLine& wall : robot.lines[0]) {
        draw_wall(map, wall, seen);
    }
    map.timestamp = robot.timestamp();
}

void start_manual_relocalization(RobotData& robot) {
    robot.manualRelocalization = kActionRunning;
}

void abort_manual_relocalization(RobotData& robot) {
    if (robot.manualRelocalization == kActionRunning) {
        robot.manualRelocalization = kActionStopped;
    }
}

Json::Value manual_relocalization_status(RobotData& robot) {
    Json::Value status(Json::objectValue);  // no "codestr": a status object would be a failure
    status["code"] = robot.manualRelocalization;
    if (robot.manualRelocalization == kActionRunning) {
        robot.manualRelocalization = kActionFinished;
    }
    return status;
}

int localization_quality(const RobotData& robot) {
    return switched_on(robot, "localization", true) ? 100 : 0;
}

}  // namespace vexa::test::sim::detail
