// The REST client's system-resource operations against the simulated controller over loopback
// HTTPS: the request of every operation and the replies its Parts single out.
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <json/value.h>

#include "core/sensor_records_json.h"
#include "features/system_resource/power_status_json.h"
#include "features/system_resource/system_resource_codes_json.h"
#include "features/system_resource/velmaris_private_config_json.h"
#include "support/robot_platforms/async_client_records.h"
#include "support/robot_platforms/https_request_shapes.h"
#include "support/robot_platforms/https_sim_client.h"
#include "vexa/robot_platforms/objects/user_defined_object_json.h"
#include "vexa/robot_platforms/velmaris/error_code.h"

namespace vexa::robot_platforms::test {
namespace {

using system::util::Callback;
using vexa::test::sim::Behaviour;
namespace sr = features::system_resource;
// Targets here are written in full, including the /api/core prefix.
typedef detail::VelmarisHttpsClient Client;

class HttpsSystemResourceTest : public HttpsSimTest {};

TEST_F(HttpsSystemResourceTest, EveryOperationSendsItsRequest) {
    // Keys appear alphabetically in the expected body: config, then id, then type, whatever order
    // they are set in.
    sr::VelmarisPrivateConfig privateConfig;
    privateConfig.type = sr::PrivateConfigType(1);
    privateConfig.id = "strategy";
    privateConfig.config["speed"] = "slow";
    // A default message sends "payload" as an empty string, not as null.
    robot_platforms::objects::RequestUserDefinedObject emptyMessage;
    // A mixed array of number and text is sent unchanged under "config_to_update".
    Json::Value configArray(Json::arrayValue);
    configArray.append(1);
    configArray.append("two");

    // For GetCorridorBoundaries the first argument becomes min_length and the second max_distance,
    // so (0.5f, 0.1f) sends 0.5 and 0.1. 0.1f has no exact binary form, so its text comes from
    // json_real_text rather than a literal. 0.5 is exact and is written out. ClearRobotHealth and
    // GetPrivateConfig send bare numbers with a trailing newline as the whole body.
    expect_request_shapes(
        rest_, *client_,
        {
            {"GetBatteryPercentage",
             [](Client& c, const Completed& d) { c.asyncGetBatteryPercentage(d); }, "GET",
             "/api/core/systemresource/batterypercentage", ""},
            {"GetBatteryIsCharging",
             [](Client& c, const Completed& d) { c.asyncGetBatteryIsCharging(d); }, "GET",
             "/api/core/systemresource/charging", ""},
            {"GetDCIsConnected", [](Client& c, const Completed& d) { c.asyncGetDCIsConnected(d); },
             "GET", "/api/core/systemresource/dc", ""},
            {"GetPowerStatus", [](Client& c, const Completed& d) { c.asyncGetPowerStatus(d); },
             "GET", "/api/core/systemresource/powerstatus", ""},
            {"WakeUp", [](Client& c, const Completed& d) { c.asyncWakeUp(d); }, "POST",
             "/api/core/systemresource/wakeup", ""},
            {"Hibernate", [](Client& c, const Completed& d) { c.asyncHibernate(d); }, "POST",
             "/api/core/systemresource/hibernate", ""},
            {"GetBoardTemperature",
             [](Client& c, const Completed& d) { c.asyncGetBoardTemperature(d); }, "GET",
             "/api/core/systemresource/boardtemperature", ""},
            {"GetTVQVersion", [](Client& c, const Completed& d) { c.asyncGetTVQVersion(d); }, "GET",
             "/api/core/systemresource/tvqversion", ""},
            {"GetLaserScan", [](Client& c, const Completed& d) { c.asyncGetLaserScan(d); }, "GET",
             "/api/core/systemresource/laserscan", ""},
            {"GetDeviceInfo", [](Client& c, const Completed& d) { c.asyncGetDeviceInfo(d); }, "GET",
             "/api/core/systemresource/deviceinfo", ""},
            {"GetImuThreshData", [](Client& c, const Completed& d) { c.asyncGetImuThreshData(d); },
             "GET", "/api/core/systemresource/imuthreshtestdata", ""},
            {"GetImuRawADCData", [](Client& c, const Completed& d) { c.asyncGetImuRawADCData(d); },
             "GET", "/api/core/systemresource/getimurawdata", ""},
            {"RestartModule",
             [](Client& c, const Completed& d) { c.asyncRestartModule(sr::RestartMode(2), d); },
             "POST", "/api/core/systemresource/restartmodule", "{\"restartMode\":2}\n"},
            {"SetSystemParameter with empty texts",
             [](Client& c, const Completed& d) { c.asyncSetSystemParameter("", "", d); }, "POST",
             "/api/core/systemresource/systemparameter", "{\"param\":\"\",\"value\":\"\"}\n"},
            {"SetSystemParameter with texts the writer escapes",
             [](Client& c, const Completed& d) {
                 // The writer escapes the quote as \" and the newline as \n. The C++ literal
                 // doubles each backslash.
                 c.asyncSetSystemParameter("a\"b", "line\nend", d);
             },
             "POST", "/api/core/systemresource/systemparameter",
             "{\"param\":\"a\\\"b\",\"value\":\"line\\nend\"}\n"},
            {"GetSystemParameterVal of the parameter set above",
             [](Client& c, const Completed& d) { c.asyncGetSystemParameterVal("a\"b", d); }, "GET",
             "/api/core/systemresource/systemparameter", "{\"param\":\"a\\\"b\"}\n"},
            {"GetRobotHealth", [](Client& c, const Completed& d) { c.asyncGetRobotHealth(d); },
             "GET", "/api/core/systemresource/getrobothealth", ""},
            {"ClearRobotHealth 0",
             [](Client& c, const Completed& d) { c.asyncClearRobotHealth(0, d); }, "POST",
             "/api/core/systemresource/clearrobothealth", "0\n"},
            {"ConfigurateNetwork without options",
             [](Client& c, const Completed& d) {
                 // An empty option map travels as "option":null.
                 c.asyncConfigurateNetwork(sr::NetworkMode(1), {}, d);
             },
             "POST", "/api/core/systemresource/confignetwork",
             "{\"networkmode\":1,\"option\":null}\n"},
            {"ConfigurateNetwork with one option",
             [](Client& c, const Completed& d) {
                 // One key-value pair becomes a one-member object under "option".
                 c.asyncConfigurateNetwork(sr::NetworkMode(2), {{"ssid", "lab"}}, d);
             },
             "POST", "/api/core/systemresource/confignetwork",
             "{\"networkmode\":2,\"option\":{\"ssid\":\"lab\"}}\n"},
            {"GetNetworkStatus", [](Client& c, const Completed& d) { c.asyncGetNetworkStatus(d); },
             "GET", "/api/core/systemresource/getnetworkstatus", ""},
            {"GetBinaryConfig", [](Client& c, const Completed& d) { c.asyncGetBinaryConfig(d); },
             "GET", "/api/core/systemresource/getbinaryconfig", ""},
            {"GetRobotConfig", [](Client& c, const Completed& d) { c.asyncGetRobotConfig(d); },
             "GET", "/api/core/systemresource/getrobotconfig", ""},
            {"UpdateBinaryConfig",
             [&](Client& c, const Completed& d) { c.asyncUpdateBinaryConfig(configArray, d); },
             "POST", "/api/core/systemresource/updatebinaryconfig",
             "{\"config_to_update\":[1,\"two\"]}\n"},
            {"UpdateRobotConfig with null",
             [](Client& c, const Completed& d) { c.asyncUpdateRobotConfig(Json::Value(), d); },
             "POST", "/api/core/systemresource/updaterobotconfig", "{\"custom_config\":null}\n"},
            {"SetPrivateConfig",
             [&](Client& c, const Completed& d) { c.asyncSetPrivateConfig(privateConfig, d); },
             "PUT", "/api/core/systemresource/privateconfig",
             "{\"config\":{\"speed\":\"slow\"},\"id\":\"strategy\",\"type\":1}\n"},
            {"GetPrivateConfig",
             [](Client& c, const Completed& d) {
                 // A GET whose body is only the bare number 2 and a newline.
                 c.asyncGetPrivateConfig(sr::PrivateConfigType(2), d);
             },
             "GET", "/api/core/systemresource/privateconfig", "2\n"},
            {"GetRobotFeaturesInfo",
             [](Client& c, const Completed& d) { c.asyncGetRobotFeaturesInfo(d); }, "GET",
             "/api/core/info/getrobotfeaturesinfo", ""},
            {"GetOperationAuditLogs",
             [](Client& c, const Completed& d) { c.asyncGetOperationAuditLogs(d); }, "GET",
             "/api/core/system/v1/auditlogs", ""},
            {"SendAndRecvUserDefinedCBUSMessage with no payload",
             [&](Client& c, const Completed& d) {
                 // This GET still carries a body, the empty payload string.
                 c.asyncSendAndRecvUserDefinedCBUSMessage(emptyMessage, d);
             },
             "GET", "/api/core/systemresource/sendandrecvuserdefinedcbusmessage",
             "{\"payload\":\"\"}\n"},
            {"VoiceRespond", [](Client& c, const Completed& d) { c.asyncVoiceRespond(d); }, "GET",
             "/api/core/systemresource/voicerespond", ""},
            {"ShutdownOstrivan",
             [](Client& c, const Completed& d) {
                 // A default parameter object is written out in full, with false and zeros, rather
                 // than left out.
                 c.asyncShutdownOstrivan(core::OstrivanShutdownParam(), d);
             },
             "POST", "/api/core/ostrivan/shutdownostrivan",
             "{\"ostrivan_shutdown_param\":{\"resetShutdownRestartTimeInterval\":false,"
             "\"restartTimeIntervalMinute\":0,\"shutdownTimeIntervalMinute\":0}}\n"},
            {"GetDynamicObstacleDistance",
             [](Client& c, const Completed& d) { c.asyncGetDynamicObstacleDistance(d); }, "GET",
             "/api/core/systemresource/dynamicobstacledistance", ""},
            {"GetCorridorBoundaries",
             [](Client& c, const Completed& d) { c.asyncGetCorridorBoundaries(0.5f, 0.1f, d); },
             "POST", "/api/core/systemresource/:search_boundaries",
             json_body("{\"max_distance\":@,\"min_length\":0.5}",
                       {system::util::json_real_text(0.1f)})},
        });
}

// Each block installs a behaviour, then calls the matching operation and checks both code and
// value.
TEST_F(HttpsSystemResourceTest, RepliesDecodeByTheResultType) {
    const char* const charging = "GET /api/core/systemresource/charging";
    // The number 1 decodes to true.
    rest_.setBehaviour(charging, Behaviour::httpStatus(200, Json::Value(1)));
    auto isCharging =
        call<bool>([&](Callback<bool>::type done) { client_->asyncGetBatteryIsCharging(done); });
    EXPECT_FALSE(isCharging.code);
    EXPECT_TRUE(isCharging.value);
    // Reinstalling on the same route replaces the earlier reply, so the next call sees 0.
    rest_.setBehaviour(charging, Behaviour::httpStatus(200, Json::Value(0)));
    isCharging =
        call<bool>([&](Callback<bool>::type done) { client_->asyncGetBatteryIsCharging(done); });
    EXPECT_FALSE(isCharging.code);  // a refusal is an answer, not an error
    EXPECT_FALSE(isCharging.value);

    // An empty object decodes to a default PowerStatus. The two are compared by their JSON forms.
    rest_.setBehaviour("GET /api/core/systemresource/powerstatus",
                       Behaviour::httpStatus(200, Json::Value(Json::objectValue)));
    const auto power = call<sr::PowerStatus>(
        [&](Callback<sr::PowerStatus>::type done) { client_->asyncGetPowerStatus(done); });
    EXPECT_FALSE(power.code);
    EXPECT_EQ(form(power.value), form(sr::PowerStatus()));

    // A string where a number is expected gives parse_invalid and leaves the value at 0.
    rest_.setBehaviour("GET /api/core/systemresource/batterypercentage",
                       Behaviour::httpStatus(200, Json::Value("full")));
    const auto percentage =
        call<int>([&](Callback<int>::type done) { client_->asyncGetBatteryPercentage(done); });
    EXPECT_EQ(percentage.code, velmaris::make_error_code(velmaris::parse_invalid));
    EXPECT_EQ(percentage.value, 0);

    // The corridor boundaries arrive as line objects; the version as a bare text.
    const auto boundaries =
        call<std::vector<core::Line>>([&](Callback<std::vector<core::Line>>::type done) {
            // No behaviour is set for this route, and the test expects success from the
            // simulator's default reply.
            client_->asyncGetCorridorBoundaries(0.5f, 3.0f, done);
        });
    EXPECT_FALSE(boundaries.code) << boundaries.code.message();
    // The version arrives as a bare string, copied unchanged into tvqVersion.
    rest_.setBehaviour("GET /api/core/systemresource/tvqversion",
                       Behaviour::httpStatus(200, Json::Value("2.4.1")));
    const auto version = call<detail::objects::VelmarisTvqVersionInfo>(
        [&](Callback<detail::objects::VelmarisTvqVersionInfo>::type done) {
            client_->asyncGetTVQVersion(done);
        });
    EXPECT_FALSE(version.code);
    EXPECT_EQ(version.value.tvqVersion, "2.4.1");
}

}  // namespace
}  // namespace vexa::robot_platforms::test
