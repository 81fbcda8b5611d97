// Cleans the cells of a bitmap map along line segments, and only there: each line is widened
// into a capsule; cells whose centres lie in a capsule take the value a smoothing filter over the
// whole grid gives them, and cells close to the line itself can be forced to 127.
#pragma once

#include <cstdint>
#include <vector>

#include "algorithm/grid_cell_helper.h"
#include "core/line.h"
#include "features/location_provider/map.h"

namespace vexa::algorithm {

struct MapFilterParams {
    // Half size k of the square window, which is 2k + 1 cells wide.
    std::int32_t windowSize;
    // Radius (metres) of the capsules inside which filtered values are taken.
    float expandRadius;
    // Radius (metres) of the capsules whose cells become 127; only a value above 0 purges.
    float forcePurgeRadius;
    // 0 plain median, 1 erosion then dilation, any other value the thresholded median.
    std::int32_t mode;
};

class MapFilter {
public:
    // One capsule per line, in line order.
    static std::vector<GridCellHelper::OrientedCircleEndsBoundingArea>
    transformVirtualLinesToOptimalRegion(const std::vector<core::Line>& lines, float radius);

    // Filters a bitmap map in place and resets its timestamp to 0. With no lines the map stays
    // untouched and the result is true. False, leaving the map untouched, when its cell count
    // differs from width * height, or when it is not a bitmap map (the result is stored through
    // the bitmap view).
    static bool filterMapNoise(const std::vector<core::Line>& lines,
                               features::location_provider::Map& map, MapFilterParams params);
};

}  // namespace vexa::algorithm
