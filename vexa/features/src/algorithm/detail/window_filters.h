// The square-window filters of the map noise filter over grids of signed 8-bit cells stored row
// after row. The window's half size comes from the controller's configuration, so the cost per
// cell must not grow with it: erosion and dilation run as separable running extremes, the
// medians over a histogram of the 256 cell values that slides with the window.
#pragma once

#include <vector>

namespace vexa::algorithm::detail {

// Each filter expects a window that fits (filter_window_fits) and width * height cells.

// Erosion, then dilation over the eroded grid: each cell becomes the smallest (then largest)
// value of itself and the cells within k rows and k columns of it, where the last row and the
// last column are filtered but never serve as neighbours.
void erode_then_dilate(std::vector<signed char>& grid, int width, int height, int k);

// Each interior cell (k <= r < height - k, k <= c < width - k) becomes the median of its
// (2k + 1)^2 window, the element at index count / 2 of the sorted values; border cells stay.
void plain_median(std::vector<signed char>& grid, int width, int height, int k);

// Each interior cell below -3 whose window holds no value within -3..3 becomes the window's
// median when that median is above 22; every other cell stays.
void thresholded_median(std::vector<signed char>& grid, int width, int height, int k);

}  // namespace vexa::algorithm::detail
