/*
 * Finds a route between two poses that avoids wall segments. When the straight segment crosses no
 * wall, the route is just from and to. Otherwise a breadth-first search runs over a square grid
 * that covers both ends and every wall, plus a margin, and the route is from, the cell centres,
 * then to. segments_meet serves both the direct check and each step of the grid. An empty result
 * means no route was found.
 */
#include "sim/detail/path_search.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>

namespace vexa::test::sim::detail {

namespace {

// Cells are at least 0.1 wide, the box gets 1.0 of margin on each side, and the grid has at most
// 400 cells a side, so it never exceeds 160000 cells.
constexpr double kCellSize = 0.1;
constexpr double kMargin = 1.0;
constexpr int kMaxCellsPerSide = 400;

SimPose point_at(double x, double y) {
    SimPose point;
    point.x = x;
    point.y = y;
    return point;
}

// Which side of the line through a and b the point p lies on: the sign of the cross product.
double side(const SimPose& a, const SimPose& b, const SimPose& p) {
    // Positive on one side, negative on the other, and zero when p lies on the line.
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Touching a wall counts as crossing it, because segments_meet treats a zero side value as
// meeting.
bool crosses_a_wall(const SimPose& a, const SimPose& b, const std::vector<SimLine>& walls) {
    for (const SimLine& wall : walls) {
        if (segments_meet(a, b, point_at(wall.startX, wall.startY),
                          point_at(wall.endX, wall.endY))) {
            return true;
        }
    }
    return false;
}

// Cells are numbered row by row, so an index is row * width + column.
struct Grid {
    double minX = 0.0;
    double minY = 0.0;
    double cell = kCellSize;
    int width = 0;
    int height = 0;

    SimPose centre(int index) const {
        return point_at(minX + (index % width + 0.5) * cell, minY + (index / width + 0.5) * cell);
    }
    int indexOf(const SimPose& p) const {
        // A point outside the grid is clamped to the nearest edge cell instead of being rejected.
        const int column = std::clamp(static_cast<int>((p.x - minX) / cell), 0, width - 1);
        const int row = std::clamp(static_cast<int>((p.y - minY) / cell), 0, height - 1);
        return row * width + column;
    }
};

Grid grid_around(const SimPose& from, const SimPose& to, const std::vector<SimLine>& walls) {
    double minX = std::min(from.x, to.x);
    double maxX = std::max(from.x, to.x);
    double minY = std::min(from.y, to.y);
    double maxY = std::max(from.y, to.y);
    for (const SimLine& wall : walls) {
        minX = std::min({minX, double(wall.startX), double(wall.endX)});
        maxX = std::max({maxX, double(wall.startX), double(wall.endX)});
        minY = std::min({minY, double(wall.startY), double(wall.endY)});
        maxY = std::max({maxY, double(wall.startY), double(wall.endY)});
    }
    Grid grid;
    grid.minX = minX - kMargin;
    grid.minY = minY - kMargin;
    const double spanX = maxX - minX + 2 * kMargin;
    const double spanY = maxY - minY + 2 * kMargin;
    // A 10 m span gives 10 / 400 = 0.025, so the cell stays 0.1 and the grid is 100 cells wide. A
    // 100 m span gives cells of 0.25 and 400 columns.
    grid.cell = std::max(kCellSize, std::max(spanX, spanY) / kMaxCellsPerSide);
    // The cap keeps ceil from going above 400 when floating-point rounding pushes the quotient
    // just past a whole number.
    grid.width = std::min(kMaxCellsPerSide, static_cast<int>(std::ceil(spanX / grid.cell)));
    grid.height = std::min(kMaxCellsPerSide, static_cast<int>(std::ceil(spanY / grid.cell)));
    return grid;
}

}  // namespace

// First rejects segments whose bounding boxes are apart. Then the segments meet unless one
// segment's two ends lie strictly on the same side of the other segment's line, so touching ends
// and collinear overlaps count as meeting.
bool segments_meet(const SimPose& a, const SimPose& b, const SimPose& c, const SimPose& d) {
    if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x) ||
        std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y)) {
        return false;
    }
    const double c1 = side(a, b, c);
    const double c2 = side(a, b, d);
    const double c3 = side(c, d, a);
    const double c4 = side(c, d, b);
    return !((c1 > 0 && c2 > 0) || (c1 < 0 && c2 < 0) || (c3 > 0 && c4 > 0) || (c3 < 0 && c4 < 0));
}

std::vector<SimPose> search_path(const SimPose& from, const SimPose& to,
                                 const std::vector<SimLine>& walls) {
    if (!crosses_a_wall(from, to, walls)) {
        return {from, to};
    }
    // Breadth-first over the cells, stepping to the eight neighbours where the step between the
    // cell centres crosses no wall.
    const Grid grid = grid_around(from, to, walls);
    const int start = grid.indexOf(from);
    const int goal = grid.indexOf(to);
    // The legs from `from` to its cell's centre and from the goal cell's centre to `to` must also
    // be clear; otherwise there is no route.
    if (crosses_a_wall(from, grid.centre(start), walls) ||
        crosses_a_wall(grid.centre(goal), to, walls)) {
        return {};
    }
    std::vector<int> cameFrom(static_cast<std::size_t>(grid.width) * grid.height, -1);
    // A parent of -1 marks a cell as unvisited. The start is its own parent, so it counts as
    // visited.
    cameFrom[start] = start;
    std::deque<int> open = {start};
    // Stops once the goal has a parent. Diagonal and straight steps count the same, so the route
    // has the fewest cells, not the shortest length.
    while (!open.empty() && cameFrom[goal] < 0) {
        const int at = open.front();
        open.pop_front();
        const int column = at % grid.width;
        const int row = at / grid.width;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nextColumn = column + dx;
                const int nextRow = row + dy;
                if ((dx == 0 && dy == 0) || nextColumn < 0 || nextRow < 0 ||
                    nextColumn >= grid.width || nextRow >= grid.height) {
                    continue;
                }
                const int next = nextRow * grid.width + nextColumn;
                if (cameFrom[next] >= 0 ||
                    crosses_a_wall(grid.centre(at), grid.centre(next), walls)) {
                    continue;
                }
                cameFrom[next] = at;
                open.push_back(next);
            }
        }
    }
    if (cameFrom[goal] < 0) {
        return {};
    }
    std::vector<SimPose> path = {to};
    // Follows the parents back from the goal. When from and to fall in the same cell, this loop
    // does not run.
    for (int at = goal; at != start; at = cameFrom[at]) {
        path.push_back(grid.centre(at));
    }
    path.push_back(grid.centre(start));
    path.push_back(from);
    // The route was gathered from to back to from, so reversing it gives from, the start centre,
    // the cell centres in order, the goal centre, then to.
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace vexa::test::sim::detail
