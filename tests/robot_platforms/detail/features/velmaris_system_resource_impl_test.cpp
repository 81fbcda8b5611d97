/*
 * Tests VelmarisSystemResourceImpl against a fake asynchronous client whose handlers each test
 * installs. A table of rows pairs each feature operation with three things: a handler that records
 * the request as text and answers at once, a call on the feature, and the expected request and
 * result texts. Overloaded describe functions render records, enums, maps and vectors, so every
 * operation compares as strings in one loop. Further tests cover identity and lifecycle answers,
 * the power-status fallback, bus-message checks, firmware upgrades from a file and the
 * clock-offset arithmetic. The last group covers the feature's background clock thread, whose
 * queries a blocking client holds until the test answers them.
 */
#include "vexa/robot_platforms/detail/features/velmaris_system_resource_impl.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/make_shared.hpp>

#include "core/sensor_records_json.h"
#include "features/internal_event_message_json.h"
#include "features/system_resource/base_health_info_json.h"
#include "features/system_resource/device_info_json.h"
#include "features/system_resource/laser_scan_json.h"
#include "features/system_resource/operation_audit_log_json.h"
#include "features/system_resource/power_status_json.h"
#include "support/robot_platforms/async_client_records.h"
#include "support/robot_platforms/fake_async_client.h"
#include "support/temp_dir.h"
#include "system/util/json_text.h"
#include "system/util/time_utils.h"
#include "vexa/robot_platforms/velmaris/error_code.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::detail {
namespace {

namespace sr = features::system_resource;
using system::util::high_resolution_clock;
using vexa::test::FakeAsyncClient;

// Texts of the arguments a client operation received and of the results an operation returned,
// so that one table can compare operations of every type.
template <class Record>
std::string systemResourceJsonText(const Record& record) {
    // The record goes through its own JSON serializer and is printed compactly, so two records
    // compare equal exactly when their serialized forms match field for field.
    return system::util::to_compact_json_text(
        system::serialization::json::Serializer<Record>::serialize(record));
}

std::string describe(const std::string& text) {
    // Quoting keeps a string answer such as "7" distinct from the integer 7 in the expected texts,
    // and keeps leading or trailing spaces visible, as in " 7 ".
    return "\"" + text + "\"";
}
std::string describe(const Json::Value& value) {
    // Compact text without whitespace, so the config {speed: 0.5} becomes {"speed":0.5}, matching
    // the expected request text of the config rows.
    return system::util::to_compact_json_text(value);
}
std::string describe(float value) {
    // Default stream formatting gives the shortest usual form, so 1.5f prints as "1.5" for
    // getDynamicObstacleDistance.
    std::ostringstream text;
    text << value;
    return text.str();
}
template <class T, class = std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>>>
std::string describe(T value) {
    // Integers, bools and enums share this path: true prints "1", RestartMode{3} prints "3", and
    // the unsigned token 4000000000 fits in long long and prints unchanged. The enable_if keeps
    // floats and class types out, so they reach their own overloads.
    return std::to_string(static_cast<long long>(value));
}
std::string describe(const std::map<std::string, std::string>& options) {
    // std::map iterates in key order, so the map built as {ssid, psk} prints as {psk=x
    // y,ssid=lab}. A comma is added only once the text holds more than the opening brace, and
    // values are printed raw, spaces included.
    std::string text = "{";
    for (const auto& [key, value] : options) {
        text += (text.size() > 1 ? "," : "") + key + "=" + value;
    }
    return text + "}";
}
// Each record type has its own overload that forwards to systemResourceJsonText; naming the types
// exactly keeps the integral template from ever matching them.
std::string describe(const core::OstrivanShutdownParam& p) {
    return systemResourceJsonText(p);
}
std::string describe(const core::SensorMaskCtrlData& m) {
    return systemResourceJsonText(m);
}
std::string describe(const core::ImuTreshTestData& d) {
    return systemResourceJsonText(d);
}
std::string describe(const core::IMURawADCData& d) {
    return systemResourceJsonText(d);
}
std::string describe(const core::DisabledSensorMaskData& d) {
    return systemResourceJsonText(d);
}
std::string describe(const core::SensorBriefInfo& i) {
    return systemResourceJsonText(i);
}
std::string describe(const features::InternalEventMessage& m) {
    return systemResourceJsonText(m);
}
std::string describe(const sr::PowerStatus& s) {
    return systemResourceJsonText(s);
}
std::string describe(const sr::LaserScan& s) {
    return systemResourceJsonText(s);
}
std::string describe(const sr::DeviceInfo& i) {
    return systemResourceJsonText(i);
}
std::string describe(const sr::BaseHealthInfo& i) {
    return systemResourceJsonText(i);
}
std::string describe(const sr::OperationAuditLog& l) {
    return systemResourceJsonText(l);
}
template <class T>
std::string describe(const std::vector<T>& items) {
    // Elements are described one by one with the same overload set, so unsigned char bytes {0xff,
    // 0, 7} print as [255,0,7] through the integral overload, and records print as JSON objects.
    std::string text = "[";
    for (const T& item : items) {
        text += (text.size() > 1 ? "," : "") + describe(item);
    }
    return text + "]";
}

// "name(a,b)" from the arguments of a client operation, the completion (last) left out.
template <class Tuple, std::size_t... I>
std::string describeCall(const char* name, const Tuple& args, std::index_sequence<I...>) {
    // The comma fold appends each described argument in index order, with a comma before all but
    // the first; an empty index sequence leaves the text empty and yields "name()".
    std::string text;
    ((text += (I == 0 ? "" : ",") + describe(std::get<I>(args))), ...);
    return std::string(name) + "(" + text + ")";
}

template <class Done, class Answer>
void complete(const Done& done, const Answer& answer) {
    // A completion for a Void operation takes only the error code, the others take the code and
    // the value; a default-constructed error_code signals success.
    if constexpr (std::is_same_v<Answer, Void>) {
        done(boost::system::error_code());
    } else {
        done(boost::system::error_code(), answer);
    }
}

// Installs on `client` a handler for `operation` that writes the call into `asked` and answers
// `answer` at once.
template <class... Params, class Answer>
auto systemResourceAnswering(void (VelmarisAsyncClient::*operation)(Params...), const char* name,
                             Answer answer) {
    // The installer copies operation, name and answer, so the same row can be installed on each
    // fresh client; `asked` is taken by reference and must outlive the handler placed on the
    // client.
    return [=](FakeAsyncClient& client, std::vector<std::string>& asked) {
        client.on(operation, [=, &asked](const auto&... args) {
            const auto all = std::forward_as_tuple(args...);
            // The completion is always the last argument, so `leading` counts the request
            // arguments: asyncGetSystemResource receives only its completion, leading is 0, and
            // the call is recorded as "asyncGetSystemResource()".
            constexpr std::size_t leading = sizeof...(args) - 1;
            asked.push_back(describeCall(name, all, std::make_index_sequence<leading>()));
            // The answer is delivered inside the handler, before the client call returns to the
            // feature.
            complete(std::get<leading>(all), answer);
        });
    };
}

// One table row: `operation` labels failures through SCOPED_TRACE, `install` places the answering
// handler and `run` calls the feature and renders its result as text.
struct SystemResourceOperationRow {
    const char* operation;
    std::function<void(FakeAsyncClient&, std::vector<std::string>&)> install;
    std::function<std::string(VelmarisSystemResourceImpl&)> run;
    // The one request made, and the result (empty for operations without one).
    std::string asked;
    std::string result;
};

template <class Run>
std::function<std::string(VelmarisSystemResourceImpl&)> systemResourceReturning(Run run) {
    // The result is rendered with the same overloads as the expected text, so a false answer
    // compares as "0" and a float as "1.5".
    return [run](VelmarisSystemResourceImpl& feature) { return describe(run(feature)); };
}
template <class Run>
std::function<std::string(VelmarisSystemResourceImpl&)> systemResourceNothing(Run run) {
    // Operations without a result render an empty string, which the rows give as their expected
    // result.
    return [run](VelmarisSystemResourceImpl& feature) {
        run(feature);
        return std::string();
    };
}

// Stringizing the member name makes the recorded call name identical to the client operation's
// name, e.g. asyncGetSystemResource.
#define SR_ANSWER(op, answer) systemResourceAnswering(&VelmarisAsyncClient::op, #op, answer)

std::vector<SystemResourceOperationRow> systemResourceOperationRows() {
    // The rows read 57 through getBatteryPercentage, 25 through getBoardTemperature, the first
    // true through getBatteryIsCharging and false through getDCIsConnected; the last field is read
    // by no row here.
    const objects::SystemResourceInfo resource{57, 25, true, false, true};
    sr::PowerStatus power;
    power.isDCConnected = true;
    power.dockingStatus = sr::DockingStatusOnDock;
    power.batteryPercentage = 81;
    core::OstrivanShutdownParam shutdown;
    shutdown.restartTimeIntervalMinute = 30;
    shutdown.resetShutdownRestartTimeInterval = true;
    features::InternalEventMessage event;
    event.internal_event() = 17;
    event.args()["door"] = "open";
    core::SensorMaskCtrlData mask;
    mask.id = 3;
    mask.isEnabled = true;
    Json::Value config;
    config["speed"] = 0.5;
    // The space inside "x y" and the reversed insertion order show that the map reaches the client
    // unchanged and prints in key order on both sides.
    const std::map<std::string, std::string> network{{"ssid", "lab"}, {"psk", "x y"}};
    // A value above the signed 32-bit range, returned by startHeartBeat and passed back to refresh
    // and stop, must arrive as 4000000000 every time.
    const std::uint32_t token = 4000000000u;
    // 0xff prints as 255 only if the bytes stay unsigned all the way from the caller to the client
    // and back.
    const std::vector<unsigned char> bytes{0xff, 0, 7};

    // The false answers of restartModule, shutdownOstrivan, configurateNetwork and others are
    // expected as the result "0" with no exception. getTVQVersion is expected to return only the
    // version text "2.4.1" of the info record, and setSystemParameter to pass " 7 " with its
    // spaces.
    return {
        {"getBatteryPercentage", SR_ANSWER(asyncGetSystemResource, resource),
         systemResourceReturning([](auto& f) { return f.getBatteryPercentage(); }),
         "asyncGetSystemResource()", "57"},
        {"getBatteryIsCharging", SR_ANSWER(asyncGetSystemResource, resource),
         systemResourceReturning([](auto& f) { return f.getBatteryIsCharging(); }),
         "asyncGetSystemResource()", "1"},
        {"getDCIsConnected", SR_ANSWER(asyncGetSystemResource, resource),
         systemResourceReturning([](auto& f) { return f.getDCIsConnected(); }),
         "asyncGetSystemResource()", "0"},
        {"getPowerStatus", SR_ANSWER(asyncGetPowerStatus, power),
         systemResourceReturning([](auto& f) { return f.getPowerStatus(); }),
         "asyncGetPowerStatus()", describe(power)},
        {"wakeUp", SR_ANSWER(asyncWakeUp, Void()),
         systemResourceNothing([](auto& f) { f.wakeUp(); }), "asyncWakeUp()", ""},
        {"hibernate", SR_ANSWER(asyncHibernate, Void()),
         systemResourceNothing([](auto& f) { f.hibernate(); }), "asyncHibernate()", ""},
        {"getBoardTemperature", SR_ANSWER(asyncGetSystemResource, resource),
         systemResourceReturning([](auto& f) { return f.getBoardTemperature(); }),
         "asyncGetSystemResource()", "25"},
        {"getTVQVersion",
         SR_ANSWER(asyncGetTVQVersion, (objects::VelmarisTvqVersionInfo{1702, "2.4.1"})),
         systemResourceReturning([](auto& f) { return f.getTVQVersion(); }), "asyncGetTVQVersion()",
         "\"2.4.1\""},
        {"getLaserScan", SR_ANSWER(asyncGetLaserScan, sr::LaserScan()),
         systemResourceReturning([](auto& f) { return f.getLaserScan(); }), "asyncGetLaserScan()",
         describe(sr::LaserScan())},
        {"restartModule", SR_ANSWER(asyncRestartModule, false),
         systemResourceReturning([](auto& f) { return f.restartModule(sr::RestartMode{3}); }),
         "asyncRestartModule(3)", "0"},
        {"setSystemParameter", SR_ANSWER(asyncSetSystemParameter, true),
         systemResourceReturning(
             [](auto& f) { return f.setSystemParameter("volume level", " 7 "); }),
         "asyncSetSystemParameter(\"volume level\",\" 7 \")", "1"},
        {"getSystemParameter", SR_ANSWER(asyncGetSystemParameterVal, std::string("7")),
         systemResourceReturning([](auto& f) { return f.getSystemParameter("volume"); }),
         "asyncGetSystemParameterVal(\"volume\")", "\"7\""},
        {"shutdownOstrivan", SR_ANSWER(asyncShutdownOstrivan, false),
         systemResourceReturning([shutdown](auto& f) { return f.shutdownOstrivan(shutdown); }),
         "asyncShutdownOstrivan(" + describe(shutdown) + ")", "0"},
        {"getImuThreshData", SR_ANSWER(asyncGetImuThreshData, core::ImuTreshTestData()),
         systemResourceReturning([](auto& f) { return f.getImuThreshData(); }),
         "asyncGetImuThreshData()", describe(core::ImuTreshTestData())},
        {"getImuRawADCData", SR_ANSWER(asyncGetImuRawADCData, core::IMURawADCData()),
         systemResourceReturning([](auto& f) { return f.getImuRawADCData(); }),
         "asyncGetImuRawADCData()", describe(core::IMURawADCData())},
        {"getDeviceInfo", SR_ANSWER(asyncGetDeviceInfo, sr::DeviceInfo()),
         systemResourceReturning([](auto& f) { return f.getDeviceInfo(); }), "asyncGetDeviceInfo()",
         describe(sr::DeviceInfo())},
        {"startCalibration", SR_ANSWER(asyncStartCalibration, Void()),
         systemResourceNothing([](auto& f) { f.startCalibration(sr::CalibrationType{2}); }),
         "asyncStartCalibration(2)", ""},
        {"getRobotHealth", SR_ANSWER(asyncGetRobotHealth, sr::BaseHealthInfo()),
         systemResourceReturning([](auto& f) { return f.getRobotHealth(); }),
         "asyncGetRobotHealth()", describe(sr::BaseHealthInfo())},
        {"clearRobotHealth", SR_ANSWER(asyncClearRobotHealth, Void()),
         systemResourceNothing([](auto& f) { f.clearRobotHealth(-4); }),
         "asyncClearRobotHealth(-4)", ""},
        {"configurateNetwork", SR_ANSWER(asyncConfigurateNetwork, false),
         systemResourceReturning(
             [network](auto& f) { return f.configurateNetwork(sr::NetworkMode{1}, network); }),
         "asyncConfigurateNetwork(1,{psk=x y,ssid=lab})", "0"},
        {"getNetworkStatus", SR_ANSWER(asyncGetNetworkStatus, network),
         systemResourceReturning([](auto& f) { return f.getNetworkStatus(); }),
         "asyncGetNetworkStatus()", "{psk=x y,ssid=lab}"},
        {"startHeartBeat", SR_ANSWER(asyncStartHeartBeat, token),
         systemResourceReturning([](auto& f) { return f.startHeartBeat(1500); }),
         "asyncStartHeartBeat(1500)", "4000000000"},
        {"refreshHeartBeat", SR_ANSWER(asyncRefreshHeartBeat, Void()),
         systemResourceNothing([token](auto& f) { f.refreshHeartBeat(token); }),
         "asyncRefreshHeartBeat(4000000000)", ""},
        {"stopHeartBeat", SR_ANSWER(asyncStopHeartBeat, Void()),
         systemResourceNothing([token](auto& f) { f.stopHeartBeat(token); }),
         "asyncStopHeartBeat(4000000000)", ""},
        {"getBinaryConfig", SR_ANSWER(asyncGetBinaryConfig, std::string("{\"a\":1}")),
         systemResourceReturning([](auto& f) { return f.getBinaryConfig(); }),
         "asyncGetBinaryConfig()", "\"{\"a\":1}\""},
        {"getRobotConfig", SR_ANSWER(asyncGetRobotConfig, std::string("{}")),
         systemResourceReturning([](auto& f) { return f.getRobotConfig(); }),
         "asyncGetRobotConfig()", "\"{}\""},
        {"updateBinaryConfig", SR_ANSWER(asyncUpdateBinaryConfig, false),
         systemResourceReturning([config](auto& f) { return f.updateBinaryConfig(config); }),
         "asyncUpdateBinaryConfig({\"speed\":0.5})", "0"},
        {"updateRobotConfig", SR_ANSWER(asyncUpdateRobotConfig, true),
         systemResourceReturning([config](auto& f) { return f.updateRobotConfig(config); }),
         "asyncUpdateRobotConfig({\"speed\":0.5})", "1"},
        {"startFirmwareUpgrade(image)", SR_ANSWER(asyncStartFirmwareUpgrade, Void()),
         systemResourceNothing([bytes](auto& f) { f.startFirmwareUpgrade(bytes); }),
         "asyncStartFirmwareUpgrade([255,0,7])", ""},
        {"sendInternalEvent", SR_ANSWER(asyncSendInternalEvent, Void()),
         systemResourceNothing([event](auto& f) { f.sendInternalEvent(event); }),
         "asyncSendInternalEvent(" + describe(event) + ")", ""},
        {"getOperationAuditLogs",
         SR_ANSWER(asyncGetOperationAuditLogs, std::vector<sr::OperationAuditLog>(2)),
         systemResourceReturning([](auto& f) { return f.getOperationAuditLogs(); }),
         "asyncGetOperationAuditLogs()", describe(std::vector<sr::OperationAuditLog>(2))},
        {"getCameraImage", SR_ANSWER(asyncGetCameraImage, bytes),
         systemResourceReturning([](auto& f) { return f.getCameraImage(sr::CameraType{2}); }),
         "asyncGetCameraImage(2)", "[255,0,7]"},
        {"getDynamicObstacleDistance", SR_ANSWER(asyncGetDynamicObstacleDistance, 1.5f),
         systemResourceReturning([](auto& f) { return f.getDynamicObstacleDistance(); }),
         "asyncGetDynamicObstacleDistance()", "1.5"},
        {"beginLidarAutoTweak",
         SR_ANSWER(asyncBeginLidarAutoTweak, sr::LidarAutoTweakRequestResult{2}),
         systemResourceReturning([](auto& f) { return f.beginLidarAutoTweak(); }),
         "asyncBeginLidarAutoTweak()", "2"},
        {"getLidarAutoTweakStatus",
         SR_ANSWER(asyncGetLidarAutoTweakStatus, sr::LidarAutoTweakStatus{5}),
         systemResourceReturning([](auto& f) { return f.getLidarAutoTweakStatus(); }),
         "asyncGetLidarAutoTweakStatus()", "5"},
        {"acceptLidarTweakResult", SR_ANSWER(asyncAcceptLidarTweakResult, false),
         systemResourceReturning([](auto& f) { return f.acceptLidarTweakResult(); }),
         "asyncAcceptLidarTweakResult()", "0"},
        {"resetLidarTweakResult", SR_ANSWER(asyncResetLidarTweakResult, Void()),
         systemResourceNothing([](auto& f) { f.resetLidarTweakResult(); }),
         "asyncResetLidarTweakResult()", ""},
        {"cancelLidarAutoTweak", SR_ANSWER(asyncCancelLidarTweak, Void()),
         systemResourceNothing([](auto& f) { f.cancelLidarAutoTweak(); }),
         "asyncCancelLidarTweak()", ""},
        {"getDisabledSensorsMaskData",
         SR_ANSWER(asyncGetDisabledSensorsMaskData, std::vector<core::DisabledSensorMaskData>(1)),
         systemResourceReturning([](auto& f) { return f.getDisabledSensorsMaskData(); }),
         "asyncGetDisabledSensorsMaskData()",
         describe(std::vector<core::DisabledSensorMaskData>(1))},
        {"setSensorMask", SR_ANSWER(asyncSetSensorsMaskCtrlData, false),
         systemResourceReturning([mask](auto& f) {
             // Three elements, with a default one between two copies, show that the list reaches
             // the client whole and in order; the next row shows that an empty list still makes
             // one request.
             return f.setSensorMask({mask, core::SensorMaskCtrlData(), mask});
         }),
         "asyncSetSensorsMaskCtrlData(" +
             describe(
                 std::vector<core::SensorMaskCtrlData>{mask, core::SensorMaskCtrlData(), mask}) +
             ")",
         "0"},
        {"setSensorMask(empty)", SR_ANSWER(asyncSetSensorsMaskCtrlData, true),
         systemResourceReturning([](auto& f) { return f.setSensorMask({}); }),
         "asyncSetSensorsMaskCtrlData([])", "1"},
        {"getSensorsBriefInfo",
         SR_ANSWER(asyncGetSensorsBriefInfo, std::vector<core::SensorBriefInfo>(1)),
         systemResourceReturning([](auto& f) { return f.getSensorsBriefInfo(); }),
         "asyncGetSensorsBriefInfo()", describe(std::vector<core::SensorBriefInfo>(1))},
    };
}

#undef SR_ANSWER

// The clock-offset thread of a feature over a loopback controller ends at once, so these tests
// see only their own requests.
class VelmarisSystemResourceImplTest : public testing::Test {
protected:
    boost::shared_ptr<FakeAsyncClient> loopbackClient() {
        // A loopback host makes the feature's clock thread end without querying, per the fixture
        // comment, so only the tested operation's request reaches `asked_`.
        auto client = boost::make_shared<FakeAsyncClient>();
        client->setHost("127.0.0.1");
        return client;
    }

    // The class of the platform exception that `run` throws, with its message; "" when it
    // returns.
    template <class Run>
    static std::string thrown(Run run) {
        // Only platform exceptions derived from ExceptionBase are caught and rendered; any other
        // exception escapes and fails the test.
        try {
            run();
        } catch (const system::detail::ExceptionBase& e) {
            return e.getClassName() + ": " + e.getMessage();
        }
        return "";
    }

    // client_ is declared before feature_, so it is constructed first and exists when feature_ is
    // built on it.
    boost::shared_ptr<FakeAsyncClient> client_ = loopbackClient();
    boost::shared_ptr<VelmarisSystemResourceImpl> feature_ =
        boost::make_shared<VelmarisSystemResourceImpl>(client_);
    std::vector<std::string> asked_;
};

// Each operation makes exactly its one request, with the caller's arguments unchanged, and
// returns the answer by its form; false answers are results, not errors.
TEST_F(VelmarisSystemResourceImplTest, EachOperationIsOneRequestAndItsAnswer) {
    // Each row gets a fresh client and feature, so no handler from an earlier row answers, and
    // `asked_` must hold exactly the one request of this row.
    for (const SystemResourceOperationRow& row : systemResourceOperationRows()) {
        SCOPED_TRACE(row.operation);
        asked_.clear();
        const auto client = loopbackClient();
        VelmarisSystemResourceImpl feature(client);
        row.install(*client, asked_);
        EXPECT_EQ(row.run(feature), row.result);
        EXPECT_EQ(asked_, std::vector<std::string>{row.asked});
    }
}

TEST_F(VelmarisSystemResourceImplTest, IdentityAndLifecycleAnswers) {
    EXPECT_EQ(feature_->featureId(), "vexa.features.system_resource");
    EXPECT_EQ(feature_->description(), "System resource of robots");
    EXPECT_TRUE(feature_->dependencies().empty());
    // initialize and finalize both answer true here, repeated and in either order, so neither is a
    // one-time step.
    EXPECT_TRUE(feature_->initialize());
    EXPECT_TRUE(feature_->finalize());
    EXPECT_TRUE(feature_->finalize());
    EXPECT_TRUE(feature_->initialize());
}

// Readings made one after the other are separate combined requests: nothing is cached.
TEST_F(VelmarisSystemResourceImplTest, EachReadingAsksForTheCombinedRecordAnew) {
    // Each query answers a different record: battery is queries*10, and DC is connected only on
    // the second query. A 10 from the first reading and a true from the second hold only if two
    // separate requests were made.
    int queries = 0;
    client_->on(&VelmarisAsyncClient::asyncGetSystemResource,
                [&](FakeAsyncClient::Completion<objects::SystemResourceInfo> done) {
                    ++queries;
                    done(boost::system::error_code(),
                         objects::SystemResourceInfo{queries * 10, 0, false, queries == 2, false});
                });
    EXPECT_EQ(feature_->getBatteryPercentage(), 10);
    EXPECT_TRUE(feature_->getDCIsConnected());
    EXPECT_EQ(queries, 2);
}

// Only the controller's unsupported-command answer (or the client's refusal with it) falls back
// to the combined reading, which knows nothing of docking, sleep and power stage.
TEST_F(VelmarisSystemResourceImplTest, PowerStatusFallsBackOnlyForAnUnsupportedRequest) {
    // The combined record {64, 31, true, true, true} yields a power status with DC connected,
    // charging and 64 percent; every other field keeps its default, since the combined reading has
    // nothing for it.
    int combined = 0;
    client_->on(&VelmarisAsyncClient::asyncGetSystemResource,
                [&](FakeAsyncClient::Completion<objects::SystemResourceInfo> done) {
                    ++combined;
                    done(boost::system::error_code(), {64, 31, true, true, true});
                });
    sr::PowerStatus expected;
    expected.isDCConnected = true;
    expected.isCharging = true;
    expected.batteryPercentage = 64;

    // The controller's unsupported-command error code makes getPowerStatus answer from one
    // combined reading.
    client_->on(
        &VelmarisAsyncClient::asyncGetPowerStatus,
        FakeAsyncClient::failWith(velmaris::make_error_code(velmaris::unsupported_command)));
    EXPECT_EQ(describe(feature_->getPowerStatus()), describe(expected));
    EXPECT_EQ(combined, 1);

    // A client that throws UnsupportedCommandException from the call itself, before any
    // completion, also leads to the fallback, and the count rises to 2.
    client_->on(&VelmarisAsyncClient::asyncGetPowerStatus,
                [](FakeAsyncClient::Completion<sr::PowerStatus>) {
                    throw UnsupportedCommandException("");
                });
    EXPECT_EQ(describe(feature_->getPowerStatus()), describe(expected));
    EXPECT_EQ(combined, 2);

    // Any other failure, here operation_fail, surfaces as its exception and leaves the combined
    // count at 2, so no fallback was tried.
    client_->on(&VelmarisAsyncClient::asyncGetPowerStatus,
                FakeAsyncClient::failWith(velmaris::make_error_code(velmaris::operation_fail)));
    EXPECT_EQ(thrown([&] { feature_->getPowerStatus(); }),
              "OperationFailException: operation fail");
    EXPECT_EQ(combined, 2);

    // The fallback's own failure reaches the caller.
    client_->on(
        &VelmarisAsyncClient::asyncGetPowerStatus,
        FakeAsyncClient::failWith(velmaris::make_error_code(velmaris::unsupported_command)));
    // With the fallback's own request failing with connection_lost, only the prefix of the message
    // is checked through rfind(..., 0) == 0.
    client_->on(&VelmarisAsyncClient::asyncGetSystemResource,
                FakeAsyncClient::failWith(velmaris::make_error_code(velmaris::connection_lost)));
    EXPECT_EQ(thrown([&] { feature_->getPowerStatus(); }).rfind("ConnectionLostException", 0), 0u);
}

// The argument checks come first and keep the caller's reply; once sent, the reply holds the
// answer's payload or, on any failure, nothing.
TEST_F(VelmarisSystemResourceImplTest, BusMessageChecksItsArgumentsAndTheReply) {
    std::vector<std::vector<std::uint8_t>> sent;
    // The answer's bytes {9, 8, 7} become the caller's reply and its second field 5 the return
    // value; the handler reads `answer` by reference, so later reassignments change what it sends.
    robot_platforms::objects::ResponseUserDefinedObject answer{{9, 8, 7}, 5};
    client_->on(
        &VelmarisAsyncClient::asyncSendAndRecvUserDefinedCBUSMessage,
        [&](const robot_platforms::objects::RequestUserDefinedObject& request,
            FakeAsyncClient::Completion<robot_platforms::objects::ResponseUserDefinedObject> done) {
            sent.push_back(request.payload);
            done(boost::system::error_code(), answer);
        });
    const std::uint8_t payload[] = {1, 2, 3, 4};
    std::vector<std::uint8_t> reply{42};

    // A null payload and a zero size are refused with InvalidArgumentsException before any
    // request. The reply keeps its 42 and nothing is sent, which the next two checks confirm.
    EXPECT_EQ(thrown([&] { feature_->sendAndRecvUserDefinedCBUSMessage(nullptr, 4, reply); }),
              "InvalidArgumentsException: payload: null pointer");
    EXPECT_EQ(thrown([&] { feature_->sendAndRecvUserDefinedCBUSMessage(payload, 0, reply); }),
              "InvalidArgumentsException: payloadsize: wrong size");
    EXPECT_EQ(reply, std::vector<std::uint8_t>{42});
    EXPECT_TRUE(sent.empty());

    // The size limits what is sent: only the first 3 of the 4 buffer bytes reach the client.
    EXPECT_EQ(feature_->sendAndRecvUserDefinedCBUSMessage(payload, 3, reply), 5);
    EXPECT_EQ(reply, (std::vector<std::uint8_t>{9, 8, 7}));
    EXPECT_EQ(sent, (std::vector<std::vector<std::uint8_t>>{{1, 2, 3}}));

    // An answer with an empty payload is turned into OperationFailException, and the reply is
    // emptied, not left holding the earlier {9, 8, 7}.
    answer = {{}, 0};
    EXPECT_EQ(thrown([&] { feature_->sendAndRecvUserDefinedCBUSMessage(payload, 4, reply); }),
              "OperationFailException: empty response payload");
    EXPECT_TRUE(reply.empty());

    reply = {42};
    // A client failure is mapped to the matching exception, and the reply, reset to {42}
    // beforehand, is emptied again.
    client_->on(&VelmarisAsyncClient::asyncSendAndRecvUserDefinedCBUSMessage,
                FakeAsyncClient::failWith(velmaris::make_error_code(velmaris::invalid_arguments)));
    EXPECT_EQ(thrown([&] {
                  feature_->sendAndRecvUserDefinedCBUSMessage(payload, 4, reply);
              }).rfind("InvalidArgumentsException", 0),
              0u);
    EXPECT_TRUE(reply.empty());
}

// The file's bytes go through the image form, so a subclass's replacement of it is used.
class SystemResourceWithOwnImageUpgrade : public VelmarisSystemResourceImpl {
public:
    using VelmarisSystemResourceImpl::startFirmwareUpgrade;
    using VelmarisSystemResourceImpl::VelmarisSystemResourceImpl;

    // Overrides only the vector form; the using declaration above keeps the base's path form
    // visible, which this declaration would otherwise hide.
    void startFirmwareUpgrade(const std::vector<std::uint8_t>& image) override {
        images.push_back(image);
    }

    std::vector<std::vector<std::uint8_t>> images;
};

// A file that gives no image is refused before anything is sent, instead of sending an empty
// image for the controller to judge.
TEST_F(VelmarisSystemResourceImplTest, FirmwareUpgradeSendsTheFileOrRefusesOneWithoutBytes) {
    // Records each image that reaches the client, to prove which upgrades were sent and how many.
    std::vector<std::vector<unsigned char>> sent;
    client_->on(
        &VelmarisAsyncClient::asyncStartFirmwareUpgrade,
        [&](const std::vector<unsigned char>& image, FakeAsyncClient::Completion<Void> done) {
            sent.push_back(image);
            done(boost::system::error_code());
        });
    vexa::test::TempDir dir("system_resource_firmware");
    // The explicit length of 3 keeps the zero byte in the file, so reading it must not stop at the
    // first NUL.
    vexa::test::write_file(dir.path("image.bin"), std::string("\x01\x00\xfe", 3));
    vexa::test::write_file(dir.path("empty.bin"), "");

    // Reading a path with bytes sends them as one image, {1, 0, 0xfe}, byte for byte.
    feature_->startFirmwareUpgrade(dir.path("image.bin"));
    EXPECT_EQ(sent, (std::vector<std::vector<unsigned char>>{{1, 0, 0xfe}}));

    // An empty file, a file that does not exist, a directory and an empty path all get the same
    // refusal message.
    for (const std::string& path :
         {dir.path("empty.bin"), dir.path("missing.bin"), dir.path(), std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(thrown([&] { feature_->startFirmwareUpgrade(path); }),
                  "InvalidArgumentsException: firmware image: missing, unreadable or empty file");
    }
    // None of the refused paths made a request.
    EXPECT_EQ(sent.size(), 1u);

    // The subclass shares client_, yet the count stays 1: the path form hands its bytes to the
    // overridden vector form, which never calls the client.
    SystemResourceWithOwnImageUpgrade replaced(client_);
    replaced.startFirmwareUpgrade(dir.path("image.bin"));
    EXPECT_EQ(replaced.images, (std::vector<std::vector<std::uint8_t>>{{1, 0, 0xfe}}));
    EXPECT_EQ(sent.size(), 1u);
}

// Controller readings against local times: the mean of the estimate before and the one after,
// halved toward zero, wrapping like the controller's unsigned count.
TEST(VelmarisSystemResourceClockOffsetTest, OffsetIsTheMeanOfBothEstimatesTruncated) {
    // Worked first row: 1000000000 - 100 = 999999900 and 1000000010 - 200 = 999999810; their sum
    // 1999999710 halved gives 999999855. The max row reads the unsigned count as -1 in signed
    // form, so (-1 + -1) / 2 = -1.
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    const struct {
        std::int64_t localBefore;
        std::uint64_t first;
        std::uint64_t second;
        std::int64_t localAfter;
        std::int64_t offset;
    } rows[] = {
        {100, 1000000000, 1000000010, 200, 999999855},
        {2, 0, 0, 1, -1},  // -3 halves to -1
        {0, 2, 1, 0, 1},   // 3 halves to 1
        {1000, 10, 10, 1000, -990},
        {0, max, max, 0, -1},  // a controller count beyond the signed range wraps
        {5, 5, 7, 7, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.offset);
        EXPECT_EQ(clockOffsetNs(row.localBefore, row.first, row.second, row.localAfter),
                  row.offset);
    }
}

// A client whose clock queries wait for the test to answer them, and which reports each host
// read.
class SystemResourceClockClient : public FakeAsyncClient {
public:
    // The handler stores each completion instead of answering, so the feature's clock thread stays
    // in its query until the test answers; the notify wakes a waiting nextQuery.
    SystemResourceClockClient() {
        on(&VelmarisAsyncClient::asyncSyncTime, [this](Completion<Json::Value> done) {
            std::lock_guard<std::mutex> lock(mutex_);
            queries_.push_back(done);
            ++queryCount_;
            changed_.notify_all();
        });
    }

    // Each host read is counted, so a test can wait until the feature's thread has looked at its
    // host even when no query follows.
    std::string getHost() override {
        const std::string host = FakeAsyncClient::getHost();
        std::lock_guard<std::mutex> lock(mutex_);
        ++hostReads_;
        changed_.notify_all();
        return host;
    }

    // The completion of the next clock query; an empty one when none comes in time.
    Completion<Json::Value> nextQuery() {
        std::unique_lock<std::mutex> lock(mutex_);
        // wait_for with a predicate returns false on timeout; the empty completion returned then
        // makes the callers' ASSERT_TRUE fail instead of hanging.
        if (!changed_.wait_for(lock, kGenerous, [this] { return !queries_.empty(); })) {
            return Completion<Json::Value>();
        }
        Completion<Json::Value> done = queries_.front();
        queries_.pop_front();
        return done;
    }

    // True once at least one host read has happened, false after kGenerous without one.
    bool awaitHostRead() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kGenerous, [this] { return hostReads_ > 0; });
    }

    int queryCount() {
        std::lock_guard<std::mutex> lock(mutex_);
        return queryCount_;
    }

    // The one timeout for every wait in these tests.
    static constexpr std::chrono::seconds kGenerous{20};

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Completion<Json::Value>> queries_;
    int queryCount_ = 0;
    int hostReads_ = 0;
};

// Answers a clock query with the controller's clock as the text of a decimal number.
void answerClock(const FakeAsyncClient::Completion<Json::Value>& done, std::uint64_t ns) {
    // The clock goes as a JSON string of decimal digits, not as a JSON number.
    done(boost::system::error_code(), Json::Value(std::to_string(ns)));
}

std::uint64_t localNowNs() {
    // The local clock in nanoseconds, used as bounds around the feature's own readings.
    return static_cast<std::uint64_t>(high_resolution_clock::get_time_in_ns());
}

// Runs `stop` on another thread and reports whether it returned well within the 60 s interval.
template <class Stop>
bool returnsPromptly(Stop stop) {
    // Returns true only if `stop` completes on its own thread within kGenerous.
    auto done = std::async(std::launch::async, stop);
    return done.wait_for(SystemResourceClockClient::kGenerous) == std::future_status::ready;
}

class VelmarisSystemResourceClockConcurrencyTest : public testing::Test {
protected:
    boost::shared_ptr<VelmarisSystemResourceImpl> start(const std::string& host) {
        // The host must be set before construction, since the feature's thread reads it to choose
        // between querying and ending.
        client_->setHost(host);
        return boost::make_shared<VelmarisSystemResourceImpl>(client_);
    }

    boost::shared_ptr<SystemResourceClockClient> client_ =
        boost::make_shared<SystemResourceClockClient>();
};

// A controller on the exact loopback address shares this clock: no query, offset 0, and
// finalize has nothing to wait for.
TEST_F(VelmarisSystemResourceClockConcurrencyTest, LoopbackControllerEndsTheThreadAtOnce) {
    auto feature = start("127.0.0.1");
    // Waiting for the host read makes the following checks run after the thread has decided, not
    // before.
    ASSERT_TRUE(client_->awaitHostRead());
    const std::uint64_t before = localNowNs();
    // With offset 0 the host timestamp is plain local time, so it must lie between two local
    // readings taken around it.
    const std::uint64_t host = feature->getHostTimestampInNs();
    EXPECT_GE(host, before);
    EXPECT_LE(host, localNowNs());
    // A zero offset converts any controller timestamp to itself, here 123.
    EXPECT_EQ(feature->convertTimestampToHostInNs(123), 123u);
    EXPECT_TRUE(returnsPromptly([&] {
        EXPECT_TRUE(feature->finalize());
        EXPECT_TRUE(feature->finalize());
        feature.reset();
    }));
    // No query at all was made for the loopback host.
    EXPECT_EQ(client_->queryCount(), 0);
}

// Only the exact text counts; any other host, also one not yet set, is queried.
TEST_F(VelmarisSystemResourceClockConcurrencyTest, OtherSpellingsOfTheLocalHostAreQueried) {
    // "localhost", a trailing space, the empty text and another name are each queried. Answering
    // connection_fail ends that pass, and destruction must then return promptly.
    for (const std::string host : {"localhost", "127.0.0.1 ", "", "robot.invalid"}) {
        SCOPED_TRACE("'" + host + "'");
        auto feature = start(host);
        const auto query = client_->nextQuery();
        ASSERT_TRUE(query);
        query(velmaris::make_error_code(velmaris::connection_fail), Json::Value());
        EXPECT_TRUE(returnsPromptly([&] { feature.reset(); }));
    }
}

// A good pass sets the offset from both readings; finalize then ends the 60 s wait at once, a
// second finalize and the destruction have nothing left to wait for, and the estimate stays.
TEST_F(VelmarisSystemResourceClockConcurrencyTest, GoodPassSetsTheOffsetAndFinalizeEndsTheWait) {
    // 10^12 ns is 1000 s, far beyond the test's own timing noise.
    const std::uint64_t ahead = 1000000000000ull;  // the controller's clock runs 1000 s ahead
    auto feature = start("robot.invalid");
    // A good pass makes two queries, one per estimate; both are answered with the local clock plus
    // `ahead`.
    for (int query = 0; query < 2; ++query) {
        const auto done = client_->nextQuery();
        ASSERT_TRUE(done);
        answerClock(done, localNowNs() + ahead);
    }
    EXPECT_TRUE(returnsPromptly([&] { EXPECT_TRUE(feature->finalize()); }));
    // Converting 0 yields the offset itself, read back as a signed value.
    const std::int64_t offset = static_cast<std::int64_t>(feature->convertTimestampToHostInNs(0));
    // Within one second of `ahead`, allowing for the time between the local readings and the
    // answers.
    EXPECT_NEAR(static_cast<double>(offset), static_cast<double>(ahead), 1e9);
    const std::uint64_t local = localNowNs();
    // The host timestamp includes the offset, so it is at least the local time plus the offset.
    EXPECT_GE(feature->getHostTimestampInNs(), local + static_cast<std::uint64_t>(offset));
    EXPECT_TRUE(returnsPromptly([&] {
        EXPECT_TRUE(feature->finalize());
        feature.reset();
    }));
    // Still two queries: after finalize, no further pass ran.
    EXPECT_EQ(client_->queryCount(), 2);
}

// A pass whose second reading fails in any way leaves local time, not half an estimate.
TEST_F(VelmarisSystemResourceClockConcurrencyTest, FailedReadingLeavesOffsetZero) {
    // Three kinds of failed second reading: an error code, text that is no number, and a JSON
    // number instead of decimal text.
    const std::function<void(const FakeAsyncClient::Completion<Json::Value>&)> failures[] = {
        [](const auto& done) {
            done(velmaris::make_error_code(velmaris::unsupported_command), Json::Value());
        },
        [](const auto& done) { done(boost::system::error_code(), Json::Value("soon")); },
        [](const auto& done) { done(boost::system::error_code(), Json::Value(12)); },
    };
    for (const auto& fail : failures) {
        auto feature = start("robot.invalid");
        const auto first = client_->nextQuery();
        ASSERT_TRUE(first);
        // The first reading succeeds with a large offset, so a zero offset afterward shows the
        // half-finished pass was dropped.
        answerClock(first, localNowNs() + 1000000000000ull);
        const auto second = client_->nextQuery();
        ASSERT_TRUE(second);
        fail(second);
        EXPECT_TRUE(returnsPromptly([&] { feature->finalize(); }));
        // Offset 0: 77 converts to 77.
        EXPECT_EQ(feature->convertTimestampToHostInNs(77), 77u);
        feature.reset();
    }
}

// Destruction while a clock query is under way waits for the query before members go.
TEST_F(VelmarisSystemResourceClockConcurrencyTest, DestructionWaitsForTheQueryUnderWay) {
    auto feature = start("robot.invalid");
    const auto query = client_->nextQuery();
    ASSERT_TRUE(query);
    // The reset runs on its own thread, because the destructor blocks while the query waits for
    // its answer.
    auto destroyed = std::async(std::launch::async, [&] { feature.reset(); });
    // The destructor is stopping the thread, which sits in the query until it is answered.
    query(velmaris::make_error_code(velmaris::connection_lost), Json::Value());
    EXPECT_EQ(destroyed.wait_for(SystemResourceClockClient::kGenerous), std::future_status::ready);
    // Only the one query was made; the destructor did not let the thread start another pass.
    EXPECT_EQ(client_->queryCount(), 1);
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
