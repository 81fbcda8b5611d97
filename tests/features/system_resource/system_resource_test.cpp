// The system-resource handle forwards to the implementation the platform supplies; these checks
// go through a mocked implementation once per mechanism, not once per operation.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/make_shared.hpp>

#include "features/system_resource/system_resource.h"
#include "support/print_optional.h"

namespace vexa::features {
namespace {

using namespace system_resource;
using message::depth_camera::DepthCameraFrame;
using ::testing::_;
using ::testing::ElementsAre;
using ::testing::Return;
using ::testing::Truly;
using Bytes = std::vector<std::uint8_t>;
using Options = std::map<std::string, std::string>;
using Transforms = features::detail::SystemResourceImpl::DepthCameraTransforms;

// Stands in for the platform implementation. Each mocked method overrides one of
// SystemResourceImpl's, so each test states with EXPECT_CALL which calls the handle must forward
// and what they return.
class MockSystemResourceImpl : public features::detail::SystemResourceImpl {
public:
    MOCK_METHOD(bool, initialize, (), (override));
    MOCK_METHOD(bool, finalize, (), (override));
    MOCK_METHOD(int, getBatteryPercentage, (), (override));
    MOCK_METHOD(bool, getBatteryIsCharging, (), (override));
    MOCK_METHOD(bool, getDCIsConnected, (), (override));
    MOCK_METHOD(PowerStatus, getPowerStatus, (), (override));
    MOCK_METHOD(void, wakeUp, (), (override));
    MOCK_METHOD(void, hibernate, (), (override));
    MOCK_METHOD(int, getBoardTemperature, (), (override));
    MOCK_METHOD(std::string, getTVQVersion, (), (override));
    MOCK_METHOD(LaserScan, getLaserScan, (), (override));
    MOCK_METHOD(bool, restartModule, (RestartMode), (override));
    MOCK_METHOD(bool, setSystemParameter, (const std::string&, const std::string&), (override));
    MOCK_METHOD(std::string, getSystemParameter, (const std::string&), (override));
    MOCK_METHOD(bool, shutdownOstrivan, (const core::OstrivanShutdownParam&), (override));
    MOCK_METHOD(core::ImuTreshTestData, getImuThreshData, (), (override));
    MOCK_METHOD(core::IMURawADCData, getImuRawADCData, (), (override));
    MOCK_METHOD(DeviceInfo, getDeviceInfo, (), (override));
    MOCK_METHOD(void, startCalibration, (CalibrationType), (override));
    MOCK_METHOD(BaseHealthInfo, getRobotHealth, (), (override));
    MOCK_METHOD(void, clearRobotHealth, (int), (override));
    MOCK_METHOD(bool, configurateNetwork, (NetworkMode, const Options&), (override));
    MOCK_METHOD(NetworkStatus, getNetworkStatus, (), (override));
    MOCK_METHOD(std::uint32_t, startHeartBeat, (int), (override));
    MOCK_METHOD(void, refreshHeartBeat, (std::uint32_t), (override));
    MOCK_METHOD(void, stopHeartBeat, (std::uint32_t), (override));
    MOCK_METHOD(std::string, getBinaryConfig, (), (override));
    MOCK_METHOD(std::string, getRobotConfig, (), (override));
    MOCK_METHOD(bool, updateBinaryConfig, (const Json::Value&), (override));
    MOCK_METHOD(bool, updateRobotConfig, (const Json::Value&), (override));
    MOCK_METHOD(bool, setCubeConfig, (const std::string&), (override));
    // startFirmwareUpgrade and publishDepthCamFrame are each overloaded. The tests call both
    // forms, so each overload is seen to reach its own mock.
    MOCK_METHOD(void, startFirmwareUpgrade, (const std::string&), (override));
    MOCK_METHOD(void, startFirmwareUpgrade, (const Bytes&), (override));
    MOCK_METHOD(void, publishDepthCamFrame,
                (int, const DepthCameraFrame&, boost::optional<Transforms>), (override));
    MOCK_METHOD(void, publishDepthCamFrame, (const location_provider::BitmapMap&), (override));
    MOCK_METHOD(void, sendInternalEvent, (const InternalEventMessage&), (override));
    MOCK_METHOD(std::vector<OperationAuditLog>, getOperationAuditLogs, (), (override));
    MOCK_METHOD(int, sendAndRecvUserDefinedCBUSMessage, (const void*, std::size_t, Bytes&),
                (override));
    MOCK_METHOD(Bytes, getCameraImage, (CameraType), (override));
    MOCK_METHOD(float, getDynamicObstacleDistance, (), (override));
    MOCK_METHOD(LidarAutoTweakRequestResult, beginLidarAutoTweak, (), (override));
    MOCK_METHOD(LidarAutoTweakStatus, getLidarAutoTweakStatus, (), (override));
    MOCK_METHOD(bool, acceptLidarTweakResult, (), (override));
    MOCK_METHOD(void, resetLidarTweakResult, (), (override));
    MOCK_METHOD(void, cancelLidarAutoTweak, (), (override));
    MOCK_METHOD(std::vector<core::DisabledSensorMaskData>, getDisabledSensorsMaskData, (),
                (override));
    MOCK_METHOD(bool, setSensorMask, (const std::vector<core::SensorMaskCtrlData>&), (override));
    MOCK_METHOD(std::vector<core::SensorBriefInfo>, getSensorsBriefInfo, (), (override));
    MOCK_METHOD(std::uint64_t, getHostTimestampInNs, (), (override));
    MOCK_METHOD(std::uint64_t, convertTimestampToHostInNs, (std::uint64_t), (override));
};

// The identity strings and the empty dependency list come from the handle itself. No call reaches
// the implementation, so the mock carries no expectations.
TEST(SystemResourceTest, IdentifiesItself) {
    const SystemResource resource(boost::make_shared<MockSystemResourceImpl>());
    EXPECT_EQ(resource.featureId(), "vexa.features.system_resource");
    EXPECT_EQ(resource.description(), "System resource of robots");
    EXPECT_TRUE(resource.dependencies().empty());
}

// Each expectation fixes the exact arguments, so a value changed on the way through leaves it
// unmatched and the test fails. An EXPECT_CALL with one WillOnce and no Times expects exactly one
// call, so a forwarded call made twice or not at all also fails.
TEST(SystemResourceTest, ArgumentsAndResultsPassUnchanged) {
    auto impl = boost::make_shared<MockSystemResourceImpl>();
    const LaserScan scan(std::vector<core::LaserPoint>{{1.0f, 0.0f, true}});
    PowerStatus power;
    power.powerStage = PowerStageShuttingDown;
    Json::Value config;
    config["speed"] = 2;
    EXPECT_CALL(*impl, getLaserScan()).WillOnce(Return(scan));
    EXPECT_CALL(*impl, getPowerStatus()).WillOnce(Return(power));
    EXPECT_CALL(*impl, setSystemParameter("volume", "7")).WillOnce(Return(true));
    EXPECT_CALL(*impl, configurateNetwork(static_cast<NetworkMode>(2), Options{{"ssid", "lab"}}))
        .WillOnce(Return(false));
    EXPECT_CALL(*impl, startHeartBeat(3000)).WillOnce(Return(77u));
    // stopHeartBeat expects 77, the id that startHeartBeat returns. The chained call below checks
    // that the handle hands that result back unchanged.
    EXPECT_CALL(*impl, stopHeartBeat(77u));
    EXPECT_CALL(*impl, updateBinaryConfig(config)).WillOnce(Return(true));
    EXPECT_CALL(*impl, startFirmwareUpgrade(Bytes{1, 2, 3}));
    EXPECT_CALL(*impl, startFirmwareUpgrade(std::string("/tmp/image.bin")));
    EXPECT_CALL(*impl, getCameraImage(static_cast<CameraType>(1))).WillOnce(Return(Bytes{9}));
    // 1 << 62 needs more than 32 bits, so a value narrowed anywhere on the way would not match.
    EXPECT_CALL(*impl, convertTimestampToHostInNs(1ull << 62)).WillOnce(Return(5ull));

    const SystemResource resource(impl);
    // Equal getImpl() pointers show that the returned LaserScan shares the scan the mock gave out.
    EXPECT_EQ(resource.getLaserScan().getImpl(), scan.getImpl());
    EXPECT_EQ(resource.getPowerStatus().powerStage, PowerStageShuttingDown);
    EXPECT_TRUE(resource.setSystemParameter("volume", "7"));
    EXPECT_FALSE(resource.configurateNetwork(static_cast<NetworkMode>(2), {{"ssid", "lab"}}));
    resource.stopHeartBeat(resource.startHeartBeat(3000));
    EXPECT_TRUE(resource.updateBinaryConfig(config));
    resource.startFirmwareUpgrade(Bytes{1, 2, 3});
    resource.startFirmwareUpgrade(std::string("/tmp/image.bin"));
    EXPECT_THAT(resource.getCameraImage(static_cast<CameraType>(1)), ElementsAre(9));
    EXPECT_EQ(resource.convertTimestampToHostInNs(1ull << 62), 5u);
}

TEST(SystemResourceTest, DepthFramesAndBusMessagesReachTheImplementationAsGiven) {
    auto impl = boost::make_shared<MockSystemResourceImpl>();
    DepthCameraFrame frame;
    frame.width = 2;
    frame.depths = {1.0f, 2.0f};
    Transforms transforms;
    transforms[3].inversion = true;
    const std::uint8_t payload[] = {0xAA, 0xBB};
    Bytes reply;
    // The lambda checks that the frame arrives by reference as the caller's own object, and that
    // the optional transform map keeps its entry 3.
    EXPECT_CALL(*impl, publishDepthCamFrame(4, _, _))
        .WillOnce([&](int, const DepthCameraFrame& received, boost::optional<Transforms> given) {
            EXPECT_EQ(&received, &frame);
            ASSERT_TRUE(given);
            EXPECT_TRUE(given->at(3).inversion);
        });
    // gMock tries the newest matching expectation first. The Truly predicate rejects a set
    // optional, so the call with transforms falls through to the expectation above, while the call
    // with boost::none lands here.
    EXPECT_CALL(*impl,
                publishDepthCamFrame(
                    4, _, Truly([](const boost::optional<Transforms>& given) { return !given; })));
    // The payload matches by pointer equality. The action writes into the caller's reply and
    // returns -3, showing that both the out-parameter and a negative result come back as given.
    EXPECT_CALL(*impl, sendAndRecvUserDefinedCBUSMessage(payload, 2, _))
        .WillOnce([&](const void*, std::size_t, Bytes& out) {
            EXPECT_EQ(&out, &reply);
            out = {0x01};
            return -3;
        });

    const SystemResource resource(impl);
    // Both calls use channel 4; only the transforms argument tells them apart.
    resource.publishDepthCamFrame(4, frame, transforms);
    resource.publishDepthCamFrame(4, frame, boost::none);
    EXPECT_EQ(resource.sendAndRecvUserDefinedCBUSMessage(payload, 2, reply), -3);
    EXPECT_THAT(reply, ElementsAre(0x01));
}

TEST(SystemResourceTest, CopiesShareTheImplementationAndFailuresPassThrough) {
    auto impl = boost::make_shared<MockSystemResourceImpl>();
    EXPECT_CALL(*impl, getBatteryPercentage()).WillOnce(Return(64));
    // An exception thrown by the implementation must propagate through the handle, not be
    // swallowed.
    EXPECT_CALL(*impl, wakeUp()).WillOnce([] { throw std::runtime_error("asleep"); });

    // Reassigning first to a default handle must not drop the implementation the copy still holds.
    SystemResource first(impl);
    const SystemResource copy(first);
    first = SystemResource();
    EXPECT_EQ(copy.getImpl(), impl);
    EXPECT_EQ(copy.getBatteryPercentage(), 64);
    EXPECT_THROW(copy.wakeUp(), std::runtime_error);
}

}  // namespace
}  // namespace vexa::features
