/*
 * Checks the depth-camera projections that flatten an image into one scan point per column or per
 * bearing bin. project keeps each column's nearest valid sample, optionally limited to a height
 * band above the mounted camera and cleaned of lone far samples first. projectWithPitch collects
 * returns into one-degree bearing bins trimmed to the camera's view. transformScanDataByDevicePose
 * moves finished points from the camera into the robot frame. frame_of uses unit focal lengths and
 * a centred principal point, so a column's bearing and a row's elevation follow directly from
 * their offset from the centre.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "algorithm/scan_projection.h"

namespace vexa::algorithm {
namespace {

using message::depth_camera::DepthCameraFrame;
using message::depth_camera::DepthCameraTransformParameters;
using message::depth_camera::FlattenDepthCameraScanPoint;

constexpr float kTolerance = 1e-5f;
constexpr double kPi = 3.141592653589793;

DepthCameraFrame frame_of(int width, int height, std::vector<float> depths) {
    DepthCameraFrame frame;
    frame.minDepth = 0.1f;
    frame.maxDepth = 10.0f;
    frame.minVerticalAngle = -static_cast<float>(kPi / 4);
    frame.maxVerticalAngle = static_cast<float>(kPi / 4);
    frame.minAngle = -1.0f;
    frame.maxAngle = 1.0f;
    frame.width = width;
    frame.height = height;
    frame.fx = 1.0f;
    frame.fy = 1.0f;
    frame.cx = (width - 1) / 2.0f;
    frame.cy = (height - 1) / 2.0f;
    frame.depths = std::move(depths);
    return frame;
}

// Only the camera's height and the height band are set; the rest of the installation pose keeps
// its defaults.
DepthCameraTransformParameters mounted_at(float height, float minHeight, float maxHeight) {
    DepthCameraTransformParameters parameters;
    parameters.installation_pose.z() = height;
    parameters.min_filter_height = minHeight;
    parameters.max_filter_height = maxHeight;
    return parameters;
}

void expect_point(const FlattenDepthCameraScanPoint& point, float distance, float angle,
                  float height, float blindDistance, const std::string& context) {
    EXPECT_NEAR(point.distance, distance, kTolerance) << context;
    EXPECT_NEAR(point.angle, angle, kTolerance) << context;
    EXPECT_NEAR(point.height, height, kTolerance) << context;
    EXPECT_NEAR(point.blindDistance, blindDistance, kTolerance) << context;
}

TEST(ScanProjectionTest, EachColumnKeepsItsNearestValidReturn) {
    // Column 0 looks 45 degrees left, column 1 straight ahead; column 2 has no valid sample.
    const DepthCameraFrame frame = frame_of(3, 2, {2.0f, 5.0f, 0.05f, 1.0f, 20.0f, 0.05f});
    // points starts with seven entries, so the size check shows that project resizes it to the
    // width.
    std::vector<FlattenDepthCameraScanPoint> points(7);
    project(frame, points);

    ASSERT_EQ(points.size(), 3u);
    expect_point(points[0], std::sqrt(2.0f), static_cast<float>(kPi / 4), 0, 0, "nearer row");
    expect_point(points[1], 5.0f, 0.0f, 0, 0, "only valid sample");
    expect_point(points[2], 0.0f, -1.0f, 0, 0, "no return keeps its even bearing");
}

TEST(ScanProjectionTest, FramesWithoutReturnsKeepEvenlySpacedBearings) {
    // An empty column has distance 0 and bearing maxAngle - i (maxAngle - minAngle) / (width - 1).
    // Five columns give 1, 0.5, 0, -0.5 and -1, and a lone column takes maxAngle.
    const struct {
        const char* name;
        DepthCameraFrame frame;
        std::vector<float> bearings;
    } cases[] = {
        {"all samples out of range",
         frame_of(5, 1, {0.01f, 11.0f, 0.0f, 50.0f, 0.09f}),
         {1.0f, 0.5f, 0.0f, -0.5f, -1.0f}},
        {"a single column", frame_of(1, 1, {0.0f}), {1.0f}},
        {"no columns", frame_of(0, 3, {}), {}},
    };
    for (const auto& c : cases) {
        std::vector<FlattenDepthCameraScanPoint> points;
        project(c.frame, points);
        ASSERT_EQ(points.size(), c.bearings.size()) << c.name;
        for (std::size_t i = 0; i < points.size(); ++i) {
            expect_point(points[i], 0.0f, c.bearings[i], 0, 0, c.name);
        }
    }
}

TEST(ScanProjectionTest, FramesShorterThanTheirSizeAreReadOnlyAsFarAsTheyGo) {
    // Two of six samples: the rest of the image is missing, not read past the vector's end.
    DepthCameraFrame frame = frame_of(3, 2, {2.0f, 3.0f});
    std::vector<FlattenDepthCameraScanPoint> simple;
    project(frame, simple);
    ASSERT_EQ(simple.size(), 3u);
    EXPECT_NEAR(simple[1].distance, 3.0f, kTolerance);
    EXPECT_EQ(simple[2].distance, 0.0f);

    std::vector<FlattenDepthCameraScanPoint> mounted;
    DepthCameraTransformParameters parameters = mounted_at(0.5f, -100.0f, 100.0f);
    parameters.enable_use_morphology_filter = true;
    project(frame, parameters, mounted);
    ASSERT_EQ(mounted.size(), 3u);
    EXPECT_GT(mounted[1].distance, 0.0f);
    EXPECT_EQ(mounted[2].distance, 0.0f);

    std::vector<FlattenDepthCameraScanPoint> binned;
    // projectWithPitch must also cope with the short frame and still yield bins.
    projectWithPitch(frame, parameters, binned);
    EXPECT_FALSE(binned.empty());
}

// A single column seen from 0.5 m with three rows looking 45 degrees up, level, and 45 degrees
// down: the row heights are 0.5 + d, 0.5 and 0.5 - d.
TEST(ScanProjectionTest, MountedProjectionKeepsTheNearestReturnInsideTheHeightBand) {
    const DepthCameraFrame frame = frame_of(1, 3, {0.8f, 1.0f, 0.4f});
    const struct {
        const char* name;
        float minHeight, maxHeight;
        bool inversion;
        float distance, height, blindDistance;
    } cases[] = {
        // Below the camera: blind until the lower image edge (45 degrees) reaches the floor.
        {"whole band, lowest row nearest", 0.0f, 2.0f, false, 0.4f, 0.1f, 0.4f},
        // At the camera's height only the minimum depth blinds it.
        {"level row only", 0.2f, 1.0f, false, 1.0f, 0.5f, 0.1f},
        // Above the camera: blind until the upper image edge reaches that height.
        {"upper row only", 1.2f, 2.0f, false, 0.8f, 1.3f, 0.8f},
        {"inverted camera swaps up and down", 0.0f, 0.25f, true, 0.8f, -0.3f, 0.8f},
        {"band excludes every row", 2.0f, 3.0f, false, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        // Row 0 reads 0.8 at 45 degrees up, so it sits at 0.5 + 0.8 = 1.3. Row 2 reads 0.4 down
        // and sits at 0.1. The distance is the depth itself because the one column looks straight
        // ahead.
        DepthCameraTransformParameters parameters = mounted_at(0.5f, c.minHeight, c.maxHeight);
        parameters.inversion = c.inversion;
        // Inverted, row 0 looks down and sits at 0.5 - 0.8 = -0.3, so the band is widened down to
        // -1. Rows 1 and 2, at 0.5 and 0.9, stay above its top of 0.25.
        if (c.inversion) {
            parameters.min_filter_height = -1.0f;
        }
        std::vector<FlattenDepthCameraScanPoint> points;
        project(frame, parameters, points);
        ASSERT_EQ(points.size(), 1u) << c.name;
        // A column with no return carries the lone column's even bearing, maxAngle 1, while a
        // return straight ahead carries bearing 0.
        expect_point(points[0], c.distance, c.distance == 0.0f ? 1.0f : 0.0f, c.height,
                     c.blindDistance, c.name);
    }
}

// A 5 by 5 image whose level middle row (row 2) is the only one inside the height band, so the
// projected column 2 shows the filtered centre sample.
TEST(ScanProjectionTest, DespecklingRemovesLoneFarSamplesButKeepsFarAreas) {
    std::vector<float> speck(25, 1.0f);
    speck[12] = 3.0f;
    std::vector<float> block(25, 1.0f);
    for (int row = 1; row <= 3; ++row) {
        for (int column = 1; column <= 3; ++column) {
            block[row * 5 + column] = 3.0f;
        }
    }
    // 26 samples for a 5 by 5 image: despeckling is skipped, so the far centre stays.
    std::vector<float> speckWithExtraSample = speck;
    speckWithExtraSample.push_back(1.0f);

    const struct {
        const char* name;
        std::vector<float> depths;
        bool filter;
        float centreDistance;
    } cases[] = {
        {"lone far sample is removed", speck, true, 1.0f},
        {"3 by 3 far block stays", block, true, 3.0f},
        {"filter off", speck, false, 3.0f},
        {"sample count not width x height", speckWithExtraSample, true, 3.0f},
    };
    for (const auto& c : cases) {
        DepthCameraFrame frame = frame_of(5, 5, c.depths);
        // The band 0.49 to 0.51 around the camera's 0.5 keeps only the level row 2. Column 2 looks
        // straight ahead, so its distance is the filtered centre depth.
        DepthCameraTransformParameters parameters = mounted_at(0.5f, 0.49f, 0.51f);
        parameters.enable_use_morphology_filter = c.filter;
        std::vector<FlattenDepthCameraScanPoint> points;
        project(frame, parameters, points);
        ASSERT_EQ(points.size(), 5u) << c.name;
        EXPECT_NEAR(points[2].distance, c.centreDistance, kTolerance) << c.name;
        EXPECT_EQ(frame.depths, c.depths) << c.name << ": the frame is never changed";
    }
}

TEST(ScanProjectionTest, DespecklingIsSkippedForImagesOfTwoRowsOrColumns) {
    // Filtered, the far sample in the top row would be eroded away by its near neighbours; the
    // height band keeps only the top row.
    const struct {
        const char* name;
        DepthCameraFrame frame;
        float minHeight, maxHeight;
        float distance;
    } cases[] = {
        {"two rows", frame_of(3, 2, {1, 3, 1, 1, 1, 1}), 1.0f, 3.0f, 3.0f},
        {"two columns", frame_of(2, 3, {1, 3, 1, 1, 1, 1}), 3.0f, 4.0f,
         3.0f / std::cos(std::atan(0.5f))},
    };
    // In the two-column frame, column 1 sits half a pixel right of centre at bearing atan 0.5. Its
    // top sample, 3 at 45 degrees up, lies at 0.5 + 3 = 3.5, inside the band 3 to 4, so its
    // distance is 3 / cos(atan 0.5).
    for (const auto& c : cases) {
        DepthCameraTransformParameters parameters = mounted_at(0.5f, c.minHeight, c.maxHeight);
        parameters.enable_use_morphology_filter = true;
        std::vector<FlattenDepthCameraScanPoint> points;
        project(c.frame, parameters, points);
        ASSERT_EQ(points.size(), static_cast<std::size_t>(c.frame.width)) << c.name;
        EXPECT_NEAR(points[1].distance, c.distance, kTolerance) << c.name;
    }
}

DepthCameraFrame wide_camera_row(std::vector<float> depths) {
    DepthCameraFrame frame = frame_of(101, 1, std::move(depths));
    frame.fx = 100.0f;
    frame.cx = 50.0f;
    frame.cy = 0.0f;
    return frame;
}

TEST(ScanProjectionTest, BinnedProjectionIsTrimmedToTheCamerasView) {
    std::vector<float> depths(101, 0.0f);
    depths[50] = 2.0f;  // straight ahead
    depths[0] = 3.0f;   // leftmost column, atan(0.5) to the left
    const DepthCameraFrame frame = wide_camera_row(depths);
    std::vector<FlattenDepthCameraScanPoint> points;
    projectWithPitch(frame, mounted_at(0.5f, 0.0f, 1.0f), points);

    // Bins 63 to 117 of 180: 27 degrees left to 27 degrees right; empty bins keep their bearing.
    ASSERT_EQ(points.size(), 55u);
    // Bin 90 looks straight ahead, so empty bin 64 (index 1) keeps 26 degrees and bin 117 keeps
    // -27. A filled bin keeps its point's exact bearing, atan 0.5 for the leftmost column.
    EXPECT_NEAR(points[1].angle, 26 * kPi / 180, 1e-5);
    EXPECT_NEAR(points.back().angle, -27 * kPi / 180, 1e-5);
    // Both points are level at the camera's 0.5 m, so their blind distance is just minDepth 0.1.
    expect_point(points[27], 2.0f, 0.0f, 0.5f, 0.1f, "straight ahead, bin 90");
    expect_point(points[0], 3.0f / std::cos(std::atan(0.5f)), std::atan(0.5f), 0.5f, 0.1f,
                 "leftmost column, bin 63");
    EXPECT_EQ(points[1].distance, 0.0f);
}

TEST(ScanProjectionTest, BinnedProjectionRefusesPitchesBeyondAQuarterTurn) {
    const DepthCameraFrame frame = wide_camera_row(std::vector<float>(101, 2.0f));
    DepthCameraTransformParameters parameters = mounted_at(0.5f, 0.0f, 1.0f);
    // 1.6 exceeds pi/2, about 1.571, so the call returns without touching points: the size stays 3
    // and the marked 7 stays.
    parameters.installation_pose.pitch() = 1.6;
    std::vector<FlattenDepthCameraScanPoint> points(3);
    points[1].distance = 7.0f;
    projectWithPitch(frame, parameters, points);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1].distance, 7.0f);
}

TEST(ScanProjectionTest, BinnedProjectionSkipsBearingsPastTheLastBin) {
    // A focal length so short that column 1 looks a full quarter turn right: its bin would be
    // the 181st. The view's trimmed length stays within the 180 bins as well.
    DepthCameraFrame frame = frame_of(2, 1, {2.0f, 2.0f});
    frame.fx = 1e-30f;
    frame.cx = 0.0f;
    frame.cy = 0.0f;
    std::vector<FlattenDepthCameraScanPoint> points;
    // Column 0 falls in bin 90, straight ahead, and the view runs from there to the last bin, 179,
    // giving 90 entries. Column 1's point lands in none of them.
    projectWithPitch(frame, mounted_at(0.5f, 0.0f, 1.0f), points);
    ASSERT_EQ(points.size(), 90u);
    EXPECT_NEAR(points[0].distance, 2.0f, kTolerance);
    for (std::size_t i = 1; i < points.size(); ++i) {
        EXPECT_EQ(points[i].distance, 0.0f) << i;
    }
}

TEST(ScanProjectionTest, TransformMovesPointsIntoTheRobotFrame) {
    // offAxis reduces to 0.2 cos 0.5, about 0.176. That is the amount added to the empty point's
    // blind distance in the last row.
    const float offAxis = static_cast<float>(std::fabs(0.0 - (-1.0 / std::tan(0.5)) * 0.2) /
                                             std::sqrt(1.0 / std::pow(std::tan(0.5), 2) + 1.0));
    const struct {
        const char* name;
        double x, y, yaw;
        FlattenDepthCameraScanPoint in;
        FlattenDepthCameraScanPoint out;
    } cases[] = {
        {"turned only",
         0,
         0,
         kPi,
         {1.5f, 3.0f, 0.2f, 0.3f},
         {1.5f, static_cast<float>(3.0 + kPi - 2 * kPi), 0.2f, 0.3f}},
        {"camera ahead of the centre",
         0.2,
         0,
         0,
         {1.0f, 0.0f, 0.2f, 0.3f},
         {1.2f, 0.0f, 0.2f, 0.5f}},
        {"camera behind the centre",
         -0.3,
         0,
         0,
         {1.0f, 0.0f, 0.2f, 0.5f},
         {0.7f, 0.0f, 0.2f, 0.2f}},
        {"camera to the left",
         0,
         0.5,
         0,
         {1.0f, 0.0f, 0.0f, 0.0f},
         {std::sqrt(1.25f), std::atan2(0.5f, 1.0f), 0.0f, 0.0f}},
        {"no return keeps distance 0",
         0.2,
         0,
         0.5,
         {0.0f, 0.25f, 0.0f, 0.1f},
         {0.0f, 0.75f, 0.0f, 0.1f + offAxis}},
    };
    for (const auto& c : cases) {
        std::vector<FlattenDepthCameraScanPoint> points{c.in};
        // The pose's z 0.4 and its second rotation angle 0.3 leave the height untouched in every
        // row. Yaw pi turns bearing 3 to 3 + pi, which wraps by 2 pi to about -0.14. Moving the
        // camera 0.2 ahead or 0.3 behind adds to or subtracts from both distance and blind
        // distance, so 1 becomes 1.2 or 0.7.
        transformScanDataByDevicePose(
            points, core::Pose(core::Location(c.x, c.y, 0.4), core::Rotation(c.yaw, 0.3, 0)));
        ASSERT_EQ(points.size(), 1u);
        expect_point(points[0], c.out.distance, c.out.angle, c.out.height, c.out.blindDistance,
                     c.name);
    }
}

}  // namespace
}  // namespace vexa::algorithm
