/*
 * Converts move options to and from JSON. The flag bits go through one name table in both
 * directions. The record then lists each member with the form that decides which JSON kinds it
 * accepts. Reading ends with one repair step that sets the navigation mode from the key-point
 * flags when the mode came in as 0.
 */
#include "features/motion_planner/move_options_json.h"

#include "system/serialization/json_enum_names.h"
#include "system/serialization/json_member_forms.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

using namespace vexa::features::motion_planner;

namespace {

// In bit order, which is the order the names are written in.
constexpr JsonEnumName<MoveOptionFlag> kMoveOptionFlagNames[] = {
    {MoveOptionFlagAppending, "appending"},
    {MoveOptionFlagMilestone, "milestone"},
    {MoveOptionFlagNoSmooth, "no_smooth"},
    {MoveOptionFlagKeyPoints, "key_points"},
    {MoveOptionFlagPrecise, "precise"},
    {MoveOptionFlagWithYaw, "with_yaw"},
    {MoveOptionFlagReturnUnreachableDirectly, "return_unreachable_directly"},
    {MoveOptionFlagKeyPointsWithOA, "key_points_with_oa"},
    {MoveOptionFlagFailRetryCount, "fail_retry_count"},
    {MoveOptionFlagFindPathIgnoringDynamicObstacles, "find_path_ignoring_dynamic_obstacles"},
};
// Checked at compile time, so a row added out of place fails the build; serialize walks the table,
// so the table order is the order of the written array.
static_assert(json_enum_names_in_order(kMoveOptionFlagNames), "flag rows must stand in bit order");

}  // namespace

// Example: 0x9 gives ["appending", "key_points"], while 0 or 0x100 alone gives an empty array
// rather than null.
Json::Value Serializer<MoveOptionFlag>::serialize(const MoveOptionFlag& value) {
    Json::Value names(Json::arrayValue);
    for (const auto& flag : kMoveOptionFlagNames) {
        // Every row holds a single bit, so any overlap means that bit is set.
        if ((value & flag.value) != 0) {
            names.append(flag.name);
        }
    }
    return names;
}

MoveOptionFlag Serializer<MoveOptionFlag>::deserialize(const Json::Value& value) {
    // A default MoveOptions is used only for its zero flags and for addFlag, which ORs the bit in
    // and casts the result back to the enum.
    MoveOptions flags;
    if (!value.isArray()) {
        // Null, objects, strings and numbers all land here as MoveOptionFlagNone.
        return flags.flags;
    }
    for (const Json::Value& name : value) {
        // A null row pointer means the entry matched no name and is skipped; a repeated name sets
        // the same bit again, so duplicates change nothing.
        if (const auto* flag = detail::find_enum_row(kMoveOptionFlagNames, name)) {
            flags.addFlag(flag->value);
        }
    }
    return flags.flags;
}

VEXA_JSON_RECORD_FIELDS(MoveOptions, options) {
    field("flags", options.flags);
    // The mode travels as its plain number, so modes with no enumerator still pass through.
    field("mode", options.mode, JsonEnumNumberForm<NavigationMode>());
    field("speed_ratio", options.speed_ratio, JsonIfNumberForm<double>());
    field("fail_retry_count", options.fail_retry_count, JsonIfInt32Form());
    field("yaw", options.yaw);
    field("acceptable_precision", options.acceptable_precision);
}

Json::Value Serializer<MoveOptions>::serialize(const MoveOptions& value) {
    return write_json_record(value);
}

// Older callers ask for key-point navigation by flag alone and leave the mode at 0.
MoveOptions Serializer<MoveOptions>::deserialize(const Json::Value& value) {
    MoveOptions options = read_json_record<MoveOptions>(value, true);
    // Example: mode 0 with ["key_points"] becomes mode 1, and with ["key_points",
    // "key_points_with_oa"] becomes mode 2. "key_points_with_oa" alone leaves mode 0, and a
    // nonzero mode is never touched.
    if (options.mode == NavigationModeDefault && options.hasFlag(MoveOptionFlagKeyPoints)) {
        options.mode = options.hasFlag(MoveOptionFlagKeyPointsWithOA)
                           ? NavigationModeKeyPointsWithObstacleAvoidance
                           : NavigationModeKeyPoints;
    }
    return options;
}

}  // namespace vexa::system::serialization::json
