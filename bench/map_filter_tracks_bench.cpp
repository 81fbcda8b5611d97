// The map noise filter over a map-sized grid with many virtual tracks against one track: the
// window filter runs over the whole grid either way, so the tracks must add little. Goal: 1,000
// tracks cost at most 2x one track.
//
//   map_filter_tracks_bench [--side=CELLS] [--tracks=N] [--reps=N]
//
// Each round filters the same map once with one track and once with every track, the order
// alternating from round to round, so that load from other processes hits both alike; the table
// gives the median and the range over the rounds of each time and of their ratio. Two track sets:
// short tracks (0.5 to 10 m, as virtual tracks along corridors are) and long ones (up to the whole
// map, crossing each other everywhere).
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "algorithm/map_filter.h"
#include "bench_support.h"
#include "features/location_provider/bitmap_map.h"

namespace {

using vexa::features::location_provider::BitmapMap;
using vexa::features::location_provider::Map;

constexpr float kResolution = 0.05f;

// Free and occupied runs, with unknown cells among them, as a mapped floor looks.
std::vector<std::uint8_t> occupancy_cells(int side) {
    const signed char values[] = {-100, -100, -40, 0, 100, 127};
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> runLength(1, 60);
    std::uniform_int_distribution<int> value(0, 5);
    const std::size_t count = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
    std::vector<std::uint8_t> cells;
    cells.reserve(count);
    while (cells.size() < count) {
        const std::size_t run = std::min<std::size_t>(runLength(random), count - cells.size());
        cells.insert(cells.end(), run, static_cast<std::uint8_t>(values[value(random)]));
    }
    return cells;
}

// Tracks inside a map of `extent` metres from `origin`, of lengths in [minLength, maxLength].
std::vector<vexa::core::Line> tracks(int count, float origin, float extent, float minLength,
                                     float maxLength, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> position(origin, origin + extent);
    std::uniform_real_distribution<float> length(minLength, maxLength);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    std::vector<vexa::core::Line> lines;
    while (static_cast<int>(lines.size()) < count) {
        const float x = position(random);
        const float y = position(random);
        const float l = length(random);
        const float a = angle(random);
        const float ex = x + l * std::cos(a);
        const float ey = y + l * std::sin(a);
        if (ex < origin || ex > origin + extent || ey < origin || ey > origin + extent) {
            continue;
        }
        lines.emplace_back(vexa::core::Point(x, y), vexa::core::Point(ex, ey),
                           static_cast<int>(lines.size()));
    }
    return lines;
}

double seconds_filtering(const std::vector<vexa::core::Line>& lines,
                         const std::vector<std::uint8_t>& cells, int side, float origin) {
    BitmapMap bitmap = BitmapMap::createMap();
    bitmap.setMapData(origin, origin, side, side, kResolution, cells, 1);
    Map map = bitmap;
    // The core platform's defaults: window 1, expand radius 0.8 m, no purge, thresholded median.
    const vexa::algorithm::MapFilterParams params{1, 0.8f, -1.0f, 2};
    const auto start = std::chrono::steady_clock::now();
    vexa::algorithm::MapFilter::filterMapNoise(lines, map, params);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    vexa::bench::keep(map.getMapData().data());
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const int side = static_cast<int>(vexa::bench::argument(argc, argv, "--side=", 1000));
    const int count = static_cast<int>(vexa::bench::argument(argc, argv, "--tracks=", 1000));
    const int reps = static_cast<int>(vexa::bench::argument(argc, argv, "--reps=", 7));
    const float extent = static_cast<float>(side) * kResolution;
    const float origin = -extent / 2;
    const std::vector<std::uint8_t> cells = occupancy_cells(side);

    struct Set {
        const char* name;
        std::vector<vexa::core::Line> many;
    };
    const Set sets[] = {
        {"short tracks (0.5-10 m)", tracks(count, origin, extent, 0.5f, 10.0f, 7)},
        {"long tracks (up to the map)", tracks(count, origin, extent, 0.5f, extent, 11)},
    };

    std::printf("%d x %d cells of %.2f m, %d tracks against 1, %d rounds\n", side, side,
                kResolution, count, reps);
    std::printf("%-30s %16s %16s %22s\n", "", "1 track (s)", "all tracks (s)",
                "ratio median [range]");
    for (const Set& set : sets) {
        const std::vector<vexa::core::Line> one(set.many.begin(), set.many.begin() + 1);
        std::vector<double> oneSeconds;
        std::vector<double> manySeconds;
        std::vector<double> ratios;
        for (int round = 0; round < reps; ++round) {
            double single = 0;
            double many = 0;
            if (round % 2 == 0) {
                single = seconds_filtering(one, cells, side, origin);
                many = seconds_filtering(set.many, cells, side, origin);
            } else {
                many = seconds_filtering(set.many, cells, side, origin);
                single = seconds_filtering(one, cells, side, origin);
            }
            oneSeconds.push_back(single);
            manySeconds.push_back(many);
            ratios.push_back(many / single);
        }
        std::printf("%-30s %16.4f %16.4f %8.2fx [%.2f, %.2f]\n", set.name,
                    vexa::bench::quantile(oneSeconds, 0.5), vexa::bench::quantile(manySeconds, 0.5),
                    vexa::bench::quantile(ratios, 0.5), vexa::bench::quantile(ratios, 0),
                    vexa::bench::quantile(ratios, 1));
    }
    std::printf("goal: all tracks cost at most 2x one track\n");
    return 0;
}
