// The REST client's sensor, lidar, depth-camera, impact-sensor and statistics operations against
// the simulated controller over loopback HTTPS: the request of every operation, the readings'
// reply forms, and sensor topics as paths of encoded segments.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>
#include <Eigen/Core>

#include "core/sensor_records_json.h"
#include "message/depth_camera/depth_camera_info_json.h"
#include "support/robot_platforms/async_client_records.h"
#include "support/robot_platforms/https_request_shapes.h"
#include "support/robot_platforms/https_sim_client.h"
#include "vexa/robot_platforms/velmaris/error_code.h"

namespace vexa::robot_platforms::test {
namespace {

using system::util::Callback;
using vexa::test::sim::Behaviour;
namespace is = features::impact_sensor;
namespace sr = features::system_resource;
// Targets in this file are written in full with the /api/core prefix, and Client keeps the lambdas
// short.
typedef detail::VelmarisHttpsClient Client;

class HttpsSensorsTest : public HttpsSimTest {};

// The locals below are captured by reference in some lambdas, so they live until
// expect_request_shapes returns.
TEST_F(HttpsSensorsTest, EveryOperationSendsItsRequest) {
    // isAlways stays false but is still written out, as the expected body shows both flags.
    core::SensorMaskCtrlData mask;
    mask.id = 4;
    mask.isEnabled = true;
    // The mirror case, always set and enabled not. The expected body lists "isEnabled":false.
    core::SensorMaskCtrlData always;
    always.id = 9;
    always.isAlways = true;
    message::depth_camera::DepthCameraExtrinsicsMap extrinsics;
    // Identity is symmetric, so this expectation does not pin whether the matrix is written by
    // rows or by columns. Only its sixteen values under the key "front" are checked.
    extrinsics["front"] = Eigen::Matrix4d::Identity();
    Json::Value data;
    // The data object is embedded unchanged under "data".
    data["points"] = 3;

    expect_request_shapes(
        rest_, *client_,
        {
            {"GetSensors", [](Client& c, const Completed& d) { c.asyncGetSensors(d); }, "GET",
             "/api/core/impactsensor/sensors", ""},
            {"GetSensorValues", [](Client& c, const Completed& d) { c.asyncGetSensorValues(d); },
             "GET", "/api/core/impactsensor/sensorvalues", ""},
            {"GetSensorValuesById",
             [](Client& c, const Completed& d) {
                 // The ids go in call order with duplicates kept: {2,1,2} is sent as [2,1,2].
                 c.asyncGetSensorValuesById({2, 1, 2}, d);
             },
             "GET", "/api/core/impactsensor/sensorvalues", "{\"sensors\":[2,1,2]}\n"},
            {"GetSensorValuesById with none",
             [](Client& c, const Completed& d) { c.asyncGetSensorValuesById({}, d); }, "GET",
             "/api/core/impactsensor/sensorvalues", "{\"sensors\":[]}\n"},
            {"GetSensorValue", [](Client& c, const Completed& d) { c.asyncGetSensorValue(3, d); },
             "GET", "/api/core/impactsensor/sensorvalue", "{\"sensorId\":3}\n"},
            {"GetStatistics",
             [](Client& c, const Completed& d) {
                 // The option travels as its number under "option".
                 c.asyncGetStatistics(features::statistics_provider::StatisticsOption(1), d);
             },
             "POST", "/api/core/statisticsprovider/getstatistics", "{\"option\":1}\n"},
            {"PublishSensorData",
             [&](Client& c, const Completed& d) {
                 // The topic becomes the last part of the target, and the data type goes beside
                 // the data.
                 c.asyncPublishSensorData("lidar", "cloud", data, d);
             },
             "POST", "/api/core/sensor/data/lidar",
             "{\"data\":{\"points\":3},\"datatype\":\"cloud\"}\n"},
            {"PublishSensorData on a topic of segments, with null data",
             [](Client& c, const Completed& d) {
                 // The space in a segment is percent-encoded as %20 while the slash stays a
                 // separator. Null data is sent as null.
                 c.asyncPublishSensorData("sensors/obstacle map", "map", Json::Value(), d);
             },
             "POST", "/api/core/sensor/data/sensors/obstacle%20map",
             "{\"data\":null,\"datatype\":\"map\"}\n"},
            {"GetDisabledSensorsMaskData",
             [](Client& c, const Completed& d) { c.asyncGetDisabledSensorsMaskData(d); }, "GET",
             "/api/core/sensor/getdisabledsensorsmaskdata", ""},
            {"SetSensorsMaskCtrlData",
             [&](Client& c, const Completed& d) {
                 // Both entries are sent in the order given, each with all three fields.
                 c.asyncSetSensorsMaskCtrlData({mask, always}, d);
             },
             "POST", "/api/core/sensor/setsensorsmaskctrldata",
             "{\"mask_ctrl_data\":[{\"id\":4,\"isAlways\":false,\"isEnabled\":true},"
             "{\"id\":9,\"isAlways\":true,\"isEnabled\":false}]}\n"},
            {"SetSensorsMaskCtrlData with none",
             [](Client& c, const Completed& d) { c.asyncSetSensorsMaskCtrlData({}, d); }, "POST",
             "/api/core/sensor/setsensorsmaskctrldata", "{\"mask_ctrl_data\":[]}\n"},
            {"GetSensorsBriefInfo",
             [](Client& c, const Completed& d) { c.asyncGetSensorsBriefInfo(d); }, "GET",
             "/api/core/sensor/getsensorsbriefinfo", ""},
            {"BeginLidarAutoTweak",
             [](Client& c, const Completed& d) { c.asyncBeginLidarAutoTweak(d); }, "POST",
             "/api/core/lidar/auto_tweak", ""},
            {"GetLidarAutoTweakStatus",
             [](Client& c, const Completed& d) { c.asyncGetLidarAutoTweakStatus(d); }, "GET",
             "/api/core/lidar/auto_tweak/status", ""},
            {"AcceptLidarTweakResult",
             [](Client& c, const Completed& d) { c.asyncAcceptLidarTweakResult(d); }, "PUT",
             "/api/core/lidar/auto_tweak:accept", ""},
            {"ResetLidarTweakResult",
             [](Client& c, const Completed& d) { c.asyncResetLidarTweakResult(d); }, "PUT",
             "/api/core/lidar/auto_tweak:reset", ""},
            {"CancelLidarTweak", [](Client& c, const Completed& d) { c.asyncCancelLidarTweak(d); },
             "DELETE", "/api/core/lidar/auto_tweak", ""},
            {"GetCameraImage",
             [](Client& c, const Completed& d) { c.asyncGetCameraImage(sr::CameraType(2), d); },
             "GET", "/api/core/sensor/getcameraimage", "{\"camera_type\":2}\n"},
            {"GetDepthCameraSnapshots",
             [](Client& c, const Completed& d) { c.asyncGetDepthCameraSnapshots(d); }, "GET",
             "/api/core/depthcamera/getdepthcamerafeatures", ""},
            {"GetDepthCameraInfos",
             [](Client& c, const Completed& d) { c.asyncGetDepthCameraInfos(d); }, "GET",
             "/api/core/depthcamera/getdepthcamerainfos", ""},
            {"SetDepthCameraExtrinsics",
             [&](Client& c, const Completed& d) { c.asyncSetDepthCameraExtrinsics(extrinsics, d); },
             "PUT", "/api/core/depthcamera/setdepthcameraextrinsics",
             "{\"payload\":{\"front\":[1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,"
             "0.0,1.0]}}\n"},
            {"SetDepthCameraExtrinsics with none",
             [](Client& c, const Completed& d) {
                 // An empty map is sent as "payload":null, whereas empty sensor or mask lists go
                 // as [].
                 c.asyncSetDepthCameraExtrinsics(message::depth_camera::DepthCameraExtrinsicsMap(),
                                                 d);
             },
             "PUT", "/api/core/depthcamera/setdepthcameraextrinsics", "{\"payload\":null}\n"},
        });
}

// Readings carry no timestamp in the reply, so time() keeps 0.
TEST_F(HttpsSensorsTest, ReadingsTravelAsBareNumbers) {
    // The reply is the bare number 12.5, not an object.
    rest_.setBehaviour("GET /api/core/impactsensor/sensorvalue",
                       Behaviour::httpStatus(200, Json::Value(12.5)));
    const auto reading = call<is::ImpactSensorValue>(
        [&](Callback<is::ImpactSensorValue>::type done) { client_->asyncGetSensorValue(7, done); });
    EXPECT_FALSE(reading.code);
    EXPECT_FLOAT_EQ(reading.value.value(), 12.5f);
    EXPECT_EQ(reading.value.time(), 0u);

    // The key "3" becomes sensor 3. The key "x" is not an integer and is dropped, which leaves
    // exactly one reading.
    Json::Value byId(Json::objectValue);
    byId["3"] = 0.5;
    byId["x"] = 1;
    rest_.setBehaviour("GET /api/core/impactsensor/sensorvalues", Behaviour::httpStatus(200, byId));
    const auto readings = call<std::map<int, is::ImpactSensorValue>>(
        [&](Callback<std::map<int, is::ImpactSensorValue>>::type done) {
            client_->asyncGetSensorValues(done);
        });
    EXPECT_FALSE(readings.code);
    ASSERT_EQ(readings.value.size(), 1u);
    EXPECT_FLOAT_EQ(readings.value.at(3).value(), 0.5f);
    EXPECT_EQ(readings.value.at(3).time(), 0u);
}

// A 404 on a list read means no items. On a yes-or-no action it is an error.
TEST_F(HttpsSensorsTest, A404IsEmptyForAListAndAnErrorForAYesOrNo) {
    // The list read gets an empty vector and no error code.
    rest_.setBehaviour("GET /api/core/impactsensor/sensors", Behaviour::httpStatus(404));
    const auto sensors = call<std::vector<is::ImpactSensorInfo>>(
        [&](Callback<std::vector<is::ImpactSensorInfo>>::type done) {
            client_->asyncGetSensors(done);
        });
    EXPECT_FALSE(sensors.code);
    EXPECT_TRUE(sensors.value.empty());

    rest_.setBehaviour("PUT /api/core/lidar/auto_tweak:accept", Behaviour::httpStatus(404));
    const auto accepted =
        call<bool>([&](Callback<bool>::type done) { client_->asyncAcceptLidarTweakResult(done); });
    // The code is 404 in the velmaris category, and the bool stays false.
    EXPECT_EQ(accepted.code, boost::system::error_code(404, velmaris::error_category()));
    EXPECT_FALSE(accepted.value);

    // The bare number 3 converts straight to the status enum with no error.
    rest_.setBehaviour("GET /api/core/lidar/auto_tweak/status",
                       Behaviour::httpStatus(200, Json::Value(3)));
    const auto status =
        call<sr::LidarAutoTweakStatus>([&](Callback<sr::LidarAutoTweakStatus>::type done) {
            client_->asyncGetLidarAutoTweakStatus(done);
        });
    EXPECT_FALSE(status.code);
    EXPECT_EQ(status.value, sr::LidarAutoTweakStatus(3));
}

// The depth-camera topics of the kit are paths: each segment is its own, so the topic reaches the
// controller's resource a level deeper, not as one segment holding "%2F".
TEST_F(HttpsSensorsTest, ATopicOfSegmentsReachesTheDeeperResource) {
    // No behaviour is set for this route, and the test expects success from the simulator's
    // default reply.
    const auto published = call<system::util::Void>([&](Callback<system::util::Void>::type done) {
        client_->asyncPublishSensorData("sensors/3/flatten_depth_camera_scan", "scan",
                                        Json::Value(), done);
    });
    EXPECT_FALSE(published.code) << published.code.message();
    // lastRequest() shows the target as sent, proving the slashes stayed separators and were not
    // encoded as %2F.
    EXPECT_EQ(lastRequest().target, "/api/core/sensor/data/sensors/3/flatten_depth_camera_scan");
}

// Each segment of a topic must be one: "", "." and ".." (a topic that is empty or one of them, a
// leading, trailing or doubled "/", or one of them between slashes) would leave the resource or
// climb out of it, so they are refused before anything is sent.
TEST_F(HttpsSensorsTest, TopicsThatCannotBeASegmentAreRefusedBeforeSending) {
    // Each topic is copied into a std::string, and the lambda captures that copy by value. A
    // reference would dangle once the loop moves on.
    std::vector<HttpsRefusal> refusals;
    for (const std::string topic : {"", ".", "..", "/sensors", "sensors/", "sensors//scan",
                                    "sensors/./scan", "sensors/../scan", "../scan"}) {
        // The topic is quoted in the case name so the empty topic is still visible in failure
        // output.
        refusals.push_back({"PublishSensorData on \"" + topic + "\"",
                            [topic](Client& c, const Completed& d) {
                                c.asyncPublishSensorData(topic, "map", Json::Value(), d);
                            },
                            ""});
    }
    // Any of these nine topics reaching the simulator fails the test.
    expect_refused_before_sending(rest_, *client_, refusals);
}

}  // namespace
}  // namespace vexa::robot_platforms::test
