/*
 * Turns a depth image into a laser-like scan and moves that scan into the robot's frame. Each
 * column's bearing comes from the pinhole model, atan((column − cx) / fx), and is stored negated,
 * so columns right of cx get negative angles. The height-aware projections first pass the samples
 * through prepared_samples. They then walk the rows with for_each_row, turning each sample's row
 * elevation plus the mounting pitch into a height and a horizontal distance. They keep the nearest
 * sample per column or per bin. transformScanDataByDevicePose takes any such point list and
 * re-expresses it about the robot's centre.
 */
#include "algorithm/scan_projection.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vexa::algorithm {

using message::depth_camera::DepthCameraFrame;
using message::depth_camera::DepthCameraTransformParameters;
using message::depth_camera::FlattenDepthCameraScanPoint;

namespace {

// Scans must land in the same bins and bearings as the robot's own projection, so the constants
// keep its mixed precision: the binning steps in float degrees, the trimming in double degrees.
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.141592653589793;
constexpr float kBinWidth = 0.017453292f;
constexpr double kTrimDegree = 0.01745329238474369;
constexpr float kFirstBinBearing = 1.5707964f;
constexpr int kBinCount = 180;
constexpr float kSmallestDepth = 1.1920929e-7f;
// In projectWithPitch a bin counts as empty while its distance is below kEmptyBinDistance; a
// freshly laid out bin has distance 0.
constexpr float kEmptyBinDistance = 0.0001f;
constexpr float kWrapPi = 3.1415927f;
constexpr float kWrapTwoPi = 6.2831855f;
// Yaws within this tolerance of zero or a half turn take the special case in
// offset_from_camera_axis, where tan(yaw) would be zero.
constexpr double kStraightYawTolerance = 0.0001;

float square(float value) {
    return value * value;
}

// Both bounds are inclusive; a NaN depth fails both tests.
bool within_depth_range(const DepthCameraFrame& frame, float depth) {
    return depth >= frame.minDepth && depth <= frame.maxDepth;
}

// The height-aware projections also refuse a zero depth, whatever the frame's minimum.
bool usable_for_height(const DepthCameraFrame& frame, float depth) {
    return within_depth_range(frame, depth) && depth >= kSmallestDepth;
}

// Evenly spaced bearings from maxAngle at column 0 down to minAngle, by repeated subtraction.
void reset_column_points(const DepthCameraFrame& frame,
                         std::vector<FlattenDepthCameraScanPoint>& points) {
    // A negative width gives an empty list. Each point is reset, so nothing from an earlier call
    // survives.
    points.assign(static_cast<std::size_t>(std::max(frame.width, 0)), {});
    if (points.empty()) {
        return;
    }
    // Example: width 5, maxAngle 0.5 and minAngle −0.5 give step 0.25 and bearings 0.5, 0.25, 0,
    // −0.25, −0.5. A single column takes step 0, which avoids dividing by zero, and gets maxAngle.
    const float step =
        points.size() > 1 ? (frame.maxAngle - frame.minAngle) / (frame.width - 1) : 0.0f;
    float bearing = frame.maxAngle;
    for (FlattenDepthCameraScanPoint& point : points) {
        point.angle = bearing;
        // Repeated subtraction accumulates float rounding, so the last bearing can differ slightly
        // from minAngle.
        bearing -= step;
    }
}

// Combines each pixel with its 3 by 3 neighbourhood read from `source`. The last row and the
// last column only ever serve as centres, never as neighbours, as the controller's filter does.
template <typename Combine>
std::vector<float> combine_neighbourhood(const std::vector<float>& source, int width, int height,
                                         Combine combine) {
    std::vector<float> result(source.size());
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            // The centre's own value seeds the combination, so pixels in the last row and column
            // still combine their own value with the neighbours that qualify.
            float value = source[static_cast<std::size_t>(row) * width + column];
            for (int neighbourRow = row - 1; neighbourRow <= row + 1; ++neighbourRow) {
                for (int neighbourColumn = column - 1; neighbourColumn <= column + 1;
                     ++neighbourColumn) {
                    // Example: with height 4, only rows 0 to 2 qualify as neighbours. Row 3's
                    // value therefore reaches no other result, and row 2 is combined with rows 1
                    // and 2 only.
                    if (neighbourRow < 0 || neighbourRow > height - 2 || neighbourColumn < 0 ||
                        neighbourColumn > width - 2) {
                        continue;
                    }
                    value = combine(
                        value,
                        source[static_cast<std::size_t>(neighbourRow) * width + neighbourColumn]);
                }
            }
            result[static_cast<std::size_t>(row) * width + column] = value;
        }
    }
    return result;
}

// The samples the height-aware projections work on: a copy, despeckled by a morphological
// opening (erosion, then dilation) when asked for and when the frame is a whole image of at
// least 3 by 3 samples.
std::vector<float> prepared_samples(const DepthCameraFrame& frame,
                                    const DepthCameraTransformParameters& parameters) {
    // Both dimensions must exceed 2 and the sample count must equal width × height exactly; a
    // shorter or longer buffer passes through unfiltered.
    const bool wholeImage =
        frame.width > 2 && frame.height > 2 &&
        frame.depths.size() == static_cast<std::size_t>(frame.width) * frame.height;
    if (!parameters.enable_use_morphology_filter || !wholeImage) {
        return frame.depths;
    }
    // Erosion keeps each neighbourhood's nearest depth, so an interior sample farther than all its
    // neighbours is replaced. Dilation then keeps the farthest of the eroded values. A zero depth
    // is nearer than any valid one, so erosion spreads it too.
    const auto nearer = [](float a, float b) { return std::min(a, b); };
    const auto farther = [](float a, float b) { return std::max(a, b); };
    const std::vector<float> eroded =
        combine_neighbourhood(frame.depths, frame.width, frame.height, nearer);
    return combine_neighbourhood(eroded, frame.width, frame.height, farther);
}

// Visits the rows of the frame that hold samples, each with the samples it has: a frame with
// fewer samples than width x height is read only as far as its samples go.
template <typename VisitRow>
void for_each_row(const DepthCameraFrame& frame, const std::vector<float>& samples,
                  VisitRow visit) {
    // A non-positive width visits nothing, which also keeps the casts to size_t below from
    // wrapping.
    if (frame.width <= 0) {
        return;
    }
    const std::size_t width = static_cast<std::size_t>(frame.width);
    for (std::int32_t row = 0; row < frame.height; ++row) {
        const std::size_t start = static_cast<std::size_t>(row) * width;
        // Example: width 4, height 3 and 10 samples visit rows 0 and 1 with 4 samples each and row
        // 2 with 2; a row starting past the end stops the walk.
        if (start >= samples.size()) {
            return;
        }
        visit(row, &samples[start], std::min(width, samples.size() - start));
    }
}

// The bin a bearing falls in; -1 outside the 180 bins (a view reaching a quarter turn, or a
// bearing that is not a number).
int bin_of(float bearing) {
    // The sum is formed in double and narrowed before the float division. Example: bearing 0.5
    // gives (1.5708 + 0.5) / 0.017453 ≈ 118.65, so bin 118, whose preset angle 1.5708 − 118 ×
    // 0.017453 ≈ −0.489 lies next to the stored −0.5.
    const float position = static_cast<float>(kHalfPi + bearing) / kBinWidth;
    return position >= 0.0f && position < static_cast<float>(kBinCount) ? static_cast<int>(position)
                                                                        : -1;
}

// The whole degree, counted from the left, that a column's bearing lies in; clamped to the bins.
std::size_t trim_position(float tangent) {
    // This uses the same position formula as bin_of, with −atan(tangent) as the column's bearing,
    // but in double. A negative or NaN position gives 0, and anything past the bin count is
    // clamped to it.
    const double position = (kHalfPi - std::atan(tangent)) / kTrimDegree;
    if (!(position > 0.0)) {
        return 0;
    }
    return static_cast<std::size_t>(std::min(position, static_cast<double>(kBinCount)));
}

float wrap_bearing(float bearing) {
    if (bearing >= kWrapPi || bearing < -kWrapPi) {
        // Example: 4.0 gives fmod(7.1416, 6.2832) = 0.8584, then fmod(0.8584 + 6.2832, 6.2832) − π
        // = −2.2832, which is 4 − 2π. The added 2π and second fmod make the negative remainder
        // that fmod leaves for bearings below −π positive.
        bearing =
            std::fmod(std::fmod(bearing + kWrapPi, kWrapTwoPi) + kWrapTwoPi, kWrapTwoPi) - kWrapPi;
    }
    return bearing;
}

// Distance of the robot's centre from the camera's optical axis line.
float offset_from_camera_axis(double x, double y, double yaw) {
    // Near zero or a half turn, tan(yaw) would be zero and the slope infinite; the line is then
    // vertical and the distance is |x|.
    if (std::fabs(yaw) < kStraightYawTolerance ||
        std::fabs(std::fabs(yaw) - kPi) < kStraightYawTolerance) {
        return static_cast<float>(std::fabs(x));
    }
    // The general case measures the origin's distance to the line through (x, y) perpendicular to
    // the yaw direction, which equals |x·cos(yaw) + y·sin(yaw)|. Example: x 0.3, y 0.4 and yaw
    // near π/2 give a slope near 0 and a distance near 0.4.
    const double slope = -1.0 / std::tan(yaw);
    return static_cast<float>(std::fabs(y - slope * x) / std::sqrt(slope * slope + 1.0));
}

}  // namespace

void project(const DepthCameraFrame& frame, std::vector<FlattenDepthCameraScanPoint>& points) {
    reset_column_points(frame, points);
    // The plain projection reads the raw depths and never the morphology-filtered ones.
    for_each_row(frame, frame.depths, [&](std::int32_t, const float* depths, std::size_t columns) {
        for (std::size_t column = 0; column < columns; ++column) {
            const float depth = depths[column];
            if (!within_depth_range(frame, depth)) {
                continue;
            }
            // Example: fx 100, cx 50 and column 100 give atan(0.5) ≈ 0.4636. A depth of 2 then
            // gives range 2 / cos(0.4636) ≈ 2.236, stored at angle −0.4636.
            const float bearing = std::atan((static_cast<float>(column) - frame.cx) / frame.fx);
            // This skips an infinite ratio (fx zero), or one so large that the float arctangent
            // rounds up to a quarter turn, which keeps cos(bearing) away from zero below.
            if (std::fabs(bearing) >= kHalfPi) {
                continue;
            }
            const float range = depth / std::cos(bearing);
            FlattenDepthCameraScanPoint& point = points[column];
            // A distance at or below minDepth marks the slot as unfilled, as the reset 0 does when
            // minDepth is non-negative. After that, only a strictly nearer range from a later row
            // replaces it, carrying its exact bearing instead of the preset one.
            if (point.distance <= frame.minDepth || point.distance > range) {
                point.distance = range;
                point.angle = -bearing;
            }
        }
    });
}

void project(const DepthCameraFrame& frame, const DepthCameraTransformParameters& parameters,
             std::vector<FlattenDepthCameraScanPoint>& points) {
    reset_column_points(frame, points);
    const std::vector<float> samples = prepared_samples(frame, parameters);
    const float mountingHeight = static_cast<float>(parameters.installation_pose.z());
    const float pitch = static_cast<float>(parameters.installation_pose.pitch());
    // This serves both as the threshold for an unfilled slot and as the floor of every blind
    // distance in this overload.
    const float nearestVisible = frame.minDepth * std::fabs(std::cos(pitch));

    for_each_row(frame, samples, [&](std::int32_t row, const float* depths, std::size_t columns) {
        const float elevation = std::atan((static_cast<float>(row) - frame.cy) / frame.fy);
        const float gaze = pitch + elevation;
        // A row whose gaze, the pitch plus the row's elevation, reaches a quarter turn is skipped
        // whole, since tan(gaze) would blow up.
        if (gaze <= -kHalfPi || gaze >= kHalfPi) {
            return;
        }
        const float gazeSlope = std::tan(gaze);
        const float cosElevation = std::cos(elevation);
        const float cosGaze = std::cos(gaze);
        for (std::size_t column = 0; column < columns; ++column) {
            const float depth = depths[column];
            if (!usable_for_height(frame, depth)) {
                continue;
            }
            const float drop = gazeSlope * depth;
            // inversion flips the sign of the drop. Example: mounting height 0.3, pitch 0.2, the
            // row at cy (elevation 0) and depth 1 give drop tan(0.2) ≈ 0.203 and height ≈ 0.097. A
            // column at cx then has distance cos(0.2) ≈ 0.980.
            const float height =
                parameters.inversion ? mountingHeight + drop : mountingHeight - drop;
            if (height < parameters.min_filter_height || height > parameters.max_filter_height) {
                continue;
            }
            const float bearing = std::atan((static_cast<float>(column) - frame.cx) / frame.fx);
            const float forward = depth / cosElevation * cosGaze;
            const float lateral = depth * std::tan(bearing);
            const float distance = std::sqrt(square(lateral) + square(forward));

            FlattenDepthCameraScanPoint& point = points[column];
            // A slot is taken when its distance is under nearestVisible, which covers the reset 0,
            // or when it is farther than the new point; equal distances keep the earlier row.
            if (!(nearestVisible > point.distance || point.distance > distance)) {
                continue;
            }
            float blindDistance = nearestVisible;
            // Above the mounting height the difference is divided by |tan(pitch +
            // minVerticalAngle)|, below it by |tan(pitch + maxVerticalAngle)|; an equal height
            // keeps nearestVisible. Example: height 0.5, mounting 0.3, pitch 0.2 and
            // minVerticalAngle −0.5 give 0.2 / |tan(−0.3)| ≈ 0.647.
            if (height > mountingHeight) {
                blindDistance = std::max(nearestVisible,
                                         (height - mountingHeight) /
                                             std::fabs(std::tan(pitch + frame.minVerticalAngle)));
            } else if (height < mountingHeight) {
                blindDistance = std::max(nearestVisible,
                                         (mountingHeight - height) /
                                             std::fabs(std::tan(pitch + frame.maxVerticalAngle)));
            }
            // The negated bearing replaces the column's preset angle, as in the plain projection.
            point = {distance, -bearing, height, blindDistance};
        }
    });
}

void projectWithPitch(const DepthCameraFrame& frame,
                      const DepthCameraTransformParameters& parameters,
                      std::vector<FlattenDepthCameraScanPoint>& points) {
    const float mountingHeight = static_cast<float>(parameters.installation_pose.z());
    const float pitch = static_cast<float>(parameters.installation_pose.pitch());
    if (pitch < -kHalfPi || pitch > kHalfPi || frame.maxVerticalAngle > kHalfPi ||
        frame.minVerticalAngle < -kHalfPi) {
        return;
    }
    // Heights between these two are seen down to the minimum depth at every elevation.
    const float upperSeenHeight =
        mountingHeight - (frame.minDepth / std::cos(frame.minVerticalAngle)) *
                             std::sin(frame.minVerticalAngle + pitch);
    // Each bound is the height of the point at minDepth along an edge ray. Example: mounting 0.3,
    // minDepth 0.2, pitch 0.6 and vertical angles ±0.4 give upper 0.3 − 0.2171 × sin(0.2) ≈ 0.257
    // and lower 0.3 − 0.2171 × sin(1.0) ≈ 0.117.
    const float lowerSeenHeight =
        mountingHeight - (frame.minDepth / std::cos(frame.maxVerticalAngle)) *
                             std::sin(frame.maxVerticalAngle + pitch);

    // All bins are laid out whatever the image width, and bin i gets bearing kFirstBinBearing − i
    // × kBinWidth; the trim at the end keeps only those the columns reach.
    points.assign(kBinCount, {});
    float binBearing = kFirstBinBearing;
    for (FlattenDepthCameraScanPoint& bin : points) {
        bin.angle = binBearing;
        binBearing -= kBinWidth;
    }

    const std::vector<float> samples = prepared_samples(frame, parameters);
    // Here the minimum depth is divided by cos(pitch), and the blind distance below grows linearly
    // with height from this value.
    const float nearestVisible = frame.minDepth / std::cos(pitch);
    const float pitchSlope = std::tan(pitch);
    for_each_row(frame, samples, [&](std::int32_t row, const float* depths, std::size_t columns) {
        const float elevation = std::atan((static_cast<float>(row) - frame.cy) / frame.fy);
        const float gaze = pitch + elevation;
        if (std::fabs(gaze) >= kHalfPi) {
            return;
        }
        const float cosElevation = std::cos(elevation);
        const float sinGaze = std::sin(gaze);
        const float cosGaze = std::cos(gaze);
        for (std::size_t column = 0; column < columns; ++column) {
            const float depth = depths[column];
            if (!usable_for_height(frame, depth)) {
                continue;
            }
            // range is the distance along the sample's ray within its vertical plane, so the drop
            // is range·sin(gaze) and the horizontal forward part is range·cos(gaze).
            const float range = depth / cosElevation;
            const float drop = range * sinGaze;
            const float height =
                parameters.inversion ? mountingHeight + drop : mountingHeight - drop;
            if (height < parameters.min_filter_height || height > parameters.max_filter_height) {
                continue;
            }
            const float bearing = std::atan((static_cast<float>(column) - frame.cx) / frame.fx);
            const float distance =
                std::sqrt(square(depth * std::tan(bearing)) + square(range * cosGaze));
            // Samples whose bearing falls outside the bins are dropped. Several columns can share
            // one bin, and the nearest of them wins.
            const int binIndex = bin_of(bearing);
            if (binIndex < 0) {
                continue;
            }
            FlattenDepthCameraScanPoint& bin = points[binIndex];
            // A bin counts as empty below kEmptyBinDistance; otherwise only a strictly nearer
            // sample replaces it.
            if (!(bin.distance < kEmptyBinDistance || bin.distance > distance)) {
                continue;
            }
            // Example, continuing the one above: nearestVisible is 0.2 / cos(0.6) ≈ 0.242 and
            // tan(0.6) ≈ 0.684, so height 0.2 gives 0.242 + 0.684 × (−0.1) ≈ 0.174. 0.2 lies
            // between the seen heights, so no edge correction applies.
            float blindDistance = nearestVisible + pitchSlope * (height - mountingHeight);
            if (!(lowerSeenHeight <= height && height <= upperSeenHeight)) {
                // Outside the seen band, the blind distance is raised to where the ray at the
                // minVerticalAngle edge (height above mounting) or the maxVerticalAngle edge
                // (below) reaches that height, if that is farther.
                const float edge =
                    height > mountingHeight ? frame.minVerticalAngle : frame.maxVerticalAngle;
                blindDistance = std::max(blindDistance, std::fabs(height - mountingHeight) /
                                                            std::fabs(std::tan(pitch + edge)));
            }
            bin = {distance, -bearing, height, blindDistance};
        }
    });

    // Keep the bins from the leftmost column's bearing to one past the rightmost column's.
    const std::size_t first = trim_position(frame.cx / frame.fx);
    const std::size_t last =
        trim_position((frame.cx - static_cast<float>(frame.width) + 1.0f) / frame.fx);
    // The resize comes first, and the erase removes at most the current size, so a first beyond
    // the end leaves an empty list instead of erasing past it.
    points.resize(std::min<std::size_t>(last + 2, kBinCount));
    points.erase(points.begin(), points.begin() + std::min(first, points.size()));
}

void transformScanDataByDevicePose(std::vector<FlattenDepthCameraScanPoint>& points,
                                   core::Pose pose) {
    const double x = pose.x();
    const double y = pose.y();
    const double yaw = pose.yaw();
    // With the camera at the centre, only the yaw turns the bearings. Distances and blind
    // distances stay as they are, and the general branch's axis offset would also be 0 there.
    if (x == 0.0 && y == 0.0) {
        for (FlattenDepthCameraScanPoint& point : points) {
            point.angle = wrap_bearing(static_cast<float>(point.angle + yaw));
        }
        return;
    }

    // The turn uses float sine and cosine of the narrowed yaw, while x and y are added in double.
    const float cosYaw = std::cos(static_cast<float>(yaw));
    const float sinYaw = std::sin(static_cast<float>(yaw));
    const float axisOffset = offset_from_camera_axis(x, y, yaw);
    // Where the camera sits behind the robot's centre (seen along its view), objects come nearer
    // to the centre than to the camera, and the blind zone shrinks accordingly.
    const bool cameraBehindCentre =
        (std::fabs(yaw) > kHalfPi && x > 0.0) || (x < 0.0 && -kHalfPi < yaw && yaw < kHalfPi);
    for (FlattenDepthCameraScanPoint& point : points) {
        if (point.distance != 0.0f) {
            // Example: a camera at x 0.2, y 0 and yaw 0 moves a point at distance 1 and angle 0 to
            // (1.2, 0), giving distance 1.2 and angle 0. Its blind distance grows by 0.2, since
            // that camera is not behind the centre.
            const float px = point.distance * std::cos(point.angle);
            const float py = point.distance * std::sin(point.angle);
            const float robotX = static_cast<float>(x + cosYaw * px - sinYaw * py);
            const float robotY = static_cast<float>(y + cosYaw * py + sinYaw * px);
            point.distance = std::sqrt(square(robotX) + square(robotY));
            point.angle = std::atan2(robotY, robotX);
        } else {
            // A zero-distance point has no position to move, so only its bearing is turned by the
            // yaw.
            point.angle = static_cast<float>(yaw + point.angle);
        }
        point.angle = wrap_bearing(point.angle);
        // Each point, empty or not, gets the same correction; calling the function twice on one
        // list applies it twice.
        point.blindDistance += cameraBehindCentre ? -axisOffset : axisOffset;
    }
}

}  // namespace vexa::algorithm
