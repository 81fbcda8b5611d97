// A one-step movement direction for short manual moves. Values past TURNLEFT arrive from callers
// that cast integers; such a Direction tests false so it can be refused before it is sent.
#pragma once

#include <cstdint>

namespace vexa::core {

enum ACTION_DIRECTION : std::int32_t {
    FORWARD = 0,
    BACKWARD = 1,
    TURNRIGHT = 2,
    TURNLEFT = 3,
};

class Direction {
public:
    explicit Direction(ACTION_DIRECTION direction) : direction_(direction) {}

    ACTION_DIRECTION direction() const { return direction_; }
    ACTION_DIRECTION& direction() { return direction_; }

    // Negative values wrap to large unsigned numbers and so test false as well.
    explicit operator bool() const { return static_cast<std::uint32_t>(direction_) <= TURNLEFT; }

private:
    ACTION_DIRECTION direction_;
};

}  // namespace vexa::core
