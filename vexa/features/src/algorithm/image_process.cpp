#include "algorithm/image_process.h"

#include <cstddef>
#include <cstdint>

#include "algorithm/detail/window_filters.h"

namespace vexa::algorithm {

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
    detail::thresholded_median(cells, cols, rows, k);
}

}  // namespace vexa::algorithm
