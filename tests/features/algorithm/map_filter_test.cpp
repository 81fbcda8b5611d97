#include "algorithm/map_filter.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "algorithm/detail/window_filters.h"
#include "algorithm/grid_cell_helper.h"
#include "algorithm/image_process.h"
#include "features/location_provider/bitmap_map.h"
#include "features/location_provider/points_map.h"

namespace vexa::algorithm {
namespace {

using features::location_provider::BitmapMap;
using features::location_provider::Map;
using Cells = std::vector<signed char>;
using Bytes = std::vector<std::uint8_t>;

// A 3 x 3 grid with `centre` in the middle and the neighbours given row by row.
Cells window(signed char centre, const std::vector<signed char>& neighbours) {
    Cells cells(neighbours.begin(), neighbours.begin() + 4);
    cells.push_back(centre);
    cells.insert(cells.end(), neighbours.begin() + 4, neighbours.end());
    return cells;
}

TEST(ImageProcessTest, ThresholdedMedianChangesOnlyNegativeCellsInOccupiedWindows) {
    struct Row {
        std::string what;
        Cells cells;
        signed char centreAfter;
    };
    const std::vector<signed char> occupied(8, 100);
    std::vector<signed char> oneNeutral = occupied;
    oneNeutral[6] = 2;
    const Row rows[] = {
        {"free cell among occupied ones", window(-50, occupied), 100},
        {"one neutral neighbour", window(-50, oneNeutral), -50},
        {"the cell itself is neutral", window(-3, occupied), -3},
        {"median of 22", window(-50, {22, 22, 22, 22, 100, 100, 100, 100}), -50},
        {"median of 23", window(-50, {23, 23, 23, 23, 100, 100, 100, 100}), 23},
        {"non-negative cell", window(50, {23, 23, 23, 23, 100, 100, 100, 100}), 50},
    };
    for (const Row& row : rows) {
        Cells cells = row.cells;
        ImageProcess::optimizedMedianFilter(3, 3, 1, cells);
        EXPECT_EQ(cells[4], row.centreAfter) << row.what;
        cells[4] = row.cells[4];
        EXPECT_EQ(cells, row.cells) << row.what << ": only the centre may change";
    }

    // A window that does not fit (also one whose 2k passes the int range), an even size or a
    // wrong cell count leaves everything.
    for (const auto& [rows, cols, k] : {std::tuple{3, 3, 2},
                                        {3, 3, 0},
                                        {2, 3, 1},
                                        {3, 4, 1},
                                        {3, 3, (1 << 30) + 1},
                                        {3, 3, INT32_MAX}}) {
        Cells cells = window(-50, occupied);
        ImageProcess::optimizedMedianFilter(rows, cols, k, cells);
        EXPECT_EQ(cells[4], -50) << rows << "x" << cols << " k " << k;
    }
}

// The filters as first written, window by window at (2k + 1)^2 values a cell: the results the
// sliding filters must give cell for cell.
namespace straightforward {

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

Cells erode_then_dilate(const Cells& grid, int width, int height, int k) {
    return extreme_pass(extreme_pass(grid, width, height, k, std::less<signed char>()), width,
                        height, k, std::greater<signed char>());
}

Cells plain_median(const Cells& grid, int width, int height, int k) {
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
    return result;
}

Cells thresholded_median(const Cells& cells, int rows, int cols, int k) {
    Cells filtered = cells;
    Cells window;
    for (int r = k; r < rows - k; ++r) {
        for (int c = k; c < cols - k; ++c) {
            window.clear();
            bool neutral = false;
            for (int wr = r - k; wr <= r + k && !neutral; ++wr) {
                for (int wc = c - k; wc <= c + k; ++wc) {
                    const signed char value = cells[static_cast<std::size_t>(wr) * cols + wc];
                    if (value >= -3 && value <= 3) {
                        neutral = true;
                        break;
                    }
                    window.push_back(value);
                }
            }
            if (neutral) {
                continue;
            }
            std::sort(window.begin(), window.end());
            const signed char median = window[window.size() / 2];
            const std::size_t index = static_cast<std::size_t>(r) * cols + c;
            if (median > 22 && cells[index] < -3) {
                filtered[index] = median;
            }
        }
    }
    return filtered;
}

}  // namespace straightforward

// Random grids of every shape from thin to square, wider and taller, with every window that
// fits, in value mixes that make ties, neutral cells and medians on both sides of 22 common.
TEST(MapFilterWindowTest, SlidingFiltersMatchTheWindowByWindowOnesCellForCell) {
    std::mt19937 random(20260611);
    const std::vector<std::vector<int>> mixes = {
        {},                            // any of the 256 values
        {-128, -50, 0, 23, 100, 127},  // few values: many ties
        {-100, -4, -3, 3, 4, 22, 23},  // around the neutral band and the median threshold
        {-90, -60, -20, 30, 60, 90},   // no neutral values: the thresholded median acts
    };
    int grids = 0;
    for (int round = 0; round < 400; ++round) {
        const int width = 3 + static_cast<int>(random() % (round % 4 == 0 ? 90 : 24));
        const int height = 3 + static_cast<int>(random() % (round % 4 == 1 ? 90 : 24));
        const std::vector<int>& mix = mixes[round % mixes.size()];
        Cells grid(static_cast<std::size_t>(width) * height);
        for (signed char& cell : grid) {
            cell = static_cast<signed char>(mix.empty() ? static_cast<int>(random() % 256) - 128
                                                        : mix[random() % mix.size()]);
        }
        for (int k = 1; 2 * k < std::min(width, height); k += 2) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", k " +
                         std::to_string(k) + ", mix " + std::to_string(round % mixes.size()));
            Cells cells = grid;
            detail::erode_then_dilate(cells, width, height, k);
            ASSERT_EQ(cells, straightforward::erode_then_dilate(grid, width, height, k));
            cells = grid;
            detail::plain_median(cells, width, height, k);
            ASSERT_EQ(cells, straightforward::plain_median(grid, width, height, k));
            cells = grid;
            ImageProcess::optimizedMedianFilter(height, width, k, cells);
            ASSERT_EQ(cells, straightforward::thresholded_median(grid, height, width, k));
            ++grids;
        }
    }
    EXPECT_GT(grids, 1000);
}

// The window size comes from the controller: the largest one a grid allows must cost about what
// a small one does (window by window, this grid took hours).
TEST(MapFilterWindowTest, TheLargestWindowAGridAllowsTakesSeconds) {
    constexpr int kSideCells = 1000;
    constexpr int kLargest = 499;
    std::mt19937 random(7);
    Cells grid(static_cast<std::size_t>(kSideCells) * kSideCells);
    for (signed char& cell : grid) {
        cell = static_cast<signed char>(static_cast<int>(random() % 256) - 128);
    }
    const auto start = std::chrono::steady_clock::now();
    Cells cells = grid;
    detail::erode_then_dilate(cells, kSideCells, kSideCells, kLargest);
    cells = grid;
    detail::plain_median(cells, kSideCells, kSideCells, kLargest);
    cells = grid;
    ImageProcess::optimizedMedianFilter(kSideCells, kSideCells, kLargest, cells);
    // Generous for a sanitizer build on a loaded machine; a fraction of a second here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

// A 6 x 6 map of 1 m cells at (10, 20) with one horizontal line through its third row of cell
// centres: row 2 lies on the line, rows 1 and 3 at 1 m, rows 0 and 4 at 2 m, row 5 at 3 m.
constexpr int kSide = 6;
const std::vector<core::Line> kLine = {
    core::Line(core::Point(10, 22.5f), core::Point(16, 22.5f), 1)};

std::size_t at(int row, int column) {
    return static_cast<std::size_t>(row) * kSide + column;
}

BitmapMap make_map(const Bytes& cells) {
    BitmapMap map = BitmapMap::createMap();
    map.setMapData(10, 20, kSide, kSide, 1, cells, 99);
    return map;
}

// Isolated peaks of 100 on a free grid, one per row, away from the borders where they can.
Bytes peaks() {
    Bytes cells(kSide * kSide, 0);
    for (int row = 0; row < kSide; ++row) {
        cells[at(row, 2 + row % 2)] = 100;
    }
    return cells;
}

TEST(MapFilterTest, ErosionThenDilationRemovesPeaksInsideTheCapsuleOnly) {
    Map map = make_map(peaks());
    ASSERT_TRUE(MapFilter::filterMapNoise(kLine, map, {1, 1.6f, -1, 1}));
    const Bytes& cells = map.getMapData();
    for (int row = 0; row < kSide; ++row) {
        const std::uint8_t expected = row >= 1 && row <= 3 ? 0 : 100;
        EXPECT_EQ(cells[at(row, 2 + row % 2)], expected) << "row " << row;
    }
    EXPECT_EQ(map.getMapTimestamp(), 0u);
    EXPECT_EQ(map.getMapResolution(), Eigen::Vector2f(1, 1));
    EXPECT_FLOAT_EQ(map.getMapArea().width(), 6);
}

TEST(MapFilterTest, PlainMedianFiltersInteriorCellsOfTheCapsule) {
    Bytes cells(kSide * kSide, 0);
    cells[at(2, 3)] = 100;  // interior, on the line
    cells[at(2, 0)] = 100;  // border cells keep their values
    Map map = make_map(cells);
    ASSERT_TRUE(MapFilter::filterMapNoise(kLine, map, {1, 0.8f, -1, 0}));
    EXPECT_EQ(map.getMapData()[at(2, 3)], 0);
    EXPECT_EQ(map.getMapData()[at(2, 0)], 100);
}

TEST(MapFilterTest, ThresholdedMedianIsTheDefaultMode) {
    Bytes cells(kSide * kSide, 100);
    cells[at(2, 3)] = static_cast<std::uint8_t>(-50);
    cells[at(4, 3)] = static_cast<std::uint8_t>(-50);
    Map map = make_map(cells);
    ASSERT_TRUE(MapFilter::filterMapNoise(kLine, map, {1, 0.8f, -1, 2}));
    EXPECT_EQ(map.getMapData()[at(2, 3)], 100);
    // Outside the capsule the free cell stays, although the filter would have changed it.
    EXPECT_EQ(static_cast<signed char>(map.getMapData()[at(4, 3)]), -50);
}

TEST(MapFilterTest, PurgedCellsNearTheLineBecome127) {
    Map map = make_map(peaks());
    ASSERT_TRUE(MapFilter::filterMapNoise(kLine, map, {1, 1.6f, 0.5f, 1}));
    const Bytes& cells = map.getMapData();
    for (int column = 0; column < kSide; ++column) {
        EXPECT_EQ(cells[at(2, column)], 127) << column;
    }
    EXPECT_EQ(cells[at(1, 3)], 0);    // filtered
    EXPECT_EQ(cells[at(0, 2)], 100);  // outside the capsule
}

TEST(MapFilterTest, OnlyThePurgeCapsuleOfTheMatchingLineIsConsulted) {
    // Row 3 lies 1 m from the first line (its expand capsule matches first) and on the second
    // line, whose purge capsule alone would claim it.
    const std::vector<core::Line> lines = {
        kLine[0], core::Line(core::Point(10, 23.5f), core::Point(16, 23.5f), 2)};
    Map map = make_map(peaks());
    ASSERT_TRUE(MapFilter::filterMapNoise(lines, map, {1, 1.6f, 0.5f, 1}));
    EXPECT_EQ(map.getMapData()[at(2, 0)], 127);
    EXPECT_EQ(map.getMapData()[at(3, 3)], 0);
    EXPECT_EQ(map.getMapData()[at(3, 0)], 0);
}

TEST(MapFilterTest, AWindowThatDoesNotFitKeepsInputValuesButStillPurges) {
    for (const int mode : {0, 1, 2}) {
        for (const int k : {0, 2, 3, (1 << 30) + 1, INT32_MAX}) {
            Map map = make_map(peaks());
            ASSERT_TRUE(MapFilter::filterMapNoise(kLine, map, {k, 1.6f, 0.5f, mode}));
            EXPECT_EQ(map.getMapData()[at(1, 3)], 100) << "mode " << mode << " k " << k;
            EXPECT_EQ(map.getMapData()[at(2, 1)], 127) << "mode " << mode << " k " << k;
            EXPECT_EQ(map.getMapTimestamp(), 0u);
        }
    }
}

// The capsule step as first written, cell by cell, every line's capsule tested against every
// cell in line order (cells x lines): the result drawing each line once must give cell for cell.
namespace cell_by_cell {

Bytes filter(const std::vector<core::Line>& lines, const Bytes& data, int width, int height,
             float res, float x0, float y0, MapFilterParams params) {
    using Capsule = GridCellHelper::OrientedCircleEndsBoundingArea;
    const std::vector<Capsule> expand =
        MapFilter::transformVirtualLinesToOptimalRegion(lines, params.expandRadius);
    std::vector<Capsule> purge;
    if (params.forcePurgeRadius > 0) {
        purge = MapFilter::transformVirtualLinesToOptimalRegion(lines, params.forcePurgeRadius);
    }
    Cells filtered(data.begin(), data.end());
    if (detail::filter_window_fits(params.windowSize, height, width)) {
        if (params.mode == 1) {
            detail::erode_then_dilate(filtered, width, height, params.windowSize);
        } else if (params.mode == 0) {
            detail::plain_median(filtered, width, height, params.windowSize);
        }
    }
    if (params.mode != 0 && params.mode != 1) {
        ImageProcess::optimizedMedianFilter(height, width, params.windowSize, filtered);
    }
    Bytes output(data);
    for (std::size_t i = 0; i < output.size(); ++i) {
        const Eigen::Vector2f centre((static_cast<float>(i % width) + 0.5f) * res + x0,
                                     (static_cast<float>(i / width) + 0.5f) * res + y0);
        const auto capsule =
            std::find_if(expand.begin(), expand.end(),
                         [&](const Capsule& candidate) { return candidate.contains(centre); });
        if (capsule == expand.end()) {
            continue;
        }
        const std::size_t line = static_cast<std::size_t>(capsule - expand.begin());
        const bool purged = line < purge.size() && purge[line].contains(centre);
        output[i] = static_cast<std::uint8_t>(purged ? 127 : filtered[i]);
    }
    return output;
}

}  // namespace cell_by_cell

// Random maps and lines, with the cases that matter made common: lines partly or wholly outside
// the map, of zero length, along its borders, through cell centres or exactly a radius away from
// them (ties of the closed containment test), any direction; radii of zero or below, purging on
// and off; grids far from the origin; and values no bound can be drawn from (infinite or NaN
// coordinates, a resolution of zero or below), where every cell is tested.
TEST(MapFilterTest, DrawingEachLineOnceGivesTheCellByCellResult) {
    std::mt19937 random(20260615);
    const auto uniform = [&random](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    };
    const auto pick = [&random](const std::vector<float>& values) {
        return values[random() % values.size()];
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int lineCount = 0;
    int changedCells = 0;
    for (int round = 0; round < 3000; ++round) {
        const int width = 1 + static_cast<int>(random() % (round % 5 == 0 ? 120 : 30));
        const int height = 1 + static_cast<int>(random() % (round % 5 == 1 ? 120 : 30));
        float res = pick({0.05f, 0.1f, 0.37f, 1.0f, 2.5f});
        const float origins[] = {0.0f, uniform(-30, 30), uniform(-5000, 5000), -10.0f};
        const float x0 = origins[random() % 4];
        const float y0 = origins[random() % 4];
        if (round % 97 == 0) {
            res = pick({0.0f, -0.5f, nan, inf});
        }
        Bytes data(static_cast<std::size_t>(width) * height);
        for (std::uint8_t& cell : data) {
            cell = static_cast<std::uint8_t>(pick({-100, -50, -4, 0, 2, 30, 100, 127}));
        }
        const float w = static_cast<float>(width) * res;
        const float h = static_cast<float>(height) * res;
        // A coordinate: inside, beyond the map, on a border, on a cell centre or a cell edge.
        const auto coordinate = [&](float origin, float extent, int cells) {
            switch (random() % 6) {
                case 0:
                    return origin + uniform(-0.5f, 1.5f) * extent;
                case 1:
                    return origin + pick({0.0f, extent});
                case 2:
                    return origin + (static_cast<float>(random() % cells) + 0.5f) * res;
                case 3:
                    return origin + static_cast<float>(random() % (cells + 1)) * res;
                case 4:
                    return origin + pick({-3.0f, 2.0f}) * extent;
                default:
                    return origin + uniform(0, 1) * extent;
            }
        };
        std::vector<core::Line> lines;
        const int count = 1 + static_cast<int>(random() % (round % 7 == 0 ? 40 : 6));
        for (int k = 0; k < count; ++k) {
            const core::Point start(coordinate(x0, w, width), coordinate(y0, h, height));
            core::Point end(coordinate(x0, w, width), coordinate(y0, h, height));
            switch (random() % 8) {
                case 0:
                    end = start;  // zero length
                    break;
                case 1:
                    end = core::Point(end.x(), start.y());  // along a row
                    break;
                case 2:
                    end = core::Point(start.x(), end.y());  // along a column
                    break;
                default:
                    break;
            }
            lines.emplace_back(start, end, k);
        }
        if (round % 89 == 0) {
            lines.emplace_back(core::Point(pick({inf, -inf, nan}), y0), core::Point(x0, y0), 99);
            lines.emplace_back(core::Point(x0, y0), core::Point(x0 + w, pick({inf, nan})), 98);
        }
        const MapFilterParams params{
            1,
            round % 11 == 0 ? pick({0.0f, -0.5f, -1.0f, inf, nan})
                            : pick({0.5f, 1.0f, 1.5f}) * res * pick({1.0f, 2.0f, 3.0f}),
            round % 3 == 0 ? -1.0f : pick({0.0f, 0.5f, 1.0f}) * res * pick({1.0f, 2.0f}),
            static_cast<std::int32_t>(random() % 3)};
        lineCount += static_cast<int>(lines.size());

        BitmapMap bitmap = BitmapMap::createMap();
        bitmap.setMapData(x0, y0, width, height, res, data, 99);
        Map map = bitmap;
        ASSERT_TRUE(MapFilter::filterMapNoise(lines, map, params));
        const Bytes expected =
            cell_by_cell::filter(lines, data, width, height, res, x0, y0, params);
        std::string drawn;
        for (const core::Line& line : lines) {
            drawn += " (" + std::to_string(line.startP().x()) + ", " +
                     std::to_string(line.startP().y()) + ")-(" + std::to_string(line.endP().x()) +
                     ", " + std::to_string(line.endP().y()) + ")";
        }
        const Bytes& got = map.getMapData();
        const auto differs = std::mismatch(got.begin(), got.end(), expected.begin());
        ASSERT_EQ(got, expected) << "first at cell " << (differs.first - got.begin()) << "; round "
                                 << round << ": " << width << " x " << height << " cells of " << res
                                 << " at (" << x0 << ", " << y0 << "), " << lines.size()
                                 << " lines, radius " << params.expandRadius << ", purge "
                                 << params.forcePurgeRadius << ", mode " << params.mode << ", lines"
                                 << drawn;
        for (std::size_t i = 0; i < data.size(); ++i) {
            changedCells += expected[i] != data[i] ? 1 : 0;
        }
    }
    EXPECT_GT(lineCount, 10000);
    EXPECT_GT(changedCells, 10000) << "the lines must reach cells";
}

TEST(MapFilterTest, MapsItCannotFilterStayUntouched) {
    Map untouched = make_map(peaks());
    EXPECT_TRUE(MapFilter::filterMapNoise({}, untouched, {1, 1.6f, -1, 1}));
    EXPECT_EQ(untouched.getMapData(), peaks());
    EXPECT_EQ(untouched.getMapTimestamp(), 99u);

    BitmapMap shortData = make_map(Bytes(kSide * kSide - 1, 0));
    Map asMap = shortData;
    EXPECT_FALSE(MapFilter::filterMapNoise(kLine, asMap, {1, 1.6f, -1, 1}));
    EXPECT_EQ(asMap.getMapTimestamp(), 99u);

    Map points = features::location_provider::PointsMap::createMap(5);
    EXPECT_FALSE(MapFilter::filterMapNoise(kLine, points, {1, 1.6f, -1, 1}));
    Map empty;
    EXPECT_FALSE(MapFilter::filterMapNoise(kLine, empty, {1, 1.6f, -1, 1}));
}

}  // namespace
}  // namespace vexa::algorithm
