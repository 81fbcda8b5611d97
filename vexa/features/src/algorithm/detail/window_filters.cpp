#include "algorithm/detail/window_filters.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace vexa::algorithm::detail {

namespace {

using Cells = std::vector<signed char>;

// Cells within this band are known free or unknown; a window holding one is left alone.
constexpr int kNeutralLimit = 3;
// A median above this marks the window as occupied.
constexpr int kOccupiedMedian = 22;

// The running extremes work on this many rows or columns at once, side by side, so that the
// compiler codes the picks across them as vector instructions and no pick waits for the last.
// Only whole strips are taken so: the scratch of a strip is about three times its cells, where a
// strip of a few lines in 64-wide buffers would cost up to 64 times its cells.
constexpr std::ptrdiff_t kStripLines = 64;

struct ExtremeScratch {
    std::vector<signed char> padded;
    std::vector<signed char> prefix;
    std::vector<signed char> suffix;
};

// Lines of Lanes values: value l of line j is at data[j * step + l * laneStep]. The lines of a
// pass along rows are the columns of a strip of rows, and the other way round.
template <typename Byte>
struct Lines {
    Byte* data;
    std::ptrdiff_t step;
    std::ptrdiff_t laneStep;

    Byte* line(std::ptrdiff_t j) const { return data + j * step; }
};

// target = pick(a, b) value by value over one line; the lines never overlap.
template <std::ptrdiff_t Lanes, typename Pick>
void pick_line(signed char* __restrict target, const signed char* __restrict a,
               const signed char* __restrict b, Pick pick) {
    for (std::ptrdiff_t l = 0; l < Lanes; ++l) {
        target[l] = pick(a[l], b[l]);
    }
}

// For each output line i in [0, n): the extreme, value by value, of the source lines j in
// [i - k, i + k] that lie in [0, m). The lines are padded with `neutral` by k on each side and
// cut into blocks of the window's width; every window then covers the end of one block and the
// start of the next, whose suffix and prefix extremes are known: three picks per value, whatever
// k (van Herk, Gil and Werman).
template <std::ptrdiff_t Lanes, typename Pick>
void running_extreme(Lines<const signed char> src, std::ptrdiff_t m, Lines<signed char> out,
                     std::ptrdiff_t n, std::ptrdiff_t k, Pick pick, signed char neutral,
                     ExtremeScratch& scratch) {
    const std::ptrdiff_t window = 2 * k + 1;
    const std::ptrdiff_t count = (n + 2 * k + window - 1) / window * window;
    const auto size = static_cast<std::size_t>(count * Lanes);
    scratch.padded.assign(size, neutral);
    scratch.prefix.resize(size);
    scratch.suffix.resize(size);
    signed char* const padded = scratch.padded.data();
    signed char* const prefix = scratch.prefix.data();
    signed char* const suffix = scratch.suffix.data();
    for (std::ptrdiff_t j = 0; j < m; ++j) {
        const signed char* from = src.line(j);
        signed char* to = padded + (j + k) * Lanes;
        for (std::ptrdiff_t l = 0; l < Lanes; ++l) {
            to[l] = from[l * src.laneStep];
        }
    }
    for (std::ptrdiff_t block = 0; block < count; block += window) {
        const std::ptrdiff_t first = block * Lanes;
        const std::ptrdiff_t last = (block + window - 1) * Lanes;
        std::copy_n(padded + first, Lanes, prefix + first);
        std::copy_n(padded + last, Lanes, suffix + last);
        for (std::ptrdiff_t p = first + Lanes; p <= last; p += Lanes) {
            pick_line<Lanes>(prefix + p, prefix + p - Lanes, padded + p, pick);
        }
        for (std::ptrdiff_t p = last - Lanes; p >= first; p -= Lanes) {
            pick_line<Lanes>(suffix + p, suffix + p + Lanes, padded + p, pick);
        }
    }
    signed char values[Lanes];
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        pick_line<Lanes>(values, suffix + i * Lanes, prefix + (i + window - 1) * Lanes, pick);
        signed char* to = out.line(i);
        for (std::ptrdiff_t l = 0; l < Lanes; ++l) {
            to[l * out.laneStep] = values[l];
        }
    }
}

// Calls run(lanes, first line) over the lines [0, count): whole strips of kStripLines lines,
// then the lines left one at a time.
template <typename Run>
void for_each_strip(std::ptrdiff_t count, Run run) {
    std::ptrdiff_t first = 0;
    for (; first + kStripLines <= count; first += kStripLines) {
        run(std::integral_constant<std::ptrdiff_t, kStripLines>(), first);
    }
    for (; first < count; ++first) {
        run(std::integral_constant<std::ptrdiff_t, 1>(), first);
    }
}

// One pass of erosion (the smaller value) or dilation (the larger) from source into target.
// Rows 0 to height - 2 and columns 0 to width - 2 serve as neighbours: first along each such row
// (into `across`), then down each column, then the cell itself, which the neighbours leave out
// in the last row and column.
template <typename Pick>
void extreme_pass(const Cells& source, Cells& across, Cells& target, int width, int height, int k,
                  Pick pick, signed char neutral) {
    ExtremeScratch scratch;
    const std::ptrdiff_t w = width;
    for_each_strip(height - 1, [&](auto lanes, std::ptrdiff_t r) {
        running_extreme<decltype(lanes)::value>({source.data() + r * w, 1, w}, w - 1,
                                                {across.data() + r * w, 1, w}, w, k, pick, neutral,
                                                scratch);
    });
    for_each_strip(w, [&](auto lanes, std::ptrdiff_t c) {
        running_extreme<decltype(lanes)::value>({across.data() + c, w, 1}, height - 1,
                                                {target.data() + c, w, 1}, height, k, pick, neutral,
                                                scratch);
    });
    for (std::size_t i = 0; i < source.size(); ++i) {
        target[i] = pick(target[i], source[i]);
    }
}

struct Smaller {
    signed char operator()(signed char a, signed char b) const { return b < a ? b : a; }
};

struct Larger {
    signed char operator()(signed char a, signed char b) const { return b > a ? b : a; }
};

// A histogram of the 256 cell values (bin v + 128 for value v, so bins run in signed order)
// followed by 16 coarse bins of 16 values each, which let a rank be found in two short walks.
constexpr int kValueBins = 256;
constexpr int kCoarseWidth = 16;
constexpr int kBins = kValueBins + kValueBins / kCoarseWidth;

int bin_of(signed char value) {
    return value + 128;
}

// The value at index `rank` of the window's values in ascending order.
template <typename Count>
signed char value_at_rank(const Count* histogram, Count rank) {
    Count below = 0;
    int coarse = 0;
    while (below + histogram[kValueBins + coarse] <= rank) {
        below += histogram[kValueBins + coarse];
        ++coarse;
    }
    int bin = coarse * kCoarseWidth;
    while (below + histogram[bin] <= rank) {
        below += histogram[bin];
        ++bin;
    }
    return static_cast<signed char>(bin - 128);
}

template <typename Count>
void count_cell(Count* histogram, signed char value, Count delta) {
    const int bin = bin_of(value);
    histogram[bin] += delta;
    histogram[kValueBins + bin / kCoarseWidth] += delta;
}

// Calls visit(cell index, window histogram) for every interior cell. One histogram per line
// across the grid holds the 2k + 1 cells of its window's extent along the grid and moves one
// step per output line (one cell out, one in); the window's histogram is the sum of 2k + 1 of
// them and moves one step per cell (one line histogram in, one out). The line histograms run
// across the shorter side, so they take memory near the square root of the grid's.
template <typename Count, typename Visit>
void slide_window_histogram(const Cells& grid, int width, int height, int k, Visit visit) {
    const bool acrossColumns = width <= height;
    const std::ptrdiff_t across = acrossColumns ? width : height;
    const std::ptrdiff_t along = acrossColumns ? height : width;
    const std::ptrdiff_t acrossStep = acrossColumns ? 1 : width;
    const std::ptrdiff_t alongStep = acrossColumns ? width : 1;
    const std::ptrdiff_t span = 2 * static_cast<std::ptrdiff_t>(k) + 1;
    const auto index = [&](std::ptrdiff_t a, std::ptrdiff_t b) {
        return static_cast<std::size_t>(a * alongStep + b * acrossStep);
    };

    std::vector<Count> lines(static_cast<std::size_t>(across) * kBins, 0);
    const auto line = [&](std::ptrdiff_t b) { return lines.data() + b * kBins; };
    for (std::ptrdiff_t a = 0; a < span; ++a) {
        for (std::ptrdiff_t b = 0; b < across; ++b) {
            count_cell<Count>(line(b), grid[index(a, b)], 1);
        }
    }
    std::array<Count, kBins> window;
    for (std::ptrdiff_t a = k; a < along - k; ++a) {
        if (a > k) {
            for (std::ptrdiff_t b = 0; b < across; ++b) {
                count_cell<Count>(line(b), grid[index(a - k - 1, b)], Count(0) - 1);
                count_cell<Count>(line(b), grid[index(a + k, b)], 1);
            }
        }
        window.fill(0);
        for (std::ptrdiff_t b = 0; b < span; ++b) {
            const Count* entering = line(b);
            for (int bin = 0; bin < kBins; ++bin) {
                window[bin] += entering[bin];
            }
        }
        visit(index(a, k), window.data());
        for (std::ptrdiff_t b = k + 1; b < across - k; ++b) {
            const Count* entering = line(b + k);
            const Count* leaving = line(b - k - 1);
            for (int bin = 0; bin < kBins; ++bin) {
                window[bin] += entering[bin] - leaving[bin];
            }
            visit(index(a, b), window.data());
        }
    }
}

// Calls visit(cell index, window histogram, rank of the median) for every interior cell, with
// the narrowest count that holds a whole window: (2k + 1)^2 passes 32 bits only for grids whose
// shorter side has 65536 cells.
template <typename Visit>
void visit_windows(const Cells& grid, int width, int height, int k, Visit visit) {
    const std::uint64_t span = 2 * static_cast<std::uint64_t>(k) + 1;
    const std::uint64_t rank = span * span / 2;
    if (span * span <= UINT32_MAX) {
        slide_window_histogram<std::uint32_t>(
            grid, width, height, k, [&](std::size_t cell, const std::uint32_t* window) {
                visit(cell, window, static_cast<std::uint32_t>(rank));
            });
    } else {
        slide_window_histogram<std::uint64_t>(
            grid, width, height, k,
            [&](std::size_t cell, const std::uint64_t* window) { visit(cell, window, rank); });
    }
}

}  // namespace

void erode_then_dilate(Cells& grid, int width, int height, int k) {
    Cells across(static_cast<std::size_t>(height - 1) * static_cast<std::size_t>(width));
    Cells eroded(grid.size());
    extreme_pass(grid, across, eroded, width, height, k, Smaller(), SCHAR_MAX);
    extreme_pass(eroded, across, grid, width, height, k, Larger(), SCHAR_MIN);
}

void plain_median(Cells& grid, int width, int height, int k) {
    Cells result = grid;
    visit_windows(grid, width, height, k, [&](std::size_t cell, const auto* window, auto rank) {
        result[cell] = value_at_rank(window, rank);
    });
    grid.swap(result);
}

void thresholded_median(Cells& grid, int width, int height, int k) {
    Cells result = grid;
    visit_windows(grid, width, height, k, [&](std::size_t cell, const auto* window, auto rank) {
        if (grid[cell] >= -kNeutralLimit) {
            return;
        }
        for (int value = -kNeutralLimit; value <= kNeutralLimit; ++value) {
            if (window[bin_of(static_cast<signed char>(value))] != 0) {
                return;
            }
        }
        const signed char median = value_at_rank(window, rank);
        if (median > kOccupiedMedian) {
            result[cell] = median;
        }
    });
    grid.swap(result);
}

}  // namespace vexa::algorithm::detail
