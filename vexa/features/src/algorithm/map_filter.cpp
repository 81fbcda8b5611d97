#include "algorithm/map_filter.h"

#include <algorithm>
#include <cstddef>
#include <functional>

#include "algorithm/image_process.h"
#include "features/location_provider/bitmap_map.h"
#include "features/location_provider/map_caster.h"

namespace vexa::algorithm {

namespace {

using Capsule = GridCellHelper::OrientedCircleEndsBoundingArea;
using Cells = std::vector<signed char>;

// Cells are the controller's signed occupancy values.
constexpr signed char kPurgedCell = 127;

// One pass of erosion (std::less) or dilation (std::greater). The last row and column are
// filtered themselves but never serve as neighbours, as peers filter their maps.
template <typename Better>
Cells extreme_pass(const Cells& grid, int width, int height, int k, Better better) {
    Cells result(grid.size());
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            signed char best = grid[static_cast<std::size_t>(r) * width + c];
            for (int nr = std::max(0, r - k); nr <= std::min(height - 2, r + k); ++nr) {
                for (int nc = std::max(0, c - k); nc <= std::min(width - 2, c + k); ++nc) {
                    const signed char value = grid[static_cast<std::size_t>(nr) * width + nc];
                    if (better(value, best)) {
                        best = value;
                    }
                }
            }
            result[static_cast<std::size_t>(r) * width + c] = best;
        }
    }
    return result;
}

void erode_then_dilate(Cells& grid, int width, int height, int k) {
    if (!detail::filter_window_fits(k, height, width)) {
        return;
    }
    grid = extreme_pass(extreme_pass(grid, width, height, k, std::less<signed char>()), width,
                        height, k, std::greater<signed char>());
}

void plain_median(Cells& grid, int width, int height, int k) {
    if (!detail::filter_window_fits(k, height, width)) {
        return;
    }
    Cells result = grid;
    Cells window;
    for (int r = k; r < height - k; ++r) {
        for (int c = k; c < width - k; ++c) {
            window.clear();
            for (int wr = r - k; wr <= r + k; ++wr) {
                const auto row = grid.begin() + static_cast<std::ptrdiff_t>(wr) * width;
                window.insert(window.end(), row + (c - k), row + (c + k + 1));
            }
            std::sort(window.begin(), window.end());
            result[static_cast<std::size_t>(r) * width + c] = window[window.size() / 2];
        }
    }
    grid.swap(result);
}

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
    switch (params.mode) {
        case 1:
            erode_then_dilate(filtered, width, height, params.windowSize);
            break;
        case 0:
            plain_median(filtered, width, height, params.windowSize);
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
