// Axis-aligned and oriented rectangles over two-element Eigen vectors (float or int scalars).
// An oriented rectangle caches its axis-aligned bounds; whoever fills start, end and halfWidth
// directly calls reset() before reading x, y, width or height.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include <Eigen/Core>

namespace vexa::core::detail {

template <class V>
class _Rectangle {
public:
    typedef typename V::Scalar Scalar;

    _Rectangle() : x_(0), y_(0), width_(0), height_(0) {}
    _Rectangle(Scalar x, Scalar y, Scalar width, Scalar height)
        : x_(x), y_(y), width_(width), height_(height) {}

    // The minimum corner; the maximum corner is (x + width, y + height).
    Scalar x() const { return x_; }
    Scalar& x() { return x_; }
    Scalar y() const { return y_; }
    Scalar& y() { return y_; }
    Scalar width() const { return width_; }
    Scalar& width() { return width_; }
    Scalar height() const { return height_; }
    Scalar& height() { return height_; }

    // No area: width and height both at most the scalar's epsilon. A rectangle of zero width but
    // positive height is not empty.
    bool empty() const {
        const Scalar epsilon = std::numeric_limits<Scalar>::epsilon();
        return width_ <= epsilon && height_ <= epsilon;
    }

private:
    Scalar x_;
    Scalar y_;
    Scalar width_;
    Scalar height_;
};

// The band of half-width halfWidth on both sides of the segment from start to end.
template <class V>
class _OrientedRectangle {
public:
    typedef typename V::Scalar Scalar;

    _OrientedRectangle() : start_(V::Zero()), end_(V::Zero()), halfWidth_(0) {}
    _OrientedRectangle(const V& start, const V& end, Scalar halfWidth)
        : start_(start), end_(end), halfWidth_(halfWidth) {
        reset();
    }

    const V& start() const { return start_; }
    V& start() { return start_; }
    const V& end() const { return end_; }
    V& end() { return end_; }
    Scalar halfWidth() const { return halfWidth_; }
    Scalar& halfWidth() { return halfWidth_; }

    // The cached bounding rectangle, valid after reset().
    Scalar x() const { return bounds_.x(); }
    Scalar& x() { return bounds_.x(); }
    Scalar y() const { return bounds_.y(); }
    Scalar& y() { return bounds_.y(); }
    Scalar width() const { return bounds_.width(); }
    Scalar& width() { return bounds_.width(); }
    Scalar height() const { return bounds_.height(); }
    Scalar& height() { return bounds_.height(); }

    // Recomputes the bounding rectangle of the band's four corners, in float arithmetic.
    void reset() {
        const float sx = static_cast<float>(start_.x()), sy = static_cast<float>(start_.y());
        const float ex = static_cast<float>(end_.x()), ey = static_cast<float>(end_.y());
        const float angle = std::atan2(ey - sy, ex - sx);
        const float s = static_cast<float>(halfWidth_) * std::sin(angle);
        const float c = static_cast<float>(halfWidth_) * std::cos(angle);

        const float minX = std::min({sx - s, sx + s, ex - s, ex + s});
        const float maxX = std::max({sx - s, sx + s, ex - s, ex + s});
        const float minY = std::min({sy - c, sy + c, ey - c, ey + c});
        const float maxY = std::max({sy - c, sy + c, ey - c, ey + c});
        bounds_ = _Rectangle<V>(static_cast<Scalar>(minX), static_cast<Scalar>(minY),
                                static_cast<Scalar>(maxX - minX), static_cast<Scalar>(maxY - minY));
    }

private:
    V start_;
    V end_;
    Scalar halfWidth_;
    _Rectangle<V> bounds_;
};

}  // namespace vexa::core::detail
