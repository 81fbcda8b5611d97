// Conformance cases of the system resource: battery, charging, DC input, board temperature,
// versions, laser scan, module restart, system parameters, device information, robot health and
// network status. Each case connects anew in SetUp; restarting and clearing leave their traces on
// the controller for the cases after them.
#include <chrono>
#include <exception>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "features/system_resource/base_health_info.h"
#include "features/system_resource/device_info.h"
#include "features/system_resource/laser_scan.h"
#include "features/system_resource/network_status.h"
#include "features/system_resource/system_resource_codes.h"
#include "system/exception_base.h"
#include "system_resource_test_help.h"
#include "test_utils.h"
#include "vexa/robot_platforms/velmaris_core_platform.h"

using vexa::features::system_resource::BaseError;
using vexa::features::system_resource::BaseHealthInfo;
using vexa::features::system_resource::DeviceInfo;
using vexa::features::system_resource::LaserScan;
using vexa::features::system_resource::NetworkStatus;
using vexa::features::system_resource::RestartMode;
using vexa::robot_platforms::VelmarisCorePlatform;

namespace {

// Key of the speed parameter; the cases accept exactly the three values below as its reading.
const std::string SYSPARAM_ROBOT_SPEED = "base.max_moving_speed";
const std::string SYSVAL_ROBOT_SPEED_HIGH = "high";
const std::string SYSVAL_ROBOT_SPEED_LOW = "low";
const std::string SYSVAL_ROBOT_SPEED_MEDIUM = "medium";

// How long a restarted module takes before the controller accepts connections again.
constexpr std::chrono::milliseconds kSoftRestartWait(30000);
// The cases pair restart mode 1 with this longer wait and mode 0 with kSoftRestartWait.
constexpr std::chrono::milliseconds kHardRestartWait(60000);

}  // namespace

// Every case gets a fresh VelmarisCorePlatform and connects it through connectPlatform before its
// body runs.
class VelmarisTestSystemResource : public testing::Test {
protected:
    void SetUp() override { connectPlatform(platform); }
    void TearDown() override {}

    VelmarisCorePlatform platform;
};

// Readings from 0 to 100 inclusive pass; -1 or 101 fails.
TEST_F(VelmarisTestSystemResource, getBatteryPercentage_10_1) {
    int batteryPercentage = 0;
    ASSERT_NO_THROW(batteryPercentage = platform.getBatteryPercentage());
    ASSERT_FALSE(batteryPercentage < 0 || batteryPercentage > 100);
}

TEST_F(VelmarisTestSystemResource, getBatteryIsCharging_11_1) {
    ASSERT_NO_THROW(platform.getBatteryIsCharging());
}

TEST_F(VelmarisTestSystemResource, getDCIsConnected_12_1) {
    ASSERT_NO_THROW(platform.getDCIsConnected());
}

// The reading must be strictly positive, so 0 fails as well as any negative value.
TEST_F(VelmarisTestSystemResource, getBoardTemperature_13_1) {
    int boardTemperature = 0;
    ASSERT_NO_THROW(boardTemperature = platform.getBoardTemperature());
    ASSERT_FALSE(boardTemperature <= 0);
}

TEST_F(VelmarisTestSystemResource, getTVQVersion_14_1) {
    std::string tvqVersion;
    ASSERT_NO_THROW(tvqVersion = platform.getTVQVersion());
    ASSERT_FALSE(tvqVersion.empty());
}

TEST_F(VelmarisTestSystemResource, getSDKVersion_15_1) {
    std::string tvqVersion;
    ASSERT_NO_THROW(tvqVersion = platform.getSDKVersion());
    ASSERT_FALSE(tvqVersion.empty());
}

// Needs both a scan that converts to true and at least one laser point; a valid scan with no
// points fails.
TEST_F(VelmarisTestSystemResource, getLaserScan_16_1) {
    LaserScan laserScan;
    ASSERT_NO_THROW(laserScan = platform.getLaserScan());
    ASSERT_TRUE(laserScan && (!laserScan.getLaserPoints().empty()));
}

// The restart may end with a true return or with the connection dropping; either way the case
// waits 30 s and then reconnects.
TEST_F(VelmarisTestSystemResource, restartModule_17_1) {
    bool bRestartModule = false;
    try {
        bRestartModule = platform.restartModule(static_cast<RestartMode>(0));
    } catch (const vexa::system::detail::ExceptionBase& error) {
        // The controller may drop the connection while it restarts.
        if (error.getMessage() == "End of file") {
            // Reconnecting through the static connect after the wait shows the controller came
            // back; the return skips the checks below, which expect a normal return value.
            std::this_thread::sleep_for(kSoftRestartWait);
            ASSERT_NO_THROW(VelmarisCorePlatform::connect(platformHost, VelmarisPlatformPort));
            return;
        }
        // Any other library message, and at the catch-all below any other exception type, fails
        // the case.
        ASSERT_TRUE(false);
    } catch (...) {
        ASSERT_TRUE(false);
    }
    // A false return fails before any wait.
    ASSERT_TRUE(bRestartModule);
    std::this_thread::sleep_for(kSoftRestartWait);
    ASSERT_NO_THROW(VelmarisCorePlatform::connect(platformHost, VelmarisPlatformPort));
}

TEST_F(VelmarisTestSystemResource, restartModule_17_2) {
    bool bRet = false;
    try {
        // Same flow as the case above, with mode 1 and the 60 s wait.
        bRet = platform.restartModule(static_cast<RestartMode>(1));
    } catch (const vexa::system::detail::ExceptionBase& error) {
        if (error.getMessage() == "End of file") {
            std::this_thread::sleep_for(kHardRestartWait);
            ASSERT_NO_THROW(VelmarisCorePlatform::connect(platformHost, VelmarisPlatformPort));
            return;
        }
        ASSERT_TRUE(false);
    } catch (...) {
        ASSERT_TRUE(false);
    }
    ASSERT_TRUE(bRet);
    std::this_thread::sleep_for(kHardRestartWait);
    ASSERT_NO_THROW(VelmarisCorePlatform::connect(platformHost, VelmarisPlatformPort));
}

TEST_F(VelmarisTestSystemResource, getSystemParamter_18_1) {
    std::string systemparam = "abcdefg";
    // An unknown key must make getSystemParameter throw the library exception; another exception
    // type or a normal return fails.
    ASSERT_THROW(platform.getSystemParameter(systemparam), vexa::system::detail::ExceptionBase);
}

TEST_F(VelmarisTestSystemResource, getSystemParamter_18_2) {
    std::string systemParamter;
    ASSERT_NO_THROW(systemParamter = platform.getSystemParameter("base.max_moving_speed"));
    // The value must be one of the three known speed words; any other text, including an empty
    // one, fails.
    ASSERT_TRUE(systemParamter == SYSVAL_ROBOT_SPEED_HIGH ||
                systemParamter == SYSVAL_ROBOT_SPEED_LOW ||
                systemParamter == SYSVAL_ROBOT_SPEED_MEDIUM);
}

TEST_F(VelmarisTestSystemResource, setSystemParamter_19_1) {
    std::string systemParamter = "abcdefg";
    std::string systemParamterValue = "hijklmn";
    // An unknown key must be reported through a false return; an exception here errors the case
    // instead of passing it.
    ASSERT_FALSE(platform.setSystemParameter(systemParamter, systemParamterValue));
}

TEST_F(VelmarisTestSystemResource, setSystemParamter_19_2) {
    std::string systemParamter = SYSPARAM_ROBOT_SPEED;
    std::string systemParamterValue;
    // Each value is set and then read back; the loop ends on medium, so that is the speed left on
    // the controller.
    for (const std::string& value :
         {SYSVAL_ROBOT_SPEED_HIGH, SYSVAL_ROBOT_SPEED_LOW, SYSVAL_ROBOT_SPEED_MEDIUM}) {
        systemParamterValue = value;
        ASSERT_TRUE(platform.setSystemParameter(systemParamter, systemParamterValue));
        ASSERT_TRUE(platform.getSystemParameter(SYSPARAM_ROBOT_SPEED) == systemParamterValue);
    }
}

TEST_F(VelmarisTestSystemResource, getDeviceInfo_20_1) {
    DeviceInfo deviceInfo;
    // Only checks that the call completes without an exception; the contents are not inspected.
    ASSERT_NO_THROW(deviceInfo = platform.getDeviceInfo());
}

TEST_F(VelmarisTestSystemResource, getRobotHealth_23_1) {
    BaseHealthInfo baseHealthInfo;
    // As above, only the absence of an exception is checked.
    ASSERT_NO_THROW(baseHealthInfo = platform.getRobotHealth());
}

TEST_F(VelmarisTestSystemResource, clearRobotHealth_24_1) {
    BaseHealthInfo baseHealthInfo;
    BaseHealthInfo currentHealthInfo;
    ASSERT_NO_THROW(baseHealthInfo = platform.getRobotHealth());
    // Finds an id above every reported error id so that clearing it should remove nothing: ids 3
    // and 9 give 10, and an empty list gives 2 because the start value is 1.
    int tmpid = 1;
    for (const BaseError& error : baseHealthInfo.baseError) {
        if (error.id > tmpid) {
            tmpid = error.id;
        }
    }
    tmpid += 1;
    ASSERT_NO_THROW(platform.clearRobotHealth(tmpid));
    ASSERT_NO_THROW(currentHealthInfo = platform.getRobotHealth());
    // isEqualBaseHealthError from the test help compares the errors before and after; any change
    // fails.
    ASSERT_TRUE(isEqualBaseHealthError(baseHealthInfo, currentHealthInfo));
}

TEST_F(VelmarisTestSystemResource, clearRobotHealth_24_2) {
    BaseHealthInfo baseHealthInfo;
    BaseHealthInfo currentHealthInfo;
    ASSERT_NO_THROW(baseHealthInfo = platform.getRobotHealth());
    // With no errors there is nothing to clear and the case passes at once.
    if (baseHealthInfo.baseError.empty()) {
        return;
    }
    for (auto iter = baseHealthInfo.baseError.begin(); iter != baseHealthInfo.baseError.end();
         ++iter) {
        // One clear call per listed error, each with that error's own id.
        ASSERT_NO_THROW(platform.clearRobotHealth(iter->id));
    }
    ASSERT_NO_THROW(currentHealthInfo = platform.getRobotHealth());
    // Every listed error must be gone after the clears.
    ASSERT_TRUE(currentHealthInfo.baseError.empty());
}

TEST_F(VelmarisTestSystemResource, getNetworkStatus_25_1) {
    NetworkStatus networkMap;
    ASSERT_NO_THROW(networkMap = platform.getNetworkStatus());
    // Exactly three entries, and the three finds below require them to be IP, MODE and SSID, so no
    // other key is allowed.
    ASSERT_TRUE(networkMap.size() == 3);
    ASSERT_TRUE(networkMap.find("IP") != networkMap.end());
    ASSERT_TRUE(networkMap.find("MODE") != networkMap.end());
    ASSERT_TRUE(networkMap.find("SSID") != networkMap.end());
}

TEST_F(VelmarisTestSystemResource, configurateNetwork_26_1) {}

TEST_F(VelmarisTestSystemResource, configurateNetwork_26_2) {}
