/*
 * Tests the depth-camera scan path of the Velmaris platform: the pure helpers first, then the
 * system resource end to end. The helpers covered are the per-camera rate gate, the tilt check,
 * stride choice, the legacy, level and tilted thinning modes, topic and type naming, default
 * filter heights, and depthCameraScanData, which chains projection, thinning and serialization.
 * Configuration tests cover loadDepthCameraConfig: reading cameras from the robot document and
 * writing caller settings back into it. The fixture drives publishDepthCamFrame through a
 * FakeAsyncClient that counts config reads, records write-backs and publications, and paces frames
 * with real sleeps so the rate gate lets one through.
 */
#include "vexa/robot_platforms/detail/features/velmaris_depth_camera_scan.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/make_shared.hpp>
#include <boost/optional/optional.hpp>
#include <boost/thread/thread_only.hpp>

#include "algorithm/scan_projection.h"
#include "features/location_provider/bitmap_map_json.h"
#include "message/depth_camera/flatten_depth_camera_scan_point_json.h"
#include "support/json_values.h"
#include "support/robot_platforms/fake_async_client.h"
#include "vexa/robot_platforms/detail/features/velmaris_system_resource_impl.h"

namespace vexa::robot_platforms::detail {
namespace {

using message::depth_camera::DepthCameraFrame;
using message::depth_camera::DepthCameraTransformParameters;
using message::depth_camera::FlattenDepthCameraScanPoint;
using message::depth_camera::LegacyFlattenDepthCameraScanPoint;
using vexa::test::FakeAsyncClient;

using vexa::test::parse_json;

// A scan whose point i has bearing i, so that kept points name their index; 'R' is a return,
// '.' none.
std::vector<FlattenDepthCameraScanPoint> depthScanPoints(const std::string& pattern) {
    // Each character of the pattern becomes one point, so the scan has exactly pattern.size()
    // points.
    std::vector<FlattenDepthCameraScanPoint> points;
    for (char point : pattern) {
        // size() before the push is the new point's index, so bearing i equals index i. A return
        // gets range 1.5 and a '.' gets 0, which the thinning functions treat as no return.
        points.push_back({point == 'R' ? 1.5f : 0.0f, static_cast<float>(points.size()), 0, 0});
    }
    return points;
}

// Templated so it reads both the current and the legacy point types, which both carry an angle.
template <class Point>
std::vector<int> depthScanIndices(const std::vector<Point>& points) {
    std::vector<int> indices;
    for (const Point& point : points) {
        // Bearings here are small whole numbers, which float holds exactly, so the cast gives back
        // each kept point's index.
        indices.push_back(static_cast<int>(point.angle));
    }
    return indices;
}

// Frames of one camera at the given times (ms) and what the gate does with each.
TEST(VelmarisDepthCameraScanTest, RateGateSendsOneFramePerIntervalAndPrimesAfterAPause) {
    using Gate = DepthCameraGate;
    // Each row runs one camera from a fresh gate, so the rows do not share state.
    const struct {
        const char* name;
        std::vector<std::pair<std::uint64_t, Gate>> frames;
    } rows[] = {
        {"50 ms apart",
         {{1000, Gate::Prime},
          {1050, Gate::Hold},
          {1100, Gate::Send},
          {1150, Gate::Hold},
          {1200, Gate::Send}}},
        {"2 s apart", {{1000, Gate::Prime}, {3000, Gate::Prime}, {5000, Gate::Prime}}},
        {"bounds",
         {{1000, Gate::Prime},
          {1065, Gate::Hold},
          {1066, Gate::Send},
          {2066, Gate::Send},
          {3067, Gate::Prime},
          {3133, Gate::Send}}},
        // A clock that steps back makes a huge unsigned age, which primes again.
        {"clock steps back", {{5000, Gate::Prime}, {4990, Gate::Prime}, {5056, Gate::Send}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // last is the gate's state and passDepthCameraGate updates it through the reference.
        // Starting at 0 makes the first frame prime: the 1000 ms "age" it sees is not sent,
        // whereas in the bounds row an age of exactly 1000 (1066 to 2066) is.
        std::uint64_t last = 0;
        std::uint64_t expectedLast = 0;
        for (const auto& [now, expected] : row.frames) {
            SCOPED_TRACE(now);
            // From the rows, an age under 66 ms holds, 66 to 1000 ms sends, and over 1000 ms
            // primes. In the bounds row, 3067 - 2066 = 1001 primes again.
            EXPECT_EQ(passDepthCameraGate(last, now), expected);
            // A held frame leaves last untouched, so holds never push the next send back. Prime
            // and Send both restart the interval from now.
            if (expected != Gate::Hold) {
                expectedLast = now;
            }
            // Checked after every frame, so a gate that returns the right verdict but stores the
            // wrong time still fails.
            EXPECT_EQ(last, expectedLast);
        }
    }
}

TEST(VelmarisDepthCameraScanTest, OnlyAPitchBeyondFiveDegreesTilts) {
    // The tilt bound on pitch in radians, named by the test as five degrees.
    const double limit = 0.0872664600610733;
    const struct {
        double pitch;
        bool tilted;
    } rows[] = {
        {0.0, false},
        {limit, false},
        {-limit, false},
        {std::nextafter(limit, 1.0), true},
        {std::nextafter(-limit, -1.0), true},
        {0.5, true},
    };
    for (const auto& row : rows) {
        // Only pitch is set on a default pose, so no other angle can cause the verdict.
        core::Pose pose;
        pose.pitch() = row.pitch;
        EXPECT_EQ(isDepthCameraTilted(pose), row.tilted) << row.pitch;
    }
}

// The stride comes from the first step in single precision; a quarter degree gives 3, not 4.
// Equal bearings or bearings that are no numbers give 1 instead of converting an infinite or
// undefined count, and a step too small for the scan is capped at the scan's length.
TEST(VelmarisDepthCameraScanTest, StrideIsWholePointsPerDegreeOfTheFirstStep) {
    // These rows reach the guards that stop a NaN or infinite reciprocal from being turned into an
    // integer count.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float smallest = std::numeric_limits<float>::denorm_min();
    const struct {
        const char* name;
        std::vector<float> angles;  // the first bearings of a scan of 16 points
        std::size_t stride;
    } rows[] = {
        {"0.1 degree", {0.5f, 0.498254656791687f}, 9},
        {"0.25 degree", {0.5f, 0.4956366717815399f}, 3},
        {"0.3 degree", {0.5f, 0.4947640001773834f}, 3},
        {"0.45 degree", {0.5f, 0.49214601516723633f}, 2},
        {"2 degrees", {0.5f, 0.4650934040546417f}, 1},
        {"bearings rising", {0.4650934040546417f, 0.5f}, 1},
        {"equal bearings", {0.5f, 0.5f}, 1},
        {"not a number", {nan, 0.5f}, 1},
        {"infinite bearing", {std::numeric_limits<float>::infinity(), 0.5f}, 1},
        {"reciprocal overflows", {smallest, 0.0f}, 1},
        {"tiny step", {1e-30f, 0.0f}, 16},
    };
    for (const auto& row : rows) {
        // Sixteen returns whose bearings are all 0 apart from the first two, so only the first
        // step sets the stride and 16 is the cap.
        std::vector<FlattenDepthCameraScanPoint> points(16, {1.0f, 0.0f, 0, 0});
        points[0].angle = row.angles[0];
        points[1].angle = row.angles[1];
        // Worked case: a step of 0.1 degree gives 1/0.1 in float, just under 10, which truncates
        // to 9. A quarter degree likewise gives 3. A step of 2 degrees makes 0.5 points per
        // degree, which becomes 1. Rising bearings, a negative step, also give 1.
        EXPECT_EQ(depthCameraScanStride(points), row.stride) << row.name;
    }
    // An empty scan and a one-point scan have no first step, so both fall back to a stride of 1.
    EXPECT_EQ(depthCameraScanStride({}), 1u);
    EXPECT_EQ(depthCameraScanStride({{1.0f, 0.5f, 0, 0}}), 1u);
    // Short scans cap the stride at their length.
    EXPECT_EQ(depthCameraScanStride({{1.0f, 0.5f, 0, 0}, {1.0f, 0.498254656791687f, 0, 0}}), 2u);
}

// From the rows: after a kept return the scan jumps stride points. If it lands on no return, it
// takes the next return instead, as in "RRR..RRRRR", where the jump from 0 lands on 3, a gap, and
// 5 is kept.
TEST(VelmarisDepthCameraScanTest, LegacyThinningTakesEveryStrideFromEachReturn) {
    const struct {
        std::string pattern;
        std::size_t stride;
        std::vector<int> kept;
    } rows[] = {
        {"RRRRRRRRRR", 3, {0, 3, 6, 9}},
        {"RRR..RRRRR", 3, {0, 5, 8}},
        {"R.RR.R", 1, {0, 2, 3, 5}},
        {"......", 2, {}},
        {"", 3, {}},
        {"RRRR", 0, {0, 1, 2, 3}},  // a stride of 0 counts as 1 instead of never moving on
    };
    for (const auto& row : rows) {
        const auto kept = thinLegacyDepthCameraScan(depthScanPoints(row.pattern), row.stride);
        EXPECT_EQ(depthScanIndices(kept), row.kept) << row.pattern << " stride " << row.stride;
        // The legacy form drops every point without a return, whatever the stride.
        for (const LegacyFlattenDepthCameraScanPoint& point : kept) {
            EXPECT_EQ(point.distance, 1.5f);
        }
    }
}

// Returns are always kept. From the rows: inside a run of no-return points only its first and last
// points stay, and a one-point gap between two returns ("R.R") is dropped. A lone point that is
// the whole scan (".") and the ends of a gap at a scan edge ("...R", "R..") are kept.
TEST(VelmarisDepthCameraScanTest, TiltedThinningKeepsReturnsAndTheEdgesOfEachGap) {
    const struct {
        std::string pattern;
        std::vector<int> kept;
    } rows[] = {
        {"R...R", {0, 1, 3, 4}}, {"R.R", {0, 2}}, {"...R", {0, 2, 3}},
        {"R..", {0, 1, 2}},      {".", {0}},      {"", {}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(depthScanIndices(thinTiltedDepthCameraScan(depthScanPoints(row.pattern))),
                  row.kept)
            << row.pattern;
    }
}

// A range of exactly the no-return bound is a return when level, none when tilted.
TEST(VelmarisDepthCameraScanTest, NoReturnBoundIsARangeOnlyInTheLevelMode) {
    // The middle point's range is set to the no-return bound itself.
    std::vector<FlattenDepthCameraScanPoint> points = depthScanPoints("R.R");
    points[1].distance = 1e-4f;
    // Tilted, that range counts as no return, and as a one-point gap between returns it is
    // dropped.
    EXPECT_EQ(depthScanIndices(thinTiltedDepthCameraScan(points)), (std::vector<int>{0, 2}));
    // Level with stride 1, the same range counts as a return, so all three points stay.
    EXPECT_EQ(depthScanIndices(thinLevelDepthCameraScan(points, 1)), (std::vector<int>{0, 1, 2}));
}

// From the rows: one return is kept per window of stride points, the last return of the scan is
// always kept ("RRRRRRRRR" stride 3 ends 6, 8), and both edges of every gap of two or more points
// are kept. A return after a gap opens a new window.
TEST(VelmarisDepthCameraScanTest, LevelThinningTakesOneReturnPerStrideButEveryGapEdge) {
    const struct {
        std::string pattern;
        std::size_t stride;
        std::vector<int> kept;
    } rows[] = {
        {"RRRRRRRRRR", 2, {0, 2, 4, 6, 8, 9}},
        {"RRRRRRRRRR", 3, {0, 3, 6, 9}},
        {"RRRRRRRRR", 3, {0, 3, 6, 8}},
        // A gap that starts within a window ends it: the scan goes on after the gap's first point.
        {"RR..RRRR", 3, {0, 2, 3, 4, 7}},
        {"R.R", 4, {0, 2}},
        {"R...R", 1, {0, 1, 3, 4}},
        {"R.R", 1, {0, 2}},
        {"RRRR", 0, {0, 1, 2, 3}},
        {"", 2, {}},
    };
    // A stride of 0 behaves as 1 here too, and an empty scan gives an empty result.
    for (const auto& row : rows) {
        EXPECT_EQ(
            depthScanIndices(thinLevelDepthCameraScan(depthScanPoints(row.pattern), row.stride)),
            row.kept)
            << row.pattern << " stride " << row.stride;
    }
}

TEST(VelmarisDepthCameraScanTest, TopicAndTypeFollowTheCameraCountAndTheScanForm) {
    // With one camera, the camera id goes into the topic, taken as given even when negative.
    EXPECT_EQ(depthCameraScanTopic(3, 1), "sensors/3/flatten_depth_camera_scan");
    EXPECT_EQ(depthCameraScanTopic(-2, 1), "sensors/-2/flatten_depth_camera_scan");
    // With two cameras the id is left out and all cameras share one topic.
    EXPECT_EQ(depthCameraScanTopic(3, 2), "sensors/flatten_depth_camera_scan");
    // false selects the older point form's type name, true the V2 form.
    EXPECT_EQ(depthCameraScanTypeText(false), "vexa.message.deptch_camera.FlattenDepthCameraScan");
    EXPECT_EQ(depthCameraScanTypeText(true), "vexa.message.deptch_camera.FlattenDepthCameraScanV2");
}

TEST(VelmarisDepthCameraScanTest, UnsetFilterHeightsDefaultFromTheMountingHeight) {
    // Negative filter heights count as unset.
    DepthCameraTransformParameters unset;
    unset.installation_pose.z() = 1.0;
    unset.min_filter_height = -1.0f;
    unset.max_filter_height = -0.5f;
    const DepthCameraTransformParameters filled = withDefaultFilterHeights(unset);
    // An unset minimum becomes 0.1.
    EXPECT_EQ(filled.min_filter_height, 0.1f);
    // With the mount at z = 1.0, the unset maximum becomes 2.0 times 1.15f computed in double and
    // then narrowed to float. The exact comparison pins that order of conversions; the next line
    // only checks it is about 2.3.
    EXPECT_EQ(filled.max_filter_height, static_cast<float>(2.0 * static_cast<double>(1.15f)));
    EXPECT_NEAR(filled.max_filter_height, 2.3f, 1e-6f);

    DepthCameraTransformParameters set = unset;
    // Zero is not negative, so it counts as set and is kept; only negatives are replaced.
    set.min_filter_height = 0.0f;
    set.max_filter_height = 1.25f;
    EXPECT_EQ(withDefaultFilterHeights(set).min_filter_height, 0.0f);
    EXPECT_EQ(withDefaultFilterHeights(set).max_filter_height, 1.25f);
}

// A frame that yields no points still gives the (empty) scan of the chosen form.
TEST(VelmarisDepthCameraScanTest, EmptyProjectionGivesAnEmptyScan) {
    using system::serialization::json::Serializer;
    // A default frame has no samples, so every projection of it is empty.
    const DepthCameraFrame empty;
    DepthCameraTransformParameters camera;
    // The filter is on, so the older form also takes the filtered projection path, which must cope
    // with no points.
    camera.enable_use_filter = true;
    for (bool useNew : {false, true}) {
        for (bool several : {false, true}) {
            // All four combinations of point form and camera count give an empty array of the
            // chosen point type.
            const Json::Value data = depthCameraScanData(empty, camera, useNew, several);
            EXPECT_EQ(
                data,
                useNew ? Serializer<std::vector<FlattenDepthCameraScanPoint>>::serialize({})
                       : Serializer<std::vector<LegacyFlattenDepthCameraScanPoint>>::serialize({}));
        }
    }
}

// A frame of 8 by 6 samples, all 2 m deep, from a camera 0.5 m above the floor.
DepthCameraFrame depthScanFrame() {
    DepthCameraFrame frame;
    frame.minDepth = 0.1f;
    frame.maxDepth = 10.0f;
    frame.minVerticalAngle = -0.4f;
    frame.maxVerticalAngle = 0.4f;
    frame.minAngle = -0.5f;
    frame.maxAngle = 0.5f;
    frame.width = 8;
    frame.height = 6;
    frame.fx = 7.0f;
    frame.fy = 7.0f;
    frame.cx = 3.5f;
    frame.cy = 2.5f;
    // One depth per sample, width times height = 8 × 6 = 48, all at 2 m.
    frame.depths.assign(48, 2.0f);
    return frame;
}

// Which projection, thinning and move into the robot's frame a scan goes through.
TEST(VelmarisDepthCameraScanTest, ScanFollowsTheFilterFlagThePitchAndTheCameraCount) {
    using system::serialization::json::Serializer;
    const DepthCameraFrame frame = depthScanFrame();
    DepthCameraTransformParameters camera;
    camera.installation_pose.x() = 0.3;
    camera.installation_pose.z() = 0.5;
    camera.installation_pose.yaw() = 0.2;
    // Both heights are unset, so the projections below use withDefaultFilterHeights just as the
    // code under test must.
    camera.min_filter_height = -1.0f;
    camera.max_filter_height = -1.0f;
    DepthCameraTransformParameters tilted = camera;
    // A pitch of 0.4 is past the tilt bound, so this camera takes the pitched projection and
    // tilted thinning.
    tilted.installation_pose.pitch() = 0.4;

    std::vector<FlattenDepthCameraScanPoint> plain;
    // The plain projection takes no camera parameters and is what the older form uses when the
    // filter is off.
    algorithm::project(frame, plain);
    std::vector<FlattenDepthCameraScanPoint> level;
    algorithm::project(frame, withDefaultFilterHeights(camera), level);
    std::vector<FlattenDepthCameraScanPoint> pitched;
    algorithm::projectWithPitch(frame, withDefaultFilterHeights(tilted), pitched);
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(level.empty());
    ASSERT_FALSE(pitched.empty());
    // Expected older-form data: the scan thinned with its own stride and serialized as legacy
    // points.
    const auto legacy = [](const std::vector<FlattenDepthCameraScanPoint>& points) {
        return Serializer<std::vector<LegacyFlattenDepthCameraScanPoint>>::serialize(
            thinLegacyDepthCameraScan(points, depthCameraScanStride(points)));
    };
    // Takes the points by value so the pose transform never changes the shared level or pitched
    // vectors. It moves them into the robot's frame only when a pose is given, which the rows do
    // only for several cameras.
    const auto second = [](std::vector<FlattenDepthCameraScanPoint> points,
                           const core::Pose* robotFrame) {
        if (robotFrame != nullptr) {
            algorithm::transformScanDataByDevicePose(points, *robotFrame);
        }
        return Serializer<std::vector<FlattenDepthCameraScanPoint>>::serialize(points);
    };
    const core::Pose& pose = camera.installation_pose;
    const core::Pose& tiltedPose = tilted.installation_pose;
    DepthCameraTransformParameters filtered = camera;
    filtered.enable_use_filter = true;

    const struct {
        const char* name;
        // A reference to camera, filtered or tilted, all of which outlive the rows.
        const DepthCameraTransformParameters& camera;
        bool useNew;
        bool several;
        Json::Value data;
    } rows[] = {
        {"older form without the filter", camera, false, false, legacy(plain)},
        {"older form with the filter", filtered, false, false, legacy(level)},
        {"older form, several cameras", filtered, false, true, legacy(level)},
        {"newer form, level", camera, true, false,
         second(thinLevelDepthCameraScan(level, depthCameraScanStride(level)), nullptr)},
        {"newer form, level, several cameras", camera, true, true,
         second(thinLevelDepthCameraScan(level, depthCameraScanStride(level)), &pose)},
        {"newer form, tilted", tilted, true, false,
         second(thinTiltedDepthCameraScan(pitched), nullptr)},
        {"newer form, tilted, several cameras", tilted, true, true,
         second(thinTiltedDepthCameraScan(pitched), &tiltedPose)},
    };
    // Each choice shows in the data.
    EXPECT_NE(rows[0].data, rows[1].data);
    // Several cameras must change newer-form data through the pose transform.
    EXPECT_NE(rows[3].data, rows[4].data);
    // Pitch must change the data, so a camera that is never seen as tilted fails here.
    EXPECT_NE(rows[3].data, rows[5].data);
    EXPECT_NE(rows[5].data, rows[6].data);
    for (const auto& row : rows) {
        // Each row rebuilds its expected value independently, so the check fails if
        // depthCameraScanData picks the wrong projection, thinning or transform.
        EXPECT_EQ(depthCameraScanData(frame, row.camera, row.useNew, row.several), row.data)
            << row.name;
    }
}

// From the rows: "cm" text reads as metres, "deg" as radians, bare numeric text and JSON numbers
// as themselves, and null as 0.
TEST(VelmarisDepthCameraScanTest, ConfigurationNumbersReadTextWithUnitsOrJsonNumbers) {
    const struct {
        const char* json;
        bool parsed;
        float value;
    } rows[] = {
        {"\"15 cm\"", true, 0.15f}, {"\"5 deg\"", true, 0.08726646f},
        {"\"2\"", true, 2.0f},      {"0.25", true, 0.25f},
        {"3", true, 3.0f},          {"null", true, 0.0f},
        {"\"far\"", false, 7.0f},
    };
    for (const auto& row : rows) {
        // The value 7 marks the output as unwritten: a string that fails to parse must return
        // false and leave the value alone.
        float value = 7.0f;
        // The scalar is wrapped in an array so parse_json gets a whole document; [0] takes it back
        // out.
        EXPECT_EQ(parseAsFloat(parse_json(std::string("[") + row.json + "]")[0], value), row.parsed)
            << row.json;
        EXPECT_NEAR(value, row.value, 1e-6f) << row.json;
    }

    // yaw fails to parse and z is missing; both must leave the default 0.
    const core::Pose pose = parsePose(
        parse_json(R"({"x": "15 cm", "y": -2, "yaw": "sideways", "pitch": "5 deg", "roll": 0.1})"));
    // Pose values pass through float, so x equals 0.15f widened to double, not 0.15.
    EXPECT_EQ(pose.x(), static_cast<double>(0.15f));
    EXPECT_EQ(pose.y(), -2.0);
    EXPECT_EQ(pose.z(), 0.0);
    EXPECT_EQ(pose.yaw(), 0.0);
    EXPECT_NEAR(pose.pitch(), 0.0872665, 1e-6);
    EXPECT_EQ(pose.roll(), static_cast<double>(0.1f));  // through single precision
}

// Cameras 3 and 5 and a bumper, after a lidar with its pose.
const char kDepthScanRobotConfig[] = R"({
    "lidar": {"installation_pose": {"x": "10 cm", "yaw": 3.0}},
    "base": {"sensors": [
        {"type": "bumper", "id": 3},
        {"type": "depth_camera", "id": 3, "name": "front", "enable_use_filter": true,
         "enable_use_morphology_filter": false, "inversion": true,
         "installation_pose": {"z": 0.5, "pitch": "10 deg"},
         "min_filter_height": "20 cm", "max_filter_height": 1.5},
        {"type": "depth_camera", "id": 5, "min_filter_height": "high", "max_filter_height": null},
        {"type": "depth_camera", "id": 3, "enable_use_filter": false}
    ]},
    "landmark": {"enable_use_new_depth_camera_landmark_generation_method": true}
})";

// With no caller settings, loading must only read: the document is compared with a copy
// afterwards.
TEST(VelmarisDepthCameraScanTest, LoadingWithoutCallerSettingsReadsEachCameraOnce) {
    Json::Value document = parse_json(kDepthScanRobotConfig);
    const Json::Value original = document;
    DepthCameraConfig config;
    ASSERT_TRUE(loadDepthCameraConfig(document, boost::none, config));
    EXPECT_EQ(document, original);

    // "10 cm" is read as 0.1 m.
    EXPECT_NEAR(config.lidarInstallationPose.x(), 0.1, 1e-6);
    EXPECT_EQ(config.lidarInstallationPose.yaw(), 3.0);
    EXPECT_TRUE(config.useNewLandmarkMethod);
    // The bumper shares id 3 but is not a depth camera, so only cameras 3 and 5 count.
    ASSERT_EQ(config.cameras.size(), 2u);

    // The first entry of camera 3 wins over the later one.
    const DepthCameraTransformParameters& front = config.cameras.at(3);
    EXPECT_TRUE(front.enable_use_filter);
    EXPECT_FALSE(front.enable_use_morphology_filter);
    EXPECT_TRUE(front.inversion);
    EXPECT_EQ(front.installation_pose.z(), 0.5);
    // "10 deg" is read as about 0.174533 radians.
    EXPECT_NEAR(front.installation_pose.pitch(), 0.174533, 1e-6);
    EXPECT_NEAR(front.min_filter_height, 0.2f, 1e-6f);
    EXPECT_EQ(front.max_filter_height, 1.5f);

    // Camera 5 leaves out most keys: the morphology filter is on, a height that does not parse
    // stays unset, and null reads as 0.
    const DepthCameraTransformParameters& side = config.cameras.at(5);
    EXPECT_FALSE(side.enable_use_filter);
    EXPECT_TRUE(side.enable_use_morphology_filter);
    EXPECT_FALSE(side.inversion);
    EXPECT_EQ(side.installation_pose, core::Pose());
    EXPECT_EQ(side.min_filter_height, -1.0f);
    EXPECT_EQ(side.max_filter_height, 0.0f);
}

// Builds caller settings with distinct values, so that each written member can be checked. The max
// height is left at -1, the unset marker.
DepthCameraTransformParameters depthScanCallerSettings(double z) {
    DepthCameraTransformParameters settings;
    settings.enable_use_filter = true;
    settings.enable_use_morphology_filter = false;
    settings.installation_pose.z() = z;
    settings.installation_pose.yaw() = 1.0;
    settings.min_filter_height = 0.25f;
    settings.max_filter_height = -1.0f;
    settings.inversion = true;
    return settings;
}

// The members the caller's settings give a camera's entry.
void expectDepthScanEntry(const Json::Value& entry, double z) {
    EXPECT_EQ(entry["type"], "depth_camera");
    EXPECT_EQ(entry["enable_use_filter"], true);
    EXPECT_EQ(entry["enable_use_morphology_filter"], false);
    EXPECT_EQ(entry["inversion"], true);
    // Read with asDouble because the written values are JSON numbers, not text with units.
    EXPECT_EQ(entry["min_filter_height"].asDouble(), 0.25);
    // The unset marker -1 is written as it is; write-back fills no default height.
    EXPECT_EQ(entry["max_filter_height"].asDouble(), -1.0);
    const Json::Value& pose = entry["installation_pose"];
    // The whole pose is written with all six keys. jsoncpp keeps object members sorted by name,
    // which gives this order.
    EXPECT_EQ(pose.getMemberNames(),
              (std::vector<std::string>{"pitch", "roll", "x", "y", "yaw", "z"}));
    EXPECT_EQ(pose["z"].asDouble(), z);
    EXPECT_EQ(pose["yaw"].asDouble(), 1.0);
}

TEST(VelmarisDepthCameraScanTest, CallerSettingsOverwriteTheirCameraAndBecomeTheSettings) {
    Json::Value document = parse_json(kDepthScanRobotConfig);
    DepthCameraConfig config;
    const DepthCameraSettings settings{{3, depthScanCallerSettings(0.75)}};
    // With settings, loading also rewrites the document in place.
    ASSERT_TRUE(loadDepthCameraConfig(document, settings, config));

    const Json::Value& sensors = document["base"]["sensors"];
    ASSERT_EQ(sensors.size(), 4u);
    // The bumper keeps id 3 but is untouched, because matching needs the depth_camera type.
    EXPECT_EQ(sensors[0], parse_json(R"({"type": "bumper", "id": 3})"));
    expectDepthScanEntry(sensors[1], 0.75);
    EXPECT_EQ(sensors[1]["name"], "front");  // members the settings do not own stay
    // Camera 5's entry is not named in the settings and keeps its text value.
    EXPECT_EQ(sensors[2]["min_filter_height"], "high");
    EXPECT_EQ(sensors[3]["enable_use_filter"], false);  // only the first entry is written

    // Camera 5 of the configuration is not kept.
    ASSERT_EQ(config.cameras.size(), 1u);
    EXPECT_EQ(config.cameras.at(3).installation_pose.z(), 0.75);
    EXPECT_TRUE(config.useNewLandmarkMethod);
    EXPECT_NEAR(config.lidarInstallationPose.x(), 0.1, 1e-6);
}

TEST(VelmarisDepthCameraScanTest, CallerSettingsForACameraNotListedAreAppended) {
    // A document with no landmark section and an empty lidar.
    Json::Value document =
        parse_json(R"({"lidar": {}, "base": {"sensors": [{"type": "depth_camera", "id": 3}]}})");
    DepthCameraConfig config;
    ASSERT_TRUE(loadDepthCameraConfig(
        document, DepthCameraSettings{{7, depthScanCallerSettings(0.4)}}, config));

    const Json::Value& sensors = document["base"]["sensors"];
    ASSERT_EQ(sensors.size(), 2u);
    // The existing camera-3 entry is left as it is, since the settings name only camera 7.
    EXPECT_EQ(sensors[0], parse_json(R"({"type": "depth_camera", "id": 3})"));
    // A camera not in the list is appended as a new entry carrying its id.
    EXPECT_EQ(sensors[1]["id"], 7);
    expectDepthScanEntry(sensors[1], 0.4);
    // An empty lidar object gives a default pose, and a missing landmark section gives false.
    EXPECT_EQ(config.lidarInstallationPose, core::Pose());
    EXPECT_FALSE(config.useNewLandmarkMethod);
    EXPECT_EQ(config.cameras.size(), 1u);
}

TEST(VelmarisDepthCameraScanTest, DocumentsWithoutTheNeededShapeLoadNothing) {
    // Each document lacks one needed shape: an object root, lidar, base, sensors, an object pose
    // or an array of sensors.
    const char* const documents[] = {
        "[]",
        R"({"base": {"sensors": []}})",
        R"({"lidar": {}})",
        R"({"lidar": 1, "base": {"sensors": []}})",
        R"({"lidar": {}, "base": []})",
        R"({"lidar": {}, "base": {}})",
        R"({"lidar": {"installation_pose": [1]}, "base": {"sensors": []}})",
        R"({"lidar": {}, "base": {"sensors": {}}})",
    };
    for (const char* text : documents) {
        for (bool withSettings : {false, true}) {
            Json::Value document = parse_json(text);
            const Json::Value original = document;
            DepthCameraConfig config;
            const auto settings =
                withSettings
                    ? boost::make_optional(DepthCameraSettings{{3, depthScanCallerSettings(1.0)}})
                    : boost::none;
            // A bad shape gives false and never throws, with or without settings.
            EXPECT_FALSE(loadDepthCameraConfig(document, settings, config)) << text;
            // A bad shape must not lead to a partial write-back: the document stays equal to its
            // copy even with settings.
            EXPECT_EQ(document, original) << text;
        }
    }
}

TEST(VelmarisDepthCameraScanTest, ValuesOfTheWrongKindThrow) {
    // Values of the right shape but the wrong JSON kind are expected to throw Json::LogicError
    // rather than return false.
    const char* const documents[] = {
        R"({"lidar": {}, "base": {"sensors": [{"type": "depth_camera", "id": "three"}]}})",
        R"({"lidar": {}, "base": {"sensors": [{"type": "depth_camera", "id": 3,
             "inversion": "yes"}]}})",
        R"({"lidar": {}, "base": {"sensors": []}, "landmark":
             {"enable_use_new_depth_camera_landmark_generation_method": "on"}})",
    };
    for (const char* text : documents) {
        Json::Value document = parse_json(text);
        DepthCameraConfig config;
        EXPECT_THROW(loadDepthCameraConfig(document, boost::none, config), Json::LogicError)
            << text;
    }
}

// The system resource's depth-camera input over the fake client: what it asks and what it sends.
class VelmarisDepthCameraPublishTest : public testing::Test {
protected:
    // One recorded call to asyncPublishSensorData.
    struct Publication {
        std::string topic;
        std::string type;
        Json::Value data;
    };

    // Each fake handler records its call and then calls its completion at once. The tests rely on
    // this when they check the counters straight after a publish.
    VelmarisDepthCameraPublishTest() {
        client_->on(&VelmarisAsyncClient::asyncGetRobotConfig,
                    [this](FakeAsyncClient::Completion<std::string> done) {
                        ++configReads_;
                        // Always reports success and returns whatever robotConfig_ holds at the
                        // time of the call.
                        done(boost::system::error_code(), robotConfig_);
                    });
        client_->on(&VelmarisAsyncClient::asyncUpdateRobotConfig,
                    [this](const Json::Value& document, FakeAsyncClient::Completion<bool> done) {
                        written_.push_back(document);
                        // acceptWrite_ decides whether the controller reports the write-back as
                        // accepted.
                        done(boost::system::error_code(), acceptWrite_);
                    });
        client_->on(&VelmarisAsyncClient::asyncPublishSensorData,
                    [this](const std::string& topic, const std::string& type,
                           const Json::Value& data, FakeAsyncClient::Completion<Void> done) {
                        published_.push_back({topic, type, data});
                        done(boost::system::error_code());
                    });
    }

    void publish(int cameraId, const boost::optional<DepthCameraSettings>& settings) {
        // The frame is always empty, so any scan that is sent is an empty array.
        feature_->publishDepthCamFrame(cameraId, DepthCameraFrame(), settings);
    }

    // Frames of one camera, every 2 ms like a fast camera, until one passes the rate gate (at
    // least 66 ms after the frame that primed it) or the bound runs out.
    void publishUntilSent(int cameraId, const boost::optional<DepthCameraSettings>& settings) {
        const std::size_t before = published_.size();
        // The 20 s deadline only bounds a gate that never sends; with 2 ms frames a send comes
        // within about 66 ms of priming.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (published_.size() == before && std::chrono::steady_clock::now() < deadline) {
            publish(cameraId, settings);
            boost::this_thread::sleep_for(boost::chrono::milliseconds(2));
        }
        // Exactly one publication: frames sent while waiting must not have produced a second.
        ASSERT_EQ(published_.size(), before + 1);
    }

    // Frames of one camera, every 2 ms, for longer than the rate gate holds any back.
    void publishFor200Ms(int cameraId, const boost::optional<DepthCameraSettings>& settings) {
        // 200 ms is more than the 66 ms the gate needs, so any camera that could send would have
        // sent by then.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (std::chrono::steady_clock::now() < end) {
            publish(cameraId, settings);
            boost::this_thread::sleep_for(boost::chrono::milliseconds(2));
        }
    }

    // A controller on the loopback address ends the clock-offset thread at once.
    static boost::shared_ptr<FakeAsyncClient> loopbackClient() {
        const auto client = boost::make_shared<FakeAsyncClient>();
        client->setHost("127.0.0.1");
        return client;
    }

    // Declared before feature_, so it is built first; feature_'s initializer depends on it, and
    // moving it below would hand the resource a null client.
    const boost::shared_ptr<FakeAsyncClient> client_ = loopbackClient();
    // Empty until a test sets it, which it must do before its first publish.
    std::string robotConfig_;
    bool acceptWrite_ = true;
    int configReads_ = 0;
    std::vector<Json::Value> written_;
    std::vector<Publication> published_;
    const boost::shared_ptr<VelmarisSystemResourceImpl> feature_ =
        boost::make_shared<VelmarisSystemResourceImpl>(client_);
};

// Cameras 3 and 5 without caller settings: the configuration is read once and never written,
// camera 7 is dropped, and camera 3 sends even an empty scan, in the older form, on the topic all
// cameras share.
TEST_F(VelmarisDepthCameraPublishTest, ConfiguredCamerasShareOneTopic) {
    robotConfig_ = R"({"lidar": {}, "base": {"sensors": [
        {"type": "depth_camera", "id": 3}, {"type": "depth_camera", "id": 5}]}})";
    // Camera 7 is not configured, so none of its frames are published.
    publishFor200Ms(7, boost::none);
    EXPECT_TRUE(published_.empty());

    publishUntilSent(3, boost::none);
    EXPECT_EQ(published_[0].topic, "sensors/flatten_depth_camera_scan");
    EXPECT_EQ(published_[0].type, "vexa.message.deptch_camera.FlattenDepthCameraScan");
    // The document has no landmark flag, so the older point form is sent even though the scan is
    // empty.
    EXPECT_EQ(published_[0].data,
              system::serialization::json::Serializer<
                  std::vector<LegacyFlattenDepthCameraScanPoint>>::serialize({}));
    // One read over many frames: the loaded configuration is kept and not read again.
    EXPECT_EQ(configReads_, 1);
    // Without caller settings nothing is written back.
    EXPECT_TRUE(written_.empty());
}

// A refused write-back loads nothing and the next frame tries again; once written, the caller's
// camera is the only one, on its own topic, and later settings are ignored.
TEST_F(VelmarisDepthCameraPublishTest, CallerSettingsAreWrittenBackOnce) {
    robotConfig_ = kDepthScanRobotConfig;
    const DepthCameraSettings settings{{3, depthScanCallerSettings(0.75)}};
    acceptWrite_ = false;
    // A single frame reads the configuration and tries to write the caller's settings back.
    publish(3, settings);
    EXPECT_EQ(configReads_, 1);
    ASSERT_EQ(written_.size(), 1u);

    acceptWrite_ = true;
    publishUntilSent(3, settings);
    // The refused write left nothing loaded, so this frame reads and writes again.
    EXPECT_EQ(configReads_, 2);
    ASSERT_EQ(written_.size(), 2u);
    Json::Value expected = parse_json(kDepthScanRobotConfig);
    DepthCameraConfig config;
    // Expected write-back: what loadDepthCameraConfig makes of the same document in place.
    ASSERT_TRUE(loadDepthCameraConfig(expected, settings, config));
    EXPECT_EQ(written_[1], expected);

    // The caller's camera is the only one, so it gets its own topic; the landmark flag selects V2.
    EXPECT_EQ(published_[0].topic, "sensors/3/flatten_depth_camera_scan");
    EXPECT_EQ(published_[0].type, "vexa.message.deptch_camera.FlattenDepthCameraScanV2");
    EXPECT_EQ(published_[0].data, system::serialization::json::Serializer<
                                      std::vector<FlattenDepthCameraScanPoint>>::serialize({}));

    // Settings for camera 5 after a successful load are ignored: camera 5 is not loaded, nothing
    // is sent, and no read or write follows.
    publishFor200Ms(5, DepthCameraSettings{{5, depthScanCallerSettings(0.2)}});
    EXPECT_EQ(published_.size(), 1u);
    EXPECT_EQ(configReads_, 2);
    EXPECT_EQ(written_.size(), 2u);
}

TEST_F(VelmarisDepthCameraPublishTest, ObstacleMapsGoOutAsTheyAre) {
    features::location_provider::BitmapMap map =
        features::location_provider::BitmapMap::createMap();
    map.setMapData(1.0f, 2.0f, 2, 1, 0.05f, {7, 9}, 42);
    // The map overload publishes at once, with no rate gate and no read of the configuration.
    feature_->publishDepthCamFrame(map);
    ASSERT_EQ(published_.size(), 1u);
    EXPECT_EQ(published_[0].topic, "sensors/obstacle_map");
    EXPECT_EQ(published_[0].type, "vexa.message.obstacle_map");
    EXPECT_EQ(
        published_[0].data,
        system::serialization::json::Serializer<features::location_provider::BitmapMap>::serialize(
            map));
    EXPECT_EQ(configReads_, 0);
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
