/*
 * Compares and orders lists of virtual walls. Two walls count as the same when their start and end
 * coordinates are exactly equal, with no tolerance. The list comparison matches each wall of one
 * list against a working copy of the other and removes what it matches, so duplicates are counted.
 * The existence check looks only at ids.
 */
#include "artifacts_test_help.h"

#include <algorithm>
#include <cstdint>

using vexa::core::Line;

namespace {

// Exact floating-point comparison of both endpoints; a wall given with its ends swapped does not
// match.
bool artifacts_same_points(const Line& a, const Line& b) {
    return a.startP().x() == b.startP().x() && a.startP().y() == b.startP().y() &&
           a.endP().x() == b.endP().x() && a.endP().y() == b.endP().y();
}

}  // namespace

// The casts put negative ids above all others: an id of -1 becomes 4294967295 and sorts before an
// id of 5.
bool sortById(const Line& first, const Line& second) {
    return static_cast<std::uint32_t>(first.id()) > static_cast<std::uint32_t>(second.id());
}

// Both vectors are taken by value, so erasing from `second` leaves the caller's list untouched.
bool wallsEqual(std::vector<Line> first, std::vector<Line> second, bool ignoreId) {
    if (first.size() != second.size()) {
        return false;
    }
    // A wall of `first` with no partner is skipped rather than failing at once. Since the sizes
    // are equal, anything left in `second` at the end shows the mismatch. Example: first {A, A}
    // against second {A, B} leaves {B}, so the result is false.
    for (const Line& wall : first) {
        const auto match = std::find_if(second.begin(), second.end(), [&](const Line& other) {
            return artifacts_same_points(wall, other) && (ignoreId || wall.id() == other.id());
        });
        if (match != second.end()) {
            second.erase(match);
        }
    }
    return second.empty();
}

// An empty `walls` gives false.
bool isVirtualWallExist(const std::vector<Line>& walls, Line wall) {
    return std::any_of(walls.begin(), walls.end(),
                       [&](const Line& other) { return other.id() == wall.id(); });
}
