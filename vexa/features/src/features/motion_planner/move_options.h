// How a move is carried out: the navigation mode, flags, and settings that are sent only when
// the caller sets them.
#pragma once

#include <cstdint>

#include <boost/optional/optional.hpp>

namespace vexa::features::motion_planner {

// The robot defines the modes; the kit only derives 1 and 2 from the key-point flags when a
// request arrives with mode 0 (see the JSON form).
enum NavigationMode : std::int32_t {
    NavigationModeDefault = 0,
    NavigationModeKeyPoints = 1,
    NavigationModeKeyPointsWithObstacleAvoidance = 2,
};

// A bit set. Bit 0x100 has no name and no JSON form carries it.
enum MoveOptionFlag : std::int32_t {
    MoveOptionFlagNone = 0,
    MoveOptionFlagAppending = 0x1,
    MoveOptionFlagMilestone = 0x2,
    MoveOptionFlagNoSmooth = 0x4,
    MoveOptionFlagKeyPoints = 0x8,
    MoveOptionFlagPrecise = 0x10,
    MoveOptionFlagWithYaw = 0x20,
    MoveOptionFlagReturnUnreachableDirectly = 0x40,
    MoveOptionFlagKeyPointsWithOA = 0x80,
    MoveOptionFlagFailRetryCount = 0x200,
    MoveOptionFlagFindPathIgnoringDynamicObstacles = 0x400,
};

struct MoveOptions {
    MoveOptions() {}
    // The optional settings stay unset.
    MoveOptions(NavigationMode navigationMode, MoveOptionFlag moveFlags)
        : mode(navigationMode), flags(moveFlags) {}

    // True when every bit of `flag` is set, so always true for no bits.
    bool hasFlag(MoveOptionFlag flag) const { return (flags & flag) == flag; }
    void addFlag(MoveOptionFlag flag) { flags = static_cast<MoveOptionFlag>(flags | flag); }

    NavigationMode mode = NavigationModeDefault;
    MoveOptionFlag flags = MoveOptionFlagNone;
    // Unset optionals start with zeroed storage: boost::optional copies a scalar's storage
    // whether it is set or not, and copying uninitialized bytes is what GCC warns about.
    boost::optional<double> speed_ratio{false, 0.0};
    boost::optional<std::int32_t> fail_retry_count{false, 0};
    boost::optional<double> yaw{false, 0.0};
    boost::optional<double> acceptable_precision{false, 0.0};
};

}  // namespace vexa::features::motion_planner
