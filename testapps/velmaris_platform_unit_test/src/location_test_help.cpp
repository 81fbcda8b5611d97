/*
 * Builds the fixed shapes shared by the location cases. The arena is a square of four walls. The
 * loop is a square of four poses, all with heading 0. The quarters halve a known area's width and
 * height, taking either its origin corner or the quarter next to it along x.
 */
#include "location_test_help.h"

using vexa::core::Line;
using vexa::core::Location;
using vexa::core::Point;
using vexa::features::location_provider::RectangleF;

// An empty vector gives true.
bool allZero(const std::vector<unsigned char>& bytes) {
    for (unsigned char byte : bytes) {
        if (byte != 0) {
            return false;
        }
    }
    return true;
}

// Each wall ends where the next one starts, going clockwise from the top edge at y = 2 and closing
// back at (-2, 2).
std::vector<Line> arenaWalls() {
    return {
        Line(Point(-2, 2), Point(2, 2)),
        Line(Point(2, 2), Point(2, -2)),
        Line(Point(2, -2), Point(-2, -2)),
        Line(Point(-2, -2), Point(-2, 2)),
    };
}

// The corners run from top-left to bottom-left, bottom-right and top-right, i.e. counter-clockwise
// and opposite to the walls.
std::vector<Location> arenaLoop() {
    return {
        Location(-1.5, 1.5, 0),
        Location(-1.5, -1.5, 0),
        Location(1.5, -1.5, 0),
        Location(1.5, 1.5, 0),
    };
}

// Example: an area at (-5, -5) of 10 x 8 gives (-5, -5, 5, 4); neighbourQuarter gives (0, -5, 5,
// 4).
RectangleF originQuarter(const RectangleF& knownArea) {
    return RectangleF(knownArea.x(), knownArea.y(), knownArea.width() / 2, knownArea.height() / 2);
}

RectangleF neighbourQuarter(const RectangleF& knownArea) {
    return RectangleF(knownArea.x() + knownArea.width() / 2, knownArea.y(), knownArea.width() / 2,
                      knownArea.height() / 2);
}
