/*
 * Checks the JSON forms of message records: depth camera descriptions and their maps, depth image
 * snapshots, flattened depth scans, lidar scans and several plain records. Byte payloads go
 * through Serializer<ByteVector>. The lidar list is compared with plain base64 of the diagnosis
 * writer's bytes. Map types travel under a payload member that is null when empty. Several readers
 * are given short, empty or wrongly typed input to show whether they drop it, default it or throw.
 */
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "message/base/motion_request_json.h"
#include "message/base/movement_estimation_json.h"
#include "message/depth_camera/depth_cam_image_feature_json.h"
#include "message/depth_camera/depth_camera_info_json.h"
#include "message/depth_camera/flatten_depth_camera_scan_point_json.h"
#include "message/imu/imu_all_sensor_data_json.h"
#include "message/lidar/lidar_scan_point_binary.h"
#include "message/lidar/lidar_scan_point_json.h"
#include "message/schedule/neighbor_robot_info_json.h"
#include "service/auxiliary_localization_info_json.h"
#include "support/json_form.h"
#include "support/json_values.h"
#include "system/io/memory_write_stream.h"
#include "system/serialization/json_bytes_serializer.h"
#include "system/util/base64.h"

namespace vexa::system::serialization::json {
namespace {

using namespace vexa::message;
using vexa::test::expectJsonForm;
using vexa::test::parse_json;
// Raw bytes, serialized through the same Serializer that packed records use.
typedef std::vector<std::uint8_t> ByteVector;

// A 4x4 identity matrix in the sixteen-number form that extrinsics are written in.
const char* const kIdentityText =
    "[1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0]";

// Builds the camera whose JSON form is kFrontCameraText. Extrinsics start as the identity, so only
// the two offsets set here differ from it.
depth_camera::DepthCameraInfo front_camera() {
    depth_camera::DepthCameraInfo info;
    info.manufacturer = "m";
    info.model = "d1";
    info.serialNumber = "s9";
    info.intrinsics = {100.5f, 101.0f, 50.25f, 40.0f};
    info.extrinsics(0, 3) = 0.25;  // row 0 ends in the x offset
    // Row 2, column 3 holds the z offset, which appears in the text as the twelfth number.
    info.extrinsics(2, 3) = 0.5;
    info.depthFrameWidth = 640;
    info.depthFrameHeight = 480;
    info.depthFps = 30;
    info.depthScale = 0.5f;
    return info;
}

// Matrices are written row by row as sixteen numbers.
const char* const kFrontCameraText =
    R"({"manufacturer":"m","model":"d1","serialNumber":"s9",
        "intrinsics":{"fx":100.5,"fy":101.0,"cx":50.25,"cy":40.0},
        "extrinsics":[1.0,0.0,0.0,0.25,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.5,0.0,0.0,0.0,1.0],
        "depthFrameWidth":640,"depthFrameHeight":480,"depthFps":30,"depthScale":0.5})";

TEST(DepthCameraJsonTest, DescriptionsTravelKeyedAndCameraMapsUnderPayload) {
    expectJsonForm(front_camera(), kFrontCameraText);
    // A camera map is keyed by camera name under "payload".
    expectJsonForm(depth_camera::DepthCameraInfoMap{{"front", front_camera()}},
                   std::string(R"({"payload":{"front":)") + kFrontCameraText + "}}");
    expectJsonForm(depth_camera::DepthCameraInfoMap{}, R"({"payload":null})");

    depth_camera::DepthCameraExtrinsicsMap extrinsics;
    extrinsics["rear"] = front_camera().extrinsics;
    // The extrinsics map carries each matrix as a bare sixteen-number array.
    expectJsonForm(extrinsics,
                   R"({"payload":{"rear":[1.0,0.0,0.0,0.25,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.5,)"
                   R"(0.0,0.0,0.0,1.0]}})");
    expectJsonForm(depth_camera::DepthCameraExtrinsicsMap{}, R"({"payload":null})");
}

TEST(DepthCameraJsonTest, MissingMembersReadAsZeroButExtrinsicsStayTheIdentity) {
    const depth_camera::DepthCameraInfo info =
        Serializer<depth_camera::DepthCameraInfo>::deserialize(parse_json("{}"));
    // Missing members read as empty or zero, so depthScale becomes 0 rather than the constructor
    // default of 0.001. Extrinsics stay the identity.
    EXPECT_EQ(info.manufacturer, "");
    EXPECT_EQ(info.depthFrameWidth, 0);
    EXPECT_EQ(info.depthScale, 0.0f);
    EXPECT_EQ(info.extrinsics, Eigen::Matrix4d::Identity());
    EXPECT_EQ(depth_camera::DepthCameraInfo().depthScale, 0.001f);

    // No payload member, an empty payload object and a null payload each read as an empty map.
    for (const char* text : {"{}", R"({"payload":{}})", R"({"payload":null})"}) {
        EXPECT_TRUE(
            Serializer<depth_camera::DepthCameraInfoMap>::deserialize(parse_json(text)).empty())
            << text;
        EXPECT_TRUE(
            Serializer<depth_camera::DepthCameraExtrinsicsMap>::deserialize(parse_json(text))
                .empty())
            << text;
    }
    // A payload that is an array makes the JSON library throw LogicError.
    EXPECT_THROW(
        Serializer<depth_camera::DepthCameraInfoMap>::deserialize(parse_json(R"({"payload":[1]})")),
        Json::LogicError);
}

TEST(DepthCameraJsonTest, ImageSnapshotNeedsItsDepthBytes) {
    depth_camera::DepthCamImageFeature feature;
    feature.cameraDesp = "front";
    feature.depthData = {1, 2, 3};
    const Json::Value json = Serializer<depth_camera::DepthCamImageFeature>::serialize(feature);
    // The depth bytes travel in the byte-vector form.
    EXPECT_EQ(json["depthData"], Serializer<ByteVector>::serialize(feature.depthData));
    const auto read = Serializer<depth_camera::DepthCamImageFeature>::deserialize(json);
    EXPECT_EQ(read.cameraDesp, "front");
    EXPECT_EQ(read.depthData, feature.depthData);

    // A snapshot without depthData, or with a number there, is refused with std::invalid_argument.
    for (const char* text : {R"({"cameraDesp":"front"})", R"({"depthData":7})"}) {
        EXPECT_THROW(Serializer<depth_camera::DepthCamImageFeature>::deserialize(parse_json(text)),
                     std::invalid_argument)
            << text;
    }
}

// Builds count bytes with value i*7, cut to 8 bits, and serializes them, so payloads of any length
// can be fed to the readers.
Json::Value bytes_text(std::size_t count) {
    ByteVector bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    }
    return Serializer<ByteVector>::serialize(bytes);
}

TEST(FlattenedScanJsonTest, PackedRecordsRoundTripAndPartialRecordsAreDropped) {
    using Points = std::vector<depth_camera::FlattenDepthCameraScanPoint>;
    using LegacyPoints = std::vector<depth_camera::LegacyFlattenDepthCameraScanPoint>;
    // Each point holds distance, angle, height and blind distance as floats.
    const Points points = {{1.5f, -0.25f, 0.125f, 0.75f}, {2.0f, 0.5f, -1.0f, 0.0f}};
    const Points read = Serializer<Points>::deserialize(Serializer<Points>::serialize(points));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].distance, 2.0f);
    EXPECT_EQ(read[0].angle, -0.25f);
    EXPECT_EQ(read[0].height, 0.125f);
    EXPECT_EQ(read[0].blindDistance, 0.75f);

    const LegacyPoints legacy = {{1.0f, 0.5f}, {2.0f, 0.25f}, {3.0f, 0.125f}};
    const Json::Value legacyJson = Serializer<LegacyPoints>::serialize(legacy);
    // Three legacy points of distance and angle make 24 bytes, so each legacy point takes 8 bytes.
    EXPECT_EQ(Serializer<ByteVector>::deserialize(legacyJson).size(), 24u);
    const LegacyPoints legacyRead = Serializer<LegacyPoints>::deserialize(legacyJson);
    ASSERT_EQ(legacyRead.size(), 3u);
    EXPECT_EQ(legacyRead[2].distance, 3.0f);
    EXPECT_EQ(legacyRead[2].angle, 0.125f);
    // An empty legacy list writes an empty string.
    EXPECT_EQ(Serializer<LegacyPoints>::serialize({}), Json::Value(""));

    const struct {
        std::size_t bytes;
        std::size_t points;
        std::size_t legacyPoints;
    } lengths[] = {{40, 2, 5}, {12, 0, 1}, {0, 0, 0}, {7, 0, 0}};
    for (const auto& c : lengths) {
        EXPECT_EQ(Serializer<Points>::deserialize(bytes_text(c.bytes)).size(), c.points) << c.bytes;
        EXPECT_EQ(Serializer<LegacyPoints>::deserialize(bytes_text(c.bytes)).size(), c.legacyPoints)
            << c.bytes;
    }
    // A null value is refused rather than read as an empty list.
    EXPECT_THROW(Serializer<Points>::deserialize(Json::Value()), std::invalid_argument);
}

TEST(FlattenedScanJsonTest, ASinglePointIsAOnePointList) {
    using Point = depth_camera::FlattenDepthCameraScanPoint;
    const Point point{1.5f, -0.25f, 0.125f, 0.75f};
    const Json::Value json = Serializer<Point>::serialize(point);
    // A single point is written exactly as a one-element list.
    EXPECT_EQ(json, Serializer<std::vector<Point>>::serialize({point}));
    EXPECT_EQ(Serializer<Point>::deserialize(json).blindDistance, 0.75f);
    // Reading a single point from a longer payload takes the first record.
    EXPECT_EQ(Serializer<Point>::deserialize(bytes_text(20)).distance,
              Serializer<std::vector<Point>>::deserialize(bytes_text(20)).front().distance);

    // Payloads too short for one point throw runtime_error with the message "invalid_data".
    for (std::size_t length : {std::size_t(12), std::size_t(0)}) {
        try {
            Serializer<Point>::deserialize(bytes_text(length));
            ADD_FAILURE() << length << " bytes hold no point";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "invalid_data");
        }
    }
}

// Decodes with the base64 utility directly, bypassing Serializer, so the exact packed bytes can be
// compared.
ByteVector plain_base64_bytes(const Json::Value& json) {
    std::vector<unsigned char> bytes;
    vexa::system::util::decodeBase64(json.asString(), bytes);
    return ByteVector(bytes.begin(), bytes.end());
}

// Encodes hand-built bytes with the base64 utility so they can be fed to the scan reader.
Json::Value plain_base64_text(const ByteVector& bytes) {
    std::string text;
    vexa::system::util::encodeBase64(bytes.data(), text, static_cast<unsigned int>(bytes.size()));
    return Json::Value(text);
}

TEST(LidarScanJsonTest, PackedListIsPlainBase64AndInvalidPointsCarryNoDistance) {
    using Scan = std::vector<lidar::LidarScanPoint>;
    // Fields in order are distance, angle, valid and label.
    const Scan scan = {{4.0f, 0.5f, false, "a"}, {2.0f, -0.5f, true, "b"}};
    const Json::Value json = Serializer<Scan>::serialize(scan);
    // count 2, validity bits 0b10, two angles, then the one valid distance
    const ByteVector expected = {2, 0, 0,    0,    0x02, 0, 0,    0x00, 0x3F,
                                 0, 0, 0x00, 0xBF, 0,    0, 0x00, 0x40};
    // The count takes four little-endian bytes, and one validity byte covers both points. Labels
    // are not written, so the second point reads back with an empty label.
    EXPECT_EQ(plain_base64_bytes(json), expected);

    const Scan read = Serializer<Scan>::deserialize(json);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_FALSE(read[0].valid);
    // An invalid point reads back with distance 0, because no distance was stored for it.
    EXPECT_EQ(read[0].distance, 0.0f);
    EXPECT_EQ(read[0].angle, 0.5f);
    EXPECT_TRUE(read[1].valid);
    EXPECT_EQ(read[1].distance, 2.0f);
    EXPECT_EQ(read[1].label, "");

    EXPECT_TRUE(Serializer<Scan>::deserialize(Serializer<Scan>::serialize({})).empty());
    // An empty string reads as an empty scan.
    EXPECT_TRUE(Serializer<Scan>::deserialize(Json::Value("")).empty());
}

TEST(LidarScanJsonTest, PackedListIsTheDiagnosisRecordForm) {
    using Scan = std::vector<lidar::LidarScanPoint>;
    Scan scan;
    for (int i = 0; i < 11; ++i) {  // two validity bytes, the second partly used
        // The point at index 1, and every third point after it, is invalid, so validity changes
        // within each validity byte.
        scan.push_back({1.0f + i, 0.25f * i, i % 3 != 1, ""});
    }
    // The diagnosis serializer writes into a memory stream, and its bytes must equal the JSON
    // payload.
    io::MemoryWriteStream stream(64);
    diagnosis::serialization::Serializer<Scan>::write(stream, scan);
    EXPECT_EQ(plain_base64_bytes(Serializer<Scan>::serialize(scan)),
              ByteVector(stream.buffer(), stream.buffer() + stream.size()));

    const Scan read = Serializer<Scan>::deserialize(Serializer<Scan>::serialize(scan));
    ASSERT_EQ(read.size(), scan.size());
    // Angles and validity round-trip for all 11 points, while invalid points lose their distances.
    for (std::size_t i = 0; i < scan.size(); ++i) {
        EXPECT_EQ(read[i].valid, scan[i].valid) << i;
        EXPECT_EQ(read[i].angle, scan[i].angle) << i;
        EXPECT_EQ(read[i].distance, scan[i].valid ? scan[i].distance : 0.0f) << i;
    }
}

TEST(LidarScanJsonTest, TextTooShortForItsCountIsRefused) {
    using Scan = std::vector<lidar::LidarScanPoint>;
    const ByteVector whole = plain_base64_bytes(
        Serializer<Scan>::serialize({{4.0f, 0.5f, false, ""}, {2.0f, -0.5f, true, ""}}));
    // The four count bytes announce far more points than the single byte that follows can hold.
    ByteVector hugeCount = {0xFF, 0xFF, 0xFF, 0x7F, 0xFF};
    // Each case is a shorter cut of the valid payload. Dropping the last 4 bytes loses the one
    // stored distance. Keeping 5 bytes leaves only the count and validity. Keeping 2 bytes splits
    // the count.
    const struct {
        const char* name;
        ByteVector bytes;
    } cases[] = {
        {"without the valid distance", ByteVector(whole.begin(), whole.end() - 4)},
        {"without the angles", ByteVector(whole.begin(), whole.begin() + 5)},
        {"count only partly there", ByteVector(whole.begin(), whole.begin() + 2)},
        {"count far beyond the bytes", hugeCount},
    };
    for (const auto& c : cases) {
        // Each case throws runtime_error instead of reading past the data.
        EXPECT_THROW(Serializer<Scan>::deserialize(plain_base64_text(c.bytes)), std::runtime_error)
            << c.name;
    }
}

TEST(MessageJsonTest, RecordsTravelUnderTheirMemberNames) {
    schedule::NeighborRobotInfo neighbor;
    neighbor.device_id = "r2";
    neighbor.pose = core::Pose(core::Location(1, 2, 0), core::Rotation(0.5, 0, 0));
    neighbor.robot_size = 0.75f;
    // The 64-bit timestamp is written as decimal text and keeps its sign.
    neighbor.timestamp = -1234567890123;
    expectJsonForm(neighbor,
                   R"({"device_id":"r2","robot_size":0.75,"timestamp":"-1234567890123",
                      "pose":{"x":1.0,"y":2.0,"z":0.0,"yaw":0.5,"pitch":0.0,"roll":0.0}})");

    base::MotionRequest request;
    request.linearSpeed = Eigen::Vector2f(0.5f, -0.25f);
    request.angularSpeed = 1.5f;
    // Two-element vectors are written with x and y only.
    expectJsonForm(request, R"({"linearSpeed":{"x":0.5,"y":-0.25},"angularSpeed":1.5})");

    base::MovementEstimation estimation;
    estimation.positionDifference = Eigen::Vector2f(2.0f, 1.0f);
    estimation.angularDifference = -0.5f;
    expectJsonForm(estimation,
                   R"({"positionDifference":{"x":2.0,"y":1.0},"angularDifference":-0.5})");

    imu::ImuAllSensorData sample;
    sample.acc = Eigen::Vector3f(1, 2, 3);
    sample.gyroIntegral = Eigen::Vector3f(0.5f, 0, 0);
    // Members left unset are written as zero vectors.
    expectJsonForm(sample, R"({"acc":{"x":1.0,"y":2.0,"z":3.0},"gyro":{"x":0.0,"y":0.0,"z":0.0},
                              "gyroIntegral":{"x":0.5,"y":0.0,"z":0.0},
                              "compass":{"x":0.0,"y":0.0,"z":0.0}})");

    expectJsonForm(service::AuxiliaryHealthInfo{2, "lost"},
                   R"({"error_level":2,"message":"lost"})");

    service::AuxiliaryLocationInfo location;
    // The location's pose travels as a timed pose, with its timestamp as text.
    location.current_pose = core::TimedPose(42, core::Pose(core::Location(1, 0, 0)));
    location.quality = 0.5f;
    location.has_event = true;
    location.pose_type = 3;
    expectJsonForm(location, R"({"quality":0.5,"has_event":true,"pose_type":3,
        "current_pose":{"timestamp":"42",
                        "pose":{"x":1.0,"y":0.0,"z":0.0,"yaw":0.0,"pitch":0.0,"roll":0.0}}})");
}

TEST(MessageJsonTest, AuxiliaryEventDataTravelsWhateverItHolds) {
    // The data member is written unchanged, whatever JSON type it holds.
    for (const char* data : {R"({"a":[1,2]})", "[true,null]", "-7", R"("text")", "null"}) {
        expectJsonForm(service::AuxiliaryEventInfo{5, parse_json(data)},
                       std::string(R"({"type":5,"data":)") + data + "}");
    }
    // A missing data member reads as null.
    EXPECT_TRUE(Serializer<service::AuxiliaryEventInfo>::deserialize(parse_json(R"({"type":1})"))
                    .data.isNull());
}

}  // namespace
}  // namespace vexa::system::serialization::json
