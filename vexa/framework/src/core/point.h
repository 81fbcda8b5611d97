// A planar point in metres, single precision, as carried in line and area records.
#pragma once

namespace vexa::core {

class Point {
public:
    Point() : x_(0), y_(0) {}
    Point(float x, float y) : x_(x), y_(y) {}

    float x() const { return x_; }
    float& x() { return x_; }
    float y() const { return y_; }
    float& y() { return y_; }

private:
    float x_;
    float y_;
};

}  // namespace vexa::core
