#include "algorithm/image_process.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vexa::algorithm {

namespace {

// Cells within this band are known free or unknown; a window holding one is left alone.
constexpr int kNeutralLimit = 3;
// A median above this marks the window as occupied.
constexpr int kOccupiedMedian = 22;

}  // namespace

namespace detail {

bool filter_window_fits(int k, int rows, int cols) {
    // In 64 bits: the 2k of a window size above 2^30 must not wrap round and pass.
    const std::int64_t twiceK = 2 * static_cast<std::int64_t>(k);
    return k >= 0 && k % 2 == 1 && twiceK < rows && twiceK < cols;
}

}  // namespace detail

void ImageProcess::optimizedMedianFilter(int rows, int cols, int windowSize,
                                         std::vector<signed char>& cells) {
    const int k = windowSize;
    if (rows < 0 || cols < 0 ||
        static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols) != cells.size() ||
        !detail::filter_window_fits(k, rows, cols)) {
        return;
    }
    std::vector<signed char> filtered = cells;
    std::vector<signed char> window;
    window.reserve(static_cast<std::size_t>(2 * k + 1) * static_cast<std::size_t>(2 * k + 1));
    for (int r = k; r < rows - k; ++r) {
        for (int c = k; c < cols - k; ++c) {
            window.clear();
            bool neutral = false;
            for (int wr = r - k; wr <= r + k && !neutral; ++wr) {
                for (int wc = c - k; wc <= c + k; ++wc) {
                    const signed char value = cells[static_cast<std::size_t>(wr) * cols + wc];
                    if (value >= -kNeutralLimit && value <= kNeutralLimit) {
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
            if (median > kOccupiedMedian && cells[index] < -kNeutralLimit) {
                filtered[index] = median;
            }
        }
    }
    cells.swap(filtered);
}

}  // namespace vexa::algorithm
