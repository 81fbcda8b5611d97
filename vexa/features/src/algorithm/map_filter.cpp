#include "algorithm/map_filter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>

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

// The grid as the filter lays it over the plane; a cell's centre is computed exactly as the
// cell-by-cell test always did, so that every containment test sees the same point.
struct Grid {
    int width;
    int height;
    float res;
    float x0;
    float y0;

    float centreX(int column) const { return (static_cast<float>(column) + 0.5f) * res + x0; }
    float centreY(int row) const { return (static_cast<float>(row) + 0.5f) * res + y0; }
};

// An interval of the real line; empty when lo > hi.
struct Span {
    double lo;
    double hi;

    bool empty() const { return !(lo <= hi); }
    void cover(const Span& other) {
        if (other.empty()) {
            return;
        }
        if (empty()) {
            *this = other;
            return;
        }
        lo = std::min(lo, other.lo);
        hi = std::max(hi, other.hi);
    }
    Span meet(const Span& other) const { return {std::max(lo, other.lo), std::min(hi, other.hi)}; }
};

constexpr Span kNothing = {1, 0};
constexpr Span kEverything = {-std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::infinity()};

// The x for which a * x + b lies in [lo, hi].
Span solve(double a, double b, double lo, double hi) {
    if (a == 0) {
        return b >= lo && b <= hi ? kEverything : kNothing;
    }
    const double first = (lo - b) / a;
    const double second = (hi - b) / a;
    return {std::min(first, second), std::max(first, second)};
}

bool finite(float value) {
    return std::isfinite(value);
}

// Which cells' centres one capsule may contain, row by row: a superset worked out in double
// precision, with a margin far beyond the rounding of the single-precision containment test, which
// then decides every candidate cell. A capsule it cannot bound (a coordinate or radius that is not
// finite) makes every cell a candidate.
class CapsuleRows {
public:
    CapsuleRows(const Capsule& capsule, double margin) : capsule_(capsule), margin_(margin) {
        const auto& band = capsule.band;
        const float values[] = {capsule.startCircle.center.x(),
                                capsule.startCircle.center.y(),
                                capsule.endCircle.center.x(),
                                capsule.endCircle.center.y(),
                                capsule.startCircle.radius,
                                band.frame.originX,
                                band.frame.originY,
                                band.frame.cosAngle,
                                band.frame.sinAngle,
                                band.localAABB.min.x(),
                                band.localAABB.min.y(),
                                band.localAABB.max.x(),
                                band.localAABB.max.y(),
                                band.worldAABB.min.x(),
                                band.worldAABB.min.y(),
                                band.worldAABB.max.x(),
                                band.worldAABB.max.y()};
        bounded_ = std::all_of(std::begin(values), std::end(values), finite);
    }

    // The rows whose centres the capsule may reach.
    Span rows() const {
        if (!bounded_) {
            return kEverything;
        }
        Span ys = kNothing;
        const float r = capsule_.startCircle.radius;
        if (r >= 0) {
            for (const auto* circle : {&capsule_.startCircle, &capsule_.endCircle}) {
                ys.cover({circle->center.y() - r - margin_, circle->center.y() + r + margin_});
            }
        }
        if (bandHasRoom_()) {
            ys.cover({capsule_.band.worldAABB.min.y() - margin_,
                      capsule_.band.worldAABB.max.y() + margin_});
        }
        return ys;
    }

    // The x of the centres in a row (at height y) that the capsule may contain.
    Span columnsAt(double y) const {
        if (!bounded_) {
            return kEverything;
        }
        Span xs = kNothing;
        const double r = capsule_.startCircle.radius;
        if (r >= 0) {
            for (const auto* circle : {&capsule_.startCircle, &capsule_.endCircle}) {
                const double dy = std::max(0.0, std::fabs(y - circle->center.y()) - margin_);
                if (dy <= r) {
                    const double half = std::sqrt(r * r - dy * dy) + margin_;
                    xs.cover({circle->center.x() - half, circle->center.x() + half});
                }
            }
        }
        if (bandHasRoom_()) {
            const auto& band = capsule_.band;
            const double c = band.frame.cosAngle;
            const double sn = band.frame.sinAngle;
            const double dy = y - band.frame.originY;
            const double ox = band.frame.originX;
            // In x - ox, local coordinates of (x, y): u = c (x - ox) + sn dy and
            // v = c dy - sn (x - ox).
            const Span slab = solve(c, sn * dy, band.localAABB.min.x() - margin_,
                                    band.localAABB.max.x() + margin_)
                                  .meet(solve(-sn, c * dy, band.localAABB.min.y() - margin_,
                                              band.localAABB.max.y() + margin_))
                                  .meet({band.worldAABB.min.x() - margin_ - ox,
                                         band.worldAABB.max.x() + margin_ - ox});
            if (y >= band.worldAABB.min.y() - margin_ && y <= band.worldAABB.max.y() + margin_ &&
                !slab.empty()) {
                xs.cover({slab.lo + ox, slab.hi + ox});
            }
        }
        return xs;
    }

private:
    // The band contains nothing when its local box is inverted (a negative radius).
    bool bandHasRoom_() const {
        const auto& local = capsule_.band.localAABB;
        return local.min.x() <= local.max.x() && local.min.y() <= local.max.y();
    }

    const Capsule& capsule_;
    double margin_;
    bool bounded_ = false;
};

// The inclusive range of indexes (columns or rows) whose centres may lie in `span`, clamped to
// [0, count - 1]; first > last when none may.
void index_range(const Span& span, double origin, double res, int count, int& first, int& last) {
    first = 0;
    last = count - 1;
    if (span.empty()) {
        first = 1;
        last = 0;
        return;
    }
    // The centre of index i lies at (i + 0.5) res + origin.
    const double lo = std::floor((span.lo - origin) / res - 0.5) - 1;
    const double hi = std::ceil((span.hi - origin) / res - 0.5) + 1;
    if (lo > first) {
        first = lo > last ? count : static_cast<int>(lo);
    }
    if (hi < last) {
        last = hi < 0 ? -1 : static_cast<int>(hi);
    }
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

    // Each cell takes the value the first line whose expand capsule holds its centre gives it
    // (only that line's purge capsule is consulted). The lines claim their cells in line order,
    // each drawn over the rows and columns it may reach, so a cell keeps the first line's claim;
    // the cells no line claims keep their input values.
    std::vector<std::uint8_t> output(data);
    std::vector<char> claimed(output.size(), 0);
    const Grid grid{width, height, res, x0, y0};
    // The grid's own transform must be monotonic and finite for the rows and columns of a capsule
    // to be worked out; otherwise every cell is a candidate of every capsule.
    const bool gridBounded = finite(res) && res > 0 && finite(x0) && finite(y0) &&
                             finite(grid.centreX(width)) && finite(grid.centreY(height));
    for (std::size_t line = 0; line < expand.size(); ++line) {
        const Capsule& capsule = expand[line];
        const Capsule* purgeCapsule = line < purge.size() ? &purge[line] : nullptr;
        // Far beyond the rounding of single-precision coordinates of this size.
        const double scale =
            std::fabs(x0) + std::fabs(y0) + static_cast<double>(width) * res +
            static_cast<double>(height) * res + std::fabs(capsule.startCircle.center.x()) +
            std::fabs(capsule.startCircle.center.y()) + std::fabs(capsule.endCircle.center.x()) +
            std::fabs(capsule.endCircle.center.y()) + std::fabs(capsule.startCircle.radius);
        const CapsuleRows shape(capsule, 2.0 * res + 1e-4 * scale);
        int firstRow = 0;
        int lastRow = height - 1;
        if (gridBounded) {
            index_range(shape.rows(), y0, res, height, firstRow, lastRow);
        }
        for (int row = firstRow; row <= lastRow; ++row) {
            const float y = grid.centreY(row);
            int firstColumn = 0;
            int lastColumn = width - 1;
            if (gridBounded) {
                index_range(shape.columnsAt(y), x0, res, width, firstColumn, lastColumn);
            }
            const std::size_t rowStart = static_cast<std::size_t>(row) * width;
            for (int column = firstColumn; column <= lastColumn; ++column) {
                const std::size_t i = rowStart + static_cast<std::size_t>(column);
                if (claimed[i] != 0) {
                    continue;
                }
                const Eigen::Vector2f centre(grid.centreX(column), y);
                if (!capsule.contains(centre)) {
                    continue;
                }
                claimed[i] = 1;
                const bool purged = purgeCapsule != nullptr && purgeCapsule->contains(centre);
                output[i] = static_cast<std::uint8_t>(purged ? kPurgedCell : filtered[i]);
            }
        }
    }
    bitmap.setMapData(x0, y0, width, height, res, output, 0);
    return true;
}

}  // namespace vexa::algorithm
