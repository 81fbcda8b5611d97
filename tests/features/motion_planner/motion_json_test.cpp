/*
 * Round-trips the motion-planner and schedule option types through their JSON serializers,
 * checking the exact compact text each value writes and what malformed or wrongly typed input
 * reads back as. The helpers read<T> and written<T> wrap Serializer<T> with the support parse and
 * compact functions, so most cases compare plain strings. Strict enumerations throw
 * std::invalid_argument on anything but their names, while lenient ones fall back to an unknown
 * value. Optional members are written only once set, and a value of the wrong JSON kind is mostly
 * dropped on reading rather than converted.
 */
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/uuid/string_generator.hpp>

#include "features/motion_planner/back_from_tag_options_json.h"
#include "features/motion_planner/elevator_options_json.h"
#include "features/motion_planner/go_home_options_json.h"
#include "features/motion_planner/motion_planner_codes_json.h"
#include "features/motion_planner/move_options_json.h"
#include "features/motion_planner/path_json.h"
#include "features/motion_planner/recover_localization_options_json.h"
#include "features/motion_planner/rotate_action_options_json.h"
#include "features/schedule/motion_status_report_json.h"
#include "features/schedule/neighbor_device_report_json.h"
#include "features/sweep_motion_planner/sweep_motion_options_json.h"
#include "features/system_resource/laser_scan_json.h"
#include "support/json_form.h"
#include "support/json_values.h"
#include "support/print_optional.h"
#include "system/serialization/json_bytes_serializer.h"

namespace vexa::system::serialization::json {
namespace {

using namespace vexa::features::motion_planner;
using vexa::test::compact;
using vexa::test::expectJsonForm;
using vexa::test::parse_json;

template <typename T>
T read(const std::string& text) {
    return Serializer<T>::deserialize(parse_json(text));
}

template <typename T>
std::string written(const T& value) {
    return compact(Serializer<T>::serialize(value));
}

// Expects the enumerators to run 0, 1, … in the order of names: each index writes its name and
// that name reads back as the index. Failures are labelled with the first name so the enumeration
// at fault can be told apart.
template <typename E>
void expect_strict_names(const std::vector<const char*>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(Serializer<E>::serialize(static_cast<E>(i)), Json::Value(names[i]));
        EXPECT_EQ(Serializer<E>::deserialize(Json::Value(names[i])), static_cast<E>(i));
    }
    // -1 and names.size() lie one step outside either end and must throw on writing.
    for (int outside : {-1, static_cast<int>(names.size())}) {
        EXPECT_THROW(Serializer<E>::serialize(static_cast<E>(outside)), std::invalid_argument)
            << names[0] << ": " << outside;
    }
    // "Dock" differs from "dock" only by case, so names must match exactly; "0" shows an index is
    // not accepted in place of a name.
    for (const char* text : {R"("unknown")", R"("Dock")", "0", "null", "[]"}) {
        EXPECT_THROW(read<E>(text), std::invalid_argument) << names[0] << ": " << text;
    }
}

TEST(MotionJsonTest, StrictEnumerationsRefuseAnythingOutsideTheirNames) {
    expect_strict_names<GoHomeFlag>({"dock", "no_dock"});
    expect_strict_names<VelocityControlFlag>(
        {"monitored_by_localization_quality", "not_monitored"});
    expect_strict_names<ElevatorDoor>({"front_door", "rear_door"});
    expect_strict_names<ElevatorStoppingYaw>({"face_to_front_door", "face_to_rear_door"});
    expect_strict_names<PoseToElevatorCalcFlag>(
        {"calc_pose_relation_with_point", "calc_pose_relation_with_block"});
}

// Index 4, one past the last name, writes as the unknown name for both enumerations, but on
// reading only the movement reader turns every unreadable value into Unknown; the relation reader
// still throws on a non-string.
TEST(MotionJsonTest, LenientEnumerationsFallBackToUnknown) {
    const std::vector<const char*> relations = {"unknown", "in_elevator", "close_to_elevator",
                                                "out_of_elevator", "unknown"};
    for (std::size_t i = 0; i < relations.size(); ++i) {
        const auto relation = static_cast<PositionalRelationToElevator>(i);
        EXPECT_EQ(Serializer<PositionalRelationToElevator>::serialize(relation),
                  Json::Value(relations[i]));
        // Index 4 writes "unknown" and so reads back as 0, not 4, hence the switch at i < 4.
        EXPECT_EQ(read<PositionalRelationToElevator>('"' + std::string(relations[i]) + '"'),
                  i < 4 ? relation : 0);
    }
    // "In_elevator" matches no name because of its case and falls back to 0, whereas a number is
    // refused outright.
    EXPECT_EQ(read<PositionalRelationToElevator>(R"("In_elevator")"), 0);
    EXPECT_THROW(read<PositionalRelationToElevator>("1"), std::invalid_argument);

    const std::vector<const char*> movements = {"Unknown", "NoMove", "RotateOnly", "Any",
                                                "Unknown"};
    for (std::size_t i = 0; i < movements.size(); ++i) {
        const auto movement = static_cast<RecoverLocalizationMovement>(i);
        EXPECT_EQ(Serializer<RecoverLocalizationMovement>::serialize(movement),
                  Json::Value(movements[i]));
    }
    EXPECT_EQ(read<RecoverLocalizationMovement>(R"("RotateOnly")"),
              RecoverLocalizationMovementRotateOnly);
    // Lower-case "any", the bare index 2 and null all give Unknown without throwing, so only the
    // exact capitalised name selects a movement.
    for (const char* text : {R"("any")", "2", "null"}) {
        EXPECT_EQ(read<RecoverLocalizationMovement>(text), RecoverLocalizationMovementUnknown)
            << text;
    }
}

// Bit 0x100 has no name, so it is dropped on writing and cannot come back on reading.
TEST(MotionJsonTest, MoveFlagsTravelAsNamesInBitOrder) {
    const struct {
        int bits;
        const char* text;
    } rows[] = {
        {0x1 | 0x400, R"(["appending","find_path_ignoring_dynamic_obstacles"])"},
        {0x100, "[]"},
        {0, "[]"},
        {0x7FF, R"(["appending","milestone","no_smooth","key_points","precise","with_yaw",
                    "return_unreachable_directly","key_points_with_oa","fail_retry_count",
                    "find_path_ignoring_dynamic_obstacles"])"},
    };
    for (const auto& row : rows) {
        const auto flags = static_cast<MoveOptionFlag>(row.bits);
        EXPECT_EQ(written(flags), compact(parse_json(row.text))) << row.bits;
        // 0x7FF therefore reads back as 0x6FF, and 0x100 alone as 0.
        EXPECT_EQ(read<MoveOptionFlag>(row.text), row.bits & ~0x100) << row.text;
    }
    // The number 1, the unknown name "sideways" and null are skipped, leaving only "precise",
    // 0x10; a bare string instead of an array reads as no flags.
    EXPECT_EQ(read<MoveOptionFlag>(R"([1,"precise","sideways",null])"), 0x10);
    EXPECT_EQ(read<MoveOptionFlag>(R"("precise")"), 0);
}

TEST(MotionJsonTest, MoveOptionsWriteOptionalSettingsOnlyWhenSet) {
    MoveOptions options(NavigationModeDefault, static_cast<MoveOptionFlag>(
                                                   MoveOptionFlagAppending |
                                                   MoveOptionFlagFindPathIgnoringDynamicObstacles));
    EXPECT_EQ(written(options),
              R"({"flags":["appending","find_path_ignoring_dynamic_obstacles"],"mode":0})");

    // Mode 5 has no enumerator here and is still written as a number; the four optional settings
    // follow flags and mode in a fixed order once set.
    options.mode = static_cast<NavigationMode>(5);
    options.speed_ratio = 0.5;
    options.fail_retry_count = -2;
    options.yaw = 1.5;
    options.acceptable_precision = 0.25;
    expectJsonForm(options, R"({"flags":["appending","find_path_ignoring_dynamic_obstacles"],
                               "mode":5,"speed_ratio":0.5,"fail_retry_count":-2,"yaw":1.5,
                               "acceptable_precision":0.25})");
}

// The mode comes from the flags when the text gives 0 or no mode: key_points alone gives 1, with
// key_points_with_oa it gives 2, and key_points_with_oa alone gives nothing. A nonzero mode, 3
// here, wins over the flags.
TEST(MotionJsonTest, MoveOptionsDeriveTheModeFromKeyPointFlags) {
    const struct {
        const char* text;
        int mode;
    } cases[] = {
        {R"({"flags":["key_points"]})", 1},
        {R"({"flags":["key_points","key_points_with_oa"]})", 2},
        {R"({"flags":["key_points","key_points_with_oa"],"mode":3})", 3},
        {R"({"flags":["key_points_with_oa"]})", 0},
        {R"({"flags":["key_points"],"mode":0})", 1},
        {R"({})", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read<MoveOptions>(c.text).mode, c.mode) << c.text;
    }
}

// A setting is kept only when its JSON value has the expected kind: "fast" is dropped but the
// integer 2 is taken as 2.0; 2.0 is taken as the integer 2 but 2.5 and 3000000000, past the int
// range, are dropped. yaw and acceptable_precision read null as 0.0.
TEST(MotionJsonTest, MoveOptionsTakeOptionalSettingsOnlyOfTheirKind) {
    const struct {
        const char* text;
        const char* readBack;
    } cases[] = {
        {R"({"speed_ratio":"fast"})", R"({"flags":[],"mode":0})"},
        {R"({"speed_ratio":2})", R"({"flags":[],"mode":0,"speed_ratio":2.0})"},
        {R"({"fail_retry_count":2.5})", R"({"flags":[],"mode":0})"},
        {R"({"fail_retry_count":2.0})", R"({"flags":[],"mode":0,"fail_retry_count":2})"},
        {R"({"fail_retry_count":3000000000})", R"({"flags":[],"mode":0})"},
        {R"({"yaw":null})", R"({"flags":[],"mode":0,"yaw":0.0})"},
        {R"({"acceptable_precision":null})", R"({"flags":[],"mode":0,"acceptable_precision":0.0})"},
        {"null", R"({"flags":[],"mode":0})"},
    };
    for (const auto& c : cases) {
        vexa::test::expectJsonReadsAs<MoveOptions>(c.text, c.readBack);
    }
    // A non-object document and a string yaw are not dropped but throw Json::LogicError.
    EXPECT_THROW(read<MoveOptions>("[1]"), Json::LogicError);
    EXPECT_THROW(read<MoveOptions>(R"({"yaw":"left"})"), Json::LogicError);
}

TEST(MotionJsonTest, GoHomeOptionsKeepDefaultsOfAbsentMembers) {
    GoHomeOptions home(GoHomeFlagNoDock, MoveOptions(), true, 3);
    home.stop_distance_if_no_dock = 0.75f;
    expectJsonForm(home, R"({"flag":"no_dock","move_options":{"flags":[],"mode":0},
                            "back_to_landing":true,"charging_retry_count":3,
                            "stop_distance_if_no_dock":0.75})");
    // An empty object reads as flag dock with empty move options, and values of the wrong kind for
    // the three optional members (1 for a bool, "3" for a count, true for a distance) leave them
    // unset.
    const char* const defaults = R"({"flag":"dock","move_options":{"flags":[],"mode":0}})";
    vexa::test::expectJsonReadsAs<GoHomeOptions>("{}", defaults);
    vexa::test::expectJsonReadsAs<GoHomeOptions>(
        R"({"back_to_landing":1,"charging_retry_count":"3","stop_distance_if_no_dock":true})",
        defaults);

    // The flag is strict both ways: index 2 throws on writing, and an unknown name, a number or
    // null throws on reading, although an absent flag reads as dock.
    home.flag = static_cast<GoHomeFlag>(2);
    EXPECT_THROW(Serializer<GoHomeOptions>::serialize(home), std::invalid_argument);
    for (const char* text : {R"({"flag":"home"})", R"({"flag":1})", R"({"flag":null})"}) {
        EXPECT_THROW(read<GoHomeOptions>(text), std::invalid_argument) << text;
    }
}

TEST(MotionJsonTest, RotateAndBackUpOptions) {
    RotateActionOptions rotate;
    // Both bools are always written; timeout_in_ms appears only once set and then comes first. On
    // reading, 1 is not taken as a bool nor "9" as a timeout.
    expectJsonForm(rotate,
                   R"({"if_rotate_circumcircle_collide":false,"wait_after_can_rotate":false})");
    rotate.timeout_in_ms = 1500;
    rotate.wait_after_can_rotate = true;
    expectJsonForm(rotate, R"({"timeout_in_ms":1500,"if_rotate_circumcircle_collide":false,
                              "wait_after_can_rotate":true})");
    const RotateActionOptions loose =
        read<RotateActionOptions>(R"({"if_rotate_circumcircle_collide":1,"timeout_in_ms":"9"})");
    EXPECT_FALSE(loose.if_rotate_circumcircle_collide);
    EXPECT_FALSE(loose.timeout_in_ms);

    BackFromTagOptions back;
    back.backup_mode = 2;
    // backup_mode is written even when it is the only member set; the visual tag pose nests its
    // tag ids and all six pose components.
    expectJsonForm(back, R"({"backup_mode":2})");
    back.backup_distance = 0.5f;
    back.back_up_angle = -0.25f;
    back.visual_tag_pose = vexa::core::VisualTagPose{{7}, vexa::core::Pose()};
    expectJsonForm(back, R"({"backup_mode":2,"backup_distance":0.5,"back_up_angle":-0.25,
                            "visual_tag_pose":{"tagIds":[7],"pose":{"x":0.0,"y":0.0,"z":0.0,
                                               "yaw":0.0,"pitch":0.0,"roll":0.0}}})");
    // A string distance is dropped, while null for the angle reads as a set 0.0.
    const BackFromTagOptions texts =
        read<BackFromTagOptions>(R"({"backup_distance":"far","back_up_angle":null})");
    EXPECT_FALSE(texts.backup_distance);
    EXPECT_EQ(texts.back_up_angle, 0.0f);
}

// Options with nothing set write JSON null rather than an empty object, and null reads back with
// all three members unset.
TEST(MotionJsonTest, RecoverLocalizationOptionsWithNothingSetAreNull) {
    EXPECT_EQ(Serializer<RecoverLocalizationOptions>::serialize(RecoverLocalizationOptions()),
              Json::Value());
    const RecoverLocalizationOptions none = read<RecoverLocalizationOptions>("null");
    EXPECT_FALSE(none.max_recover_time || none.recover_movement_type || none.observation);

    // A numeric movement falls back to Unknown instead of throwing, and a fractional time is
    // truncated, 2.7 to 2, whereas MoveOptions drops a fractional retry count; a string time is
    // dropped.
    const RecoverLocalizationOptions wrongMovement =
        read<RecoverLocalizationOptions>(R"({"recover_movement_type":5,"max_recover_time":2.7})");
    EXPECT_EQ(wrongMovement.recover_movement_type, RecoverLocalizationMovementUnknown);
    EXPECT_EQ(wrongMovement.max_recover_time, 2);
    EXPECT_FALSE(read<RecoverLocalizationOptions>(R"({"max_recover_time":"9"})").max_recover_time);

    RecoverLocalizationOptions options(5000);
    options.recover_movement_type = RecoverLocalizationMovementAny;
    options.observation = vexa::features::system_resource::LaserScan(
        std::vector<vexa::core::LaserPoint>{{1.0f, 0.5f, true}});
    const RecoverLocalizationOptions read = Serializer<RecoverLocalizationOptions>::deserialize(
        Serializer<RecoverLocalizationOptions>::serialize(options));
    EXPECT_EQ(read.max_recover_time, 5000);
    EXPECT_EQ(read.recover_movement_type, RecoverLocalizationMovementAny);
    ASSERT_TRUE(read.observation);
    ASSERT_EQ(read.observation->getLaserPoints().size(), 1u);
    EXPECT_EQ(read.observation->getLaserPoints()[0].angle(), 0.5f);
}

TEST(MotionJsonTest, RecoverLocalizationKeepsAnObservationWithoutAScan) {
    // What the laser-scan reader gives for points that are not whole records: no scan.
    Json::Value torn;
    torn["laser_points"] =
        Serializer<std::vector<std::uint8_t>>::serialize(std::vector<std::uint8_t>(13, 1));
    RecoverLocalizationOptions options(100);
    options.observation = Serializer<vexa::features::system_resource::LaserScan>::deserialize(torn);

    // The empty scan writes as null, yet reading that null member gives a set observation holding
    // an empty scan, not an unset one as a wholly null document does.
    const Json::Value json = Serializer<RecoverLocalizationOptions>::serialize(options);
    EXPECT_EQ(json["observation"], Json::Value());
    const RecoverLocalizationOptions read =
        Serializer<RecoverLocalizationOptions>::deserialize(json);
    EXPECT_EQ(read.max_recover_time, 100);
    ASSERT_TRUE(read.observation);
    EXPECT_FALSE(read.observation->getImpl());
}

// Both door settings and flags are written even at their defaults; timeout_in_ms and
// use_conservative_mode appear only once set.
TEST(MotionJsonTest, ElevatorOptions) {
    EnterElevatorActionOptions enter;
    expectJsonForm(enter, R"({"elevator_door_flag":"front_door",
                             "elevator_stopping_yaw":"face_to_front_door","flags":[]})");
    enter.timeout_in_ms = 60000;
    enter.use_conservative_mode = false;
    enter.elevator_door_flag = ElevatorDoorRear;
    enter.elevator_stopping_yaw = ElevatorStoppingYawFaceToRearDoor;
    enter.flags = MoveOptionFlagPrecise;
    expectJsonForm(enter, R"({"timeout_in_ms":60000,"use_conservative_mode":false,
                             "elevator_door_flag":"rear_door",
                             "elevator_stopping_yaw":"face_to_rear_door","flags":["precise"]})");

    LeaveElevatorActionOptions leave;
    leave.arrive_door_timeout_in_ms = 10;
    leave.on_elevator_door_timeout_in_ms = 20;
    leave.if_need_reach_milestone = false;
    leave.move_options.addFlag(MoveOptionFlagMilestone);
    expectJsonForm(leave, R"({"arrive_door_timeout_in_ms":10,"on_elevator_door_timeout_in_ms":20,
                             "elevator_door_flag":"front_door","if_need_reach_milestone":false,
                             "move_options":{"flags":["milestone"],"mode":0}})");

    // The integer 0 is not taken as a bool, so if_need_reach_milestone keeps its default true.
    const LeaveElevatorActionOptions defaults =
        read<LeaveElevatorActionOptions>(R"({"if_need_reach_milestone":0})");
    EXPECT_TRUE(defaults.if_need_reach_milestone);
    EXPECT_EQ(defaults.elevator_door_flag, ElevatorDoorFront);
    EXPECT_EQ(defaults.move_options.flags, MoveOptionFlagNone);
    EXPECT_THROW(read<EnterElevatorActionOptions>(R"({"elevator_door_flag":"side_door"})"),
                 std::invalid_argument);
}

// Each Location is written as an [x, y] pair without its third value, 9 in the first point; an
// empty list and a default Path both write null.
TEST(MotionJsonTest, PathsTravelAsPathPoints) {
    using vexa::core::Location;
    expectJsonForm(Path(std::vector<Location>{Location(1, 2.5, 9), Location(-3.25, 0, 0)}),
                   R"({"path_points":[[1.0,2.5],[-3.25,0.0]]})");
    expectJsonForm(Path(std::vector<Location>{}), R"({"path_points":null})");
    expectJsonForm(Path(), R"({"path_points":null})");
    // An object without path_points still reads as a Path that has an implementation.
    EXPECT_TRUE(read<Path>("{}").getImpl());

    RemotePathFinderResult result;
    result.path = Path(std::vector<Location>{Location(1, 1, 0)});
    result.result_type = RemotePathFinderResultTypeCancled;
    // The path points sit beside result_type in one object, and the type travels as its enumerator
    // name; an index without a name, 9 below, writes the Unknown name.
    expectJsonForm(result, R"({"path_points":[[1.0,1.0]],
                              "result_type":"RemotePathFinderResultTypeCancled"})");
    result.result_type = static_cast<RemotePathFinderResultType>(9);
    EXPECT_EQ(Serializer<RemotePathFinderResult>::serialize(result)["result_type"],
              Json::Value("RemotePathFinderResultTypeUnknown"));

    // Only an exact name is read: "Canceled" differs from the written "Cancled" and, like a number
    // or an absent member, gives 0, while the path is present in every case.
    const struct {
        const char* text;
        int type;
    } cases[] = {
        {R"({"result_type":"RemotePathFinderResultTypeSuccess"})", 1},
        {R"({"result_type":"RemotePathFinderResultTypeCanceled"})", 0},
        {R"({"result_type":2})", 0},
        {R"({})", 0},
    };
    for (const auto& c : cases) {
        const RemotePathFinderResult read =
            Serializer<RemotePathFinderResult>::deserialize(parse_json(c.text));
        EXPECT_EQ(read.result_type, c.type) << c.text;
        EXPECT_TRUE(read.path.getImpl()) << c.text;
    }
}

// region_ids is always written, and 4000000000, above the signed 32-bit range, keeps its exact
// value; spacing is optional and null reads as 0.0.
TEST(MotionJsonTest, SweepOptions) {
    vexa::features::SweepMotionOptions sweep;
    expectJsonForm(sweep, R"({"region_ids":[]})");
    sweep.region_ids = {3, 4000000000u, 1};
    sweep.spacing = 0.25f;
    expectJsonForm(sweep, R"({"region_ids":[3,4000000000,1],"spacing":0.25})");
    EXPECT_EQ(read<vexa::features::SweepMotionOptions>(R"({"spacing":null})").spacing, 0.0f);
}

// All six numbers and path_points are always written, each point as an {x, y} object rather than
// the [x, y] pairs of Path.
TEST(ScheduleJsonTest, ReportsTravelUnderTheirFieldNames) {
    using namespace vexa::features::schedule;
    MotionStatusReport motion;
    motion.x = 1.5f;
    motion.yaw = -0.5f;
    motion.omega = 0.25f;
    expectJsonForm(motion, R"({"x":1.5,"y":0.0,"yaw":-0.5,"vx":0.0,"vy":0.0,"omega":0.25,
                              "path_points":[]})");
    motion.path_points = {Eigen::Vector2f(1, 2), Eigen::Vector2f(0.5f, 0)};
    const std::string motionText = R"({"x":1.5,"y":0.0,"yaw":-0.5,"vx":0.0,"vy":0.0,"omega":0.25,
                                       "path_points":[{"x":1.0,"y":2.0},{"x":0.5,"y":0.0}]})";
    expectJsonForm(motion, motionText);

    NeighborDeviceReport neighbor;
    neighbor.device_id = boost::uuids::string_generator()("0123abcd-4567-89ab-cdef-0123456789ab");
    neighbor.timestamp = 4000000000u;
    neighbor.latency = 12;
    neighbor.status_flags = 0x80000001u;
    neighbor.robot_size = 0.5f;
    neighbor.motion_status = motion;
    // 2^53 + 1 is the first integer a double cannot hold, and local_time travels as a decimal
    // string; status_flags 0x80000001 stays a number, 2147483649.
    neighbor.local_time = (1ull << 53) + 1;
    expectJsonForm(neighbor, R"({"device_id":"0123abcd-4567-89ab-cdef-0123456789ab",
                                "timestamp":4000000000,"latency":12,"status_flags":2147483649,
                                "robot_size":0.5,"local_time":"9007199254740993",
                                "motion_status":)" +
                                 motionText + "}");
    // A missing device_id and a non-UUID string both fail in the UUID parser; catching by hand
    // checks the message as well as the type, and ADD_FAILURE reports a read that did not throw.
    for (const char* text : {R"({"timestamp":1})", R"({"device_id":"robot-7"})"}) {
        try {
            read<NeighborDeviceReport>(text);
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "invalid uuid string") << text;
        }
    }
}

}  // namespace
}  // namespace vexa::system::serialization::json
