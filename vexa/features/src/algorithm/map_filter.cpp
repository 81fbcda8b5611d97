#include "algorithm/map_filter.h"

#include <algorithm>
#include <cstddef>

#include "algorithm/detail/window_filters.h"
#include "algorithm/image_process.h"
#include "features/location_provider/bitmap_map.h"
#include "features/location_provider/map_caster.h"

namespace vexa::algorithm {

namespace {

using Capsule = GridCellHelper::OrientedCircleEndsBoundingArea;
using Cells = std::vector<signed char>;

// Cells are the controller's signed occupancy values.
constexpr signed char kPurgedCell = 127;

}  // namespace

std::vector<Capsule> MapFilter::transformVirtualLinesToOptimalRegion(
    const std::vector<core::Line>& lines, float radius) {
    std::vector<Capsule> capsules;
    capsules.reserve(lines.size());
    for (const core::Line& line : lines) {
        capsules.emplace_back(Eigen::Vector2f(line.startP().x(), line.startP().y()),
                              Eigen::Vector2f(line.endP().x(), line.endP().y()), radius);
    }
    return capsules;
}

bool MapFilter::filterMapNoise(const std::vector<core::Line>& lines,
                               features::location_provider::Map& map, MapFilterParams params) {
    if (lines.empty()) {
        return true;
    }
    features::location_provider::BitmapMap bitmap = features::location_provider::detail::map_caster<
        features::location_provider::BitmapMap>::cast(map);
    if (!bitmap) {
        return false;
    }
    const std::vector<Capsule> expand =
        transformVirtualLinesToOptimalRegion(lines, params.expandRadius);
    std::vector<Capsule> purge;
    if (params.forcePurgeRadius > 0) {
        purge = transformVirtualLinesToOptimalRegion(lines, params.forcePurgeRadius);
    }

    const float res = bitmap.getMapResolution().x();
    const float x0 = bitmap.getMapPosition().x();
    const float y0 = bitmap.getMapPosition().y();
    const int width = bitmap.getMapDimension().x();
    const int height = bitmap.getMapDimension().y();
    const std::vector<std::uint8_t>& data = bitmap.getMapData();
    if (width < 0 || height < 0 ||
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) != data.size()) {
        return false;
    }

    const Cells input(data.begin(), data.end());
    Cells filtered = input;
    const bool windowFits = detail::filter_window_fits(params.windowSize, height, width);
    switch (params.mode) {
        case 1:
            if (windowFits) {
                detail::erode_then_dilate(filtered, width, height, params.windowSize);
            }
            break;
        case 0:
            if (windowFits) {
                detail::plain_median(filtered, width, height, params.windowSize);
            }
            break;
        default:
            ImageProcess::optimizedMedianFilter(height, width, params.windowSize, filtered);
            break;
    }

    std::vector<std::uint8_t> output(data);
    for (std::size_t i = 0; i < output.size(); ++i) {
        const Eigen::Vector2f centre((static_cast<float>(i % width) + 0.5f) * res + x0,
                                     (static_cast<float>(i / width) + 0.5f) * res + y0);
        const auto capsule =
            std::find_if(expand.begin(), expand.end(),
                         [&](const Capsule& candidate) { return candidate.contains(centre); });
        if (capsule == expand.end()) {
            continue;
        }
        // Only the purge capsule of the line whose expand capsule matched is consulted.
        const std::size_t line = static_cast<std::size_t>(capsule - expand.begin());
        const bool purged = line < purge.size() && purge[line].contains(centre);
        output[i] = static_cast<std::uint8_t>(purged ? kPurgedCell : filtered[i]);
    }
    bitmap.setMapData(x0, y0, width, height, res, output, 0);
    return true;
}

}  // namespace vexa::algorithm
