/*
 * Stores an occupancy grid in BitmapMapImpl and exposes it through the BitmapMap handle, whose
 * methods each fetch the implementation with requireImpl_ and forward the call. setMapData and
 * resize both route their geometry through setGeometry_, which keeps position, dimension,
 * resolution and area in step. Cell reads and writes go through cellIndex_, which checks row and
 * column against the dimension and the resulting index against the stored bytes.
 */
#include "features/location_provider/bitmap_map.h"

#include <algorithm>

#include <boost/make_shared.hpp>

namespace vexa::features::location_provider {
namespace detail {

BitmapMapImpl::BitmapMapImpl()
    : position_(Eigen::Vector2f::Zero()),
      dimension_(Eigen::Vector2i::Zero()),
      resolution_(Eigen::Vector2f::Zero()),
      timestamp_(0) {}

// Once the dimension is zero, every cellIndex_ lookup fails, so getCellRaw returns 0 until new
// geometry is set.
void BitmapMapImpl::clear() {
    dimension_ = Eigen::Vector2i::Zero();
    area_.width() = 0;
    area_.height() = 0;
    timestamp_ = 0;
    data_.clear();
}

void BitmapMapImpl::setMapData(float x, float y, int width, int height, float resolution,
                               const std::vector<std::uint8_t>& data, std::uint64_t timestamp) {
    // The geometry is set before the data is stored, so the area matches the new width and height;
    // the data is copied as given.
    setGeometry_(x, y, width, height, resolution);
    data_ = data;
    timestamp_ = timestamp;
}

void BitmapMapImpl::setMapPosition(float x, float y) {
    position_ = Eigen::Vector2f(x, y);
}

void BitmapMapImpl::setTimestamp(std::uint64_t timestamp) {
    timestamp_ = timestamp;
}

void BitmapMapImpl::resize(const Eigen::Vector2f& position, const Eigen::Vector2i& dimension,
                           float resolution) {
    setGeometry_(position.x(), position.y(), dimension.x(), dimension.y(), resolution);
    // Negative dimensions count as 0, so the data becomes empty instead of the product wrapping to
    // a huge size. Example: dimension (4, 3) gives 12 bytes, and (-2, 3) gives 0.
    data_.resize(static_cast<std::size_t>(std::max(dimension.x(), 0)) *
                 static_cast<std::size_t>(std::max(dimension.y(), 0)));
}

void BitmapMapImpl::setCellRaw(unsigned int row, unsigned int column, unsigned char value) {
    std::size_t index = 0;
    if (cellIndex_(row, column, index)) {
        data_[index] = value;
    }
}

unsigned char BitmapMapImpl::getCellRaw(unsigned int row, unsigned int column) const {
    std::size_t index = 0;
    // A cell outside the grid or the data reads as 0, the same byte that resize puts into a newly
    // added cell.
    return cellIndex_(row, column, index) ? data_[index] : 0;
}

void BitmapMapImpl::setGeometry_(float x, float y, int width, int height, float resolution) {
    position_ = Eigen::Vector2f(x, y);
    dimension_ = Eigen::Vector2i(width, height);
    // Both axes get the same resolution because cells are square; the JSON writer stores only the
    // x value.
    resolution_ = Eigen::Vector2f(resolution, resolution);
    // Example: x=1, y=2, width 100, height 50 and resolution 0.05 give the area (1, 2, 5, 2.5).
    area_ = RectangleF(x, y, static_cast<float>(width) * resolution,
                       static_cast<float>(height) * resolution);
}

bool BitmapMapImpl::cellIndex_(unsigned int row, unsigned int column, std::size_t& index) const {
    const int width = dimension_.x();
    const int height = dimension_.y();
    // Row and column are unsigned, so a negative value from a caller arrives as a large number and
    // fails this check. The casts are sound because width and height are positive at this point.
    if (width <= 0 || height <= 0 || row >= static_cast<unsigned int>(height) ||
        column >= static_cast<unsigned int>(width)) {
        return false;
    }
    // setMapData stores data of any length, so the grid may reach beyond it.
    index = static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + column;
    return index < data_.size();
}

}  // namespace detail

BitmapMap::BitmapMap() {
    nameHandleClass_(this);
}

BitmapMap::BitmapMap(const boost::shared_ptr<detail::BitmapMapImpl>& impl) : Map(impl) {
    nameHandleClass_(this);
}

BitmapMap BitmapMap::createMap() {
    return BitmapMap(boost::make_shared<detail::BitmapMapImpl>());
}

int BitmapMap::getMapFormat() const {
    return requireImpl_<detail::BitmapMapImpl>()->getMapFormat();
}

void BitmapMap::clear() {
    requireImpl_<detail::BitmapMapImpl>()->clear();
}

void BitmapMap::setMapData(float x, float y, int width, int height, float resolution,
                           const std::vector<std::uint8_t>& data, std::uint64_t timestamp) {
    requireImpl_<detail::BitmapMapImpl>()->setMapData(x, y, width, height, resolution, data,
                                                      timestamp);
}

void BitmapMap::setMapPosition(float x, float y) {
    requireImpl_<detail::BitmapMapImpl>()->setMapPosition(x, y);
}

void BitmapMap::setTimestamp(std::uint64_t timestamp) {
    requireImpl_<detail::BitmapMapImpl>()->setTimestamp(timestamp);
}

void BitmapMap::resize(const Eigen::Vector2f& position, const Eigen::Vector2i& dimension,
                       float resolution) {
    requireImpl_<detail::BitmapMapImpl>()->resize(position, dimension, resolution);
}

void BitmapMap::setCellRaw(unsigned int row, unsigned int column, unsigned char value) {
    requireImpl_<detail::BitmapMapImpl>()->setCellRaw(row, column, value);
}

unsigned char BitmapMap::getCellRaw(unsigned int row, unsigned int column) const {
    return requireImpl_<detail::BitmapMapImpl>()->getCellRaw(row, column);
}

}  // namespace vexa::features::location_provider
