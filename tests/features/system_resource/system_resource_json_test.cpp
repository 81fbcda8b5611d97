/*
 * Checks the JSON forms of the system-resource records: enumerations written as fixed names, plain
 * records under fixed member names, defaults used when members are missing, and the laser scan's
 * points packed into one byte field. read() parses a text and runs the matching Serializer's
 * deserialize. expectJsonForm compares a value's written form with the given JSON text. The
 * laser-scan tests write a scan, take its byte field apart, and read the JSON back to see what
 * survives the round trip.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "features/system_resource/base_health_info_json.h"
#include "features/system_resource/device_info_json.h"
#include "features/system_resource/laser_scan_json.h"
#include "features/system_resource/lidar_extrinsic_calibration_data_json.h"
#include "features/system_resource/network_status_json.h"
#include "features/system_resource/operation_audit_log_json.h"
#include "features/system_resource/power_status_json.h"
#include "features/system_resource/system_resource_codes_json.h"
#include "features/system_resource/velmaris_private_config_json.h"
#include "support/json_form.h"
#include "support/json_values.h"
#include "system/serialization/json_bytes_serializer.h"

namespace vexa::system::serialization::json {
namespace {

using namespace vexa::features::system_resource;
using vexa::test::expectJsonForm;
using vexa::test::parse_json;
typedef std::vector<std::uint8_t> ByteVector;

template <typename T>
T read(const std::string& text) {
    return Serializer<T>::deserialize(parse_json(text));
}

// names[i] is the wire name of enumerator i, and outside must lie past the last named value. Both
// outside and -1 are written as "unknown". Every listed text differs from a name only by case or
// spacing, or is not a string at all, and each reads as 0, the first enumerator.
template <typename E>
void expect_names(const std::vector<const char*>& names, int outside) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        const E value = static_cast<E>(i);
        EXPECT_EQ(Serializer<E>::serialize(value), Json::Value(names[i]));
        EXPECT_EQ(Serializer<E>::deserialize(Json::Value(names[i])), value) << names[i];
    }
    EXPECT_EQ(Serializer<E>::serialize(static_cast<E>(outside)), Json::Value("unknown"));
    EXPECT_EQ(Serializer<E>::serialize(static_cast<E>(-1)), Json::Value("unknown"));
    for (const char* text : {R"("Awake")", R"("RUNNING")", R"("on dock")", "1", "null", "[]"}) {
        EXPECT_EQ(Serializer<E>::deserialize(parse_json(text)), 0) << text;
    }
}

TEST(SystemResourceJsonTest, PowerEnumerationsTravelAsNames) {
    expect_names<DockingStatus>({"unknown", "on_dock", "not_on_dock"}, 3);
    expect_names<SleepMode>({"unknown", "awake", "waking_up", "asleep"}, 7);
    expect_names<PowerStage>(
        {"unknown", "starting", "running", "restarting", "shutingdown", "error"}, 6);
    // Only the spelling in the list above, "shutingdown", reads as the shutting-down stage; the
    // double-t spelling reads as PowerStageUnknown.
    EXPECT_EQ(read<PowerStage>(R"("shuttingdown")"), PowerStageUnknown);
}

TEST(SystemResourceJsonTest, RecordsTravelUnderTheRobotsKeys) {
    PowerStatus power;
    power.isDCConnected = true;
    power.dockingStatus = DockingStatusOnDock;
    power.batteryPercentage = 87;
    power.sleepMode = SleepModeWakingUp;
    power.powerStage = PowerStageShuttingDown;
    // isCharging is never assigned here, yet it is still written, as false.
    expectJsonForm(power, R"({"isDCConnected":true,"dockingStatus":"on_dock","isCharging":false,
                             "batteryPercentage":87,"sleepMode":"waking_up",
                             "powerStage":"shutingdown"})");

    DeviceInfo device;
    device.deviceID() = "d-1";
    device.modelID() = 3;
    device.modelName() = "m";
    device.manufacturerID() = -2;
    device.manufacturerName() = "f";
    device.hardwareVersion() = "h1";
    device.softwareVersion() = "s2";
    // Member names differ in case: deviceID ends in upper-case ID, while modelId and
    // manufacturerId do not. The manufacturer id is signed, so -2 passes through.
    expectJsonForm(device, R"({"deviceID":"d-1","modelId":3,"modelName":"m","manufacturerId":-2,
                              "manufacturerName":"f","hardwareVersion":"h1",
                              "softwareVersion":"s2"})");

    // RestartMode and CalibrationType are each written as a one-member object holding the raw
    // integer. Values outside any named enumerator, 4 and -1 here, pass through unchanged.
    expectJsonForm(static_cast<RestartMode>(4), R"({"restartMode":4})");
    expectJsonForm(static_cast<CalibrationType>(-1), R"({"calibration_type":-1})");

    OperationAuditLog entry;
    // 4000000000 is above the 32-bit signed maximum of 2147483647, so the timestamp must be
    // written as an unsigned number.
    entry.timestamp = 4000000000u;
    entry.peer_ip = "127.0.0.1";
    entry.level = 2;
    entry.source = "app";
    entry.content = "moved";
    entry.timestampstr = "now";
    expectJsonForm(entry, R"({"timestamp":4000000000,"peer_ip":"127.0.0.1","level":2,
                             "source":"app","content":"moved","timestampstr":"now"})");

    VelmarisPrivateConfig item;
    item.type = static_cast<PrivateConfigType>(2);
    item.id = "speed";
    // config holds arbitrary JSON and is written back as the same nested value. A record without
    // config reads it as null.
    item.config = parse_json(R"({"max":[1,2.5]})");
    expectJsonForm(item, R"({"type":2,"id":"speed","config":{"max":[1,2.5]}})");
    EXPECT_TRUE(read<VelmarisPrivateConfig>(R"({"type":1})").config.isNull());

    LidarExtrinsicCalibrationData calibration;
    // Only tbkbkp gets an entry, yet the empty tlklkp is still written as []. Each position
    // difference is an object with x and y, and {} reads tbkbkp as empty.
    calibration.tbkbkp.resize(1);
    calibration.tbkbkp[0].positionDifference = Eigen::Vector2f(0.5f, 0.0f);
    calibration.tbkbkp[0].angularDifference = 0.25f;
    expectJsonForm(calibration, R"({"tlklkp":[],"tbkbkp":[{"positionDifference":{"x":0.5,"y":0.0},
                                                          "angularDifference":0.25}]})");
    EXPECT_TRUE(read<LidarExtrinsicCalibrationData>("{}").tbkbkp.empty());
}

TEST(SystemResourceJsonTest, MissingMembersReadAsTheRobotMeansThem) {
    const DeviceInfo device = read<DeviceInfo>(R"({"deviceID":"a","modelId":3})");
    EXPECT_EQ(device.deviceID(), "a");
    EXPECT_EQ(device.modelID(), 3);
    EXPECT_EQ(device.modelName(), "");
    EXPECT_EQ(device.manufacturerID(), 0);

    // A default-constructed BaseError is not the same as one read from JSON. Here component is 1,
    // but it reads as 0 when the member is absent.
    const BaseError defaults;
    EXPECT_EQ(defaults.component, 1);
    EXPECT_EQ(defaults.componentErrorType, -1);
    EXPECT_EQ(defaults.componentErrorDeviceId, -1);

    // Absent componentErrorType and componentErrorDeviceId read as -1, but an explicit null reads
    // as 0. So the first and last rows differ in errorType only because the member is present.
    const struct {
        const char* text;
        int component, errorType, deviceId;
    } cases[] = {
        {R"({"id":1})", 0, -1, -1},
        {R"({"componentErrorType":0,"componentErrorDeviceId":0})", 0, 0, 0},
        {R"({"component":3,"componentErrorType":5})", 3, 5, -1},
        {R"({"componentErrorType":null})", 0, 0, -1},
    };
    for (const auto& c : cases) {
        const BaseError error = read<BaseError>(c.text);
        EXPECT_EQ(error.component, c.component) << c.text;
        EXPECT_EQ(error.componentErrorType, c.errorType) << c.text;
        EXPECT_EQ(error.componentErrorDeviceId, c.deviceId) << c.text;
    }
    // componentErrorCode keeps only its low 16 bits: 70000 is 0x11170, which reads back as 70000 -
    // 65536 = 4464.
    EXPECT_EQ(read<BaseError>(R"({"componentErrorCode":70000})").componentErrorCode,
              70000 & 0xFFFF);
}

TEST(SystemResourceJsonTest, HealthFlagsAreWrittenOnlyWhenReported) {
    BaseHealthInfo health;
    // A default health record writes only the three summary flags and an empty baseError list; the
    // disconnect and emergency-stop flags are left out, and reading without them gives false.
    expectJsonForm(health, R"({"hasWarning":false,"hasError":false,"hasFatal":false,
                              "baseError":[]})");
    const BaseHealthInfo unreported = read<BaseHealthInfo>(R"({"hasError":true})");
    EXPECT_FALSE(unreported.hasSystemEmergencyStop);
    EXPECT_FALSE(unreported.hasLidarDisconnected);
    EXPECT_FALSE(unreported.hasTvqDisconnected);
    EXPECT_FALSE(unreported.hasDepthCameraDisconnected);

    health.hasError = true;
    // Assigning false still makes hasLidarDisconnected appear, while the never-assigned
    // hasSystemEmergencyStop and hasTvqDisconnected stay out. errorCode 3000000000 and
    // componentErrorCode 65535 are written whole, and the error's unassigned members appear with
    // their defaults 1, -1 and -1.
    health.hasLidarDisconnected = false;
    health.hasDepthCameraDisconnected = true;
    BaseError error;
    error.id = 7;
    error.errorCode = 3000000000u;
    error.level = 2;
    error.componentErrorCode = 65535;
    error.message = "lidar";
    health.baseError = {error};
    expectJsonForm(health, R"({"hasWarning":false,"hasError":true,"hasFatal":false,
                              "hasLidarDisconnected":false,"hasDepthCameraDisconnected":true,
                              "baseError":[{"id":7,"errorCode":3000000000,"level":2,
                                            "component":1,"componentErrorCode":65535,
                                            "message":"lidar","componentErrorType":-1,
                                            "componentErrorDeviceId":-1}]})");
}

TEST(SystemResourceJsonTest, NetworkPropertiesTravelAsOneObject) {
    // An empty map writes networkstatus as null, and a missing networkstatus reads as an empty
    // map. Numbers and booleans read back as their text: -40 becomes "-40" and true becomes
    // "true".
    expectJsonForm(NetworkStatus{}, R"({"networkstatus":null})");
    expectJsonForm(NetworkStatus{{"ip", "127.0.0.1"}, {"mode", "ap"}},
                   R"({"networkstatus":{"ip":"127.0.0.1","mode":"ap"}})");
    EXPECT_TRUE(read<NetworkStatus>("{}").empty());
    EXPECT_EQ(read<NetworkStatus>(R"({"networkstatus":{"rssi":-40,"up":true}})"),
              (NetworkStatus{{"rssi", "-40"}, {"up", "true"}}));
}

// Point i gets distance 1 + i and angle 0.5 i, and is valid only for even i. Three points are
// therefore (1, 0, valid), (2, 0.5, invalid) and (3, 1, valid).
LaserScan scan_of(std::size_t count) {
    std::vector<core::LaserPoint> points;
    for (std::size_t i = 0; i < count; ++i) {
        points.emplace_back(1.0f + i, 0.5f * i, i % 2 == 0);
    }
    return LaserScan(points);
}

TEST(SystemResourceJsonTest, LaserPointsTravelAsPacked12ByteRecords) {
    LaserScan scan = scan_of(3);
    scan.setHasPose(true);
    scan.setLaserPointsPose(core::Pose(core::Location(1.5, -2, 0.7), core::Rotation(0.5, 1, 1)));
    const Json::Value json = Serializer<LaserScan>::serialize(scan);
    // Each point takes 12 bytes, so three points give 36, and the slice from byte 12 to byte 24 is
    // the second point.
    const ByteVector records = Serializer<ByteVector>::deserialize(json["laser_points"]);
    ASSERT_EQ(records.size(), 36u);
    // second point: distance 2.0f, angle 0.5f, invalid, padding
    EXPECT_EQ(ByteVector(records.begin() + 12, records.end() - 12),
              (ByteVector{0, 0, 0, 0x40, 0, 0, 0, 0x3F, 0, 0, 0, 0}));
    // The pose travels as separate members. This scan, whose timestamp is 0, writes no timestamp
    // member.
    EXPECT_EQ(json["x"], Json::Value(1.5));
    EXPECT_EQ(json["yaw"], Json::Value(0.5));
    EXPECT_FALSE(json.isMember("timestamp"));

    const LaserScan read = Serializer<LaserScan>::deserialize(json);
    ASSERT_EQ(read.getLaserPoints().size(), 3u);
    EXPECT_EQ(read.getLaserPoints()[2].distance(), 3.0f);
    EXPECT_EQ(read.getLaserPoints()[2].angle(), 1.0f);
    EXPECT_TRUE(read.getLaserPoints()[2].valid());
    EXPECT_FALSE(read.getLaserPoints()[1].valid());
    // Only x, y and yaw survive the round trip: z 0.7 and the other two rotation angles read back
    // as 0.
    EXPECT_EQ(read.getLaserPointsPose(),
              core::Pose(core::Location(1.5, -2, 0), core::Rotation(0.5, 0, 0)));
}

TEST(SystemResourceJsonTest, LaserScanReadsAlwaysHaveAPose) {
    const Json::Value json = Serializer<LaserScan>::serialize(scan_of(2));
    // With hasPose false no pose members are written. Reading still yields hasPose true with the
    // default pose and, without a timestamp member, timestamp 0.
    EXPECT_FALSE(json.isMember("x"));
    const LaserScan read = Serializer<LaserScan>::deserialize(json);
    EXPECT_TRUE(read.getHasPose());
    EXPECT_EQ(read.getLaserPointsPose(), core::Pose());
    EXPECT_EQ(read.getImpl()->getTimestamp(), 0u);

    Json::Value stamped = json;
    stamped["timestamp"] = 12345u;
    EXPECT_EQ(Serializer<LaserScan>::deserialize(stamped).getImpl()->getTimestamp(), 12345u);

    // An empty point list still round-trips to a handle with a scan, unlike the malformed inputs
    // in the next test.
    const LaserScan empty = Serializer<LaserScan>::deserialize(
        Serializer<LaserScan>::serialize(LaserScan(std::vector<core::LaserPoint>{})));
    ASSERT_TRUE(empty.getImpl());
    EXPECT_TRUE(empty.getLaserPoints().empty());
}

TEST(SystemResourceJsonTest, LaserPointsThatAreNotWholeRecordsGiveTheEmptyHandle) {
    // 35, 13 and 1 are not multiples of 12, so no whole number of points fits and the read gives a
    // handle with no scan. An object without laser_points throws std::invalid_argument instead.
    for (std::size_t length : {std::size_t(35), std::size_t(13), std::size_t(1)}) {
        Json::Value json;
        json["laser_points"] = Serializer<ByteVector>::serialize(ByteVector(length, 1));
        EXPECT_FALSE(Serializer<LaserScan>::deserialize(json).getImpl()) << length;
    }
    EXPECT_THROW(read<LaserScan>(R"({"x":1})"), std::invalid_argument);
}

TEST(SystemResourceJsonTest, TheEmptyScanWritesNullAndNullReadsBackEmpty) {
    Json::Value torn;
    torn["laser_points"] = Serializer<ByteVector>::serialize(ByteVector(35, 1));
    const LaserScan empty = Serializer<LaserScan>::deserialize(torn);
    ASSERT_FALSE(empty.getImpl());
    // The empty handle writes JSON null, and null reads back as the empty handle, so empty scans
    // also round-trip.
    EXPECT_EQ(Serializer<LaserScan>::serialize(empty), Json::Value());
    EXPECT_FALSE(Serializer<LaserScan>::deserialize(Json::Value()).getImpl());
}

}  // namespace
}  // namespace vexa::system::serialization::json
