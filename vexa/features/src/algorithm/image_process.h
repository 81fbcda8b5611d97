// Smoothing filters over grids of signed 8-bit cells stored row after row, as used to clean map
// noise.
#pragma once

#include <vector>

namespace vexa::algorithm {

class ImageProcess {
public:
    // The thresholded median over (2k + 1)^2 windows, k = windowSize: an interior cell below -3
    // whose window holds no value within -3..3 takes the window's median when that median is
    // above 22. Runs only when rows * cols matches the cells and k is odd with 2k below both
    // rows and cols; border cells never change.
    static void optimizedMedianFilter(int rows, int cols, int windowSize,
                                      std::vector<signed char>& cells);
};

namespace detail {

// The window precondition every map filter shares: k at least 0, odd, and 2k below both rows
// and cols.
bool filter_window_fits(int k, int rows, int cols);

}  // namespace detail

}  // namespace vexa::algorithm
