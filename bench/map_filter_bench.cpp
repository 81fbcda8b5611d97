// The map noise filter's three window filters on one map-sized grid for window half sizes 3, 51
// and 501 (the half size comes from the controller's configuration): the time of each, and its
// ratio to the time of window 3 in the same round, which must stay near 1 whatever the window.
//
//   map_filter_bench [--side=CELLS] [--reps=N]
//
// Each round times every filter at every window once, the windows in a rotating order, so that
// load from other processes hits all windows alike; the table gives the median and the range
// over the rounds.
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "algorithm/detail/window_filters.h"
#include "algorithm/image_process.h"
#include "bench_support.h"

namespace {

using Cells = std::vector<signed char>;

// Runs of 1 to 400 cells of occupied and free values along each row, none within -3..3, so the
// thresholded median finds no neutral cell to stop at and ranks every window of a free cell.
Cells occupancy_grid(int side) {
    const signed char values[] = {-100, -40, 40, 100, 127};
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> runLength(1, 400);
    std::uniform_int_distribution<int> value(0, 4);
    Cells cells;
    cells.reserve(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    while (cells.size() < cells.capacity()) {
        const std::size_t run =
            std::min<std::size_t>(runLength(random), cells.capacity() - cells.size());
        cells.insert(cells.end(), run, values[value(random)]);
    }
    return cells;
}

struct Filter {
    const char* name;
    std::function<void(Cells&, int side, int k)> run;
};

}  // namespace

int main(int argc, char** argv) {
    const int side = static_cast<int>(vexa::bench::argument(argc, argv, "--side=", 2000));
    const int reps = static_cast<int>(vexa::bench::argument(argc, argv, "--reps=", 5));
    const std::vector<int> windows = {3, 51, 501};
    const std::vector<Filter> filters = {
        {"erosion then dilation",
         [](Cells& cells, int n, int k) {
             vexa::algorithm::detail::erode_then_dilate(cells, n, n, k);
         }},
        {"plain median",
         [](Cells& cells, int n, int k) { vexa::algorithm::detail::plain_median(cells, n, n, k); }},
        {"thresholded median",
         [](Cells& cells, int n, int k) {
             vexa::algorithm::ImageProcess::optimizedMedianFilter(n, n, k, cells);
         }},
    };
    const Cells grid = occupancy_grid(side);

    // seconds[filter][window][round]
    std::vector<std::vector<std::vector<double>>> seconds(
        filters.size(), std::vector<std::vector<double>>(windows.size()));
    Cells cells;
    for (int round = 0; round < reps; ++round) {
        for (std::size_t f = 0; f < filters.size(); ++f) {
            for (std::size_t step = 0; step < windows.size(); ++step) {
                const std::size_t w = (step + static_cast<std::size_t>(round)) % windows.size();
                cells = grid;
                const auto start = std::chrono::steady_clock::now();
                filters[f].run(cells, side, windows[w]);
                seconds[f][w].push_back(
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                        .count());
                vexa::bench::keep(cells.data());
            }
        }
    }

    std::printf(
        "grid %d x %d, %d interleaved rounds; times in ms, ratio = time / time of window "
        "3 in the same round\n",
        side, side, reps);
    std::printf("%-22s %6s %9s %9s %9s %8s %8s %8s\n", "filter", "window", "median", "min", "max",
                "ratio", "min", "max");
    for (std::size_t f = 0; f < filters.size(); ++f) {
        for (std::size_t w = 0; w < windows.size(); ++w) {
            std::vector<double> ratios;
            for (int round = 0; round < reps; ++round) {
                ratios.push_back(seconds[f][w][static_cast<std::size_t>(round)] /
                                 seconds[f][0][static_cast<std::size_t>(round)]);
            }
            const std::vector<double>& s = seconds[f][w];
            std::printf("%-22s %6d %9.1f %9.1f %9.1f %7.2fx %7.2fx %7.2fx\n", filters[f].name,
                        windows[w], vexa::bench::quantile(s, 0.5) * 1e3,
                        vexa::bench::quantile(s, 0) * 1e3, vexa::bench::quantile(s, 1) * 1e3,
                        vexa::bench::quantile(ratios, 0.5), vexa::bench::quantile(ratios, 0),
                        vexa::bench::quantile(ratios, 1));
        }
    }
    return 0;
}
