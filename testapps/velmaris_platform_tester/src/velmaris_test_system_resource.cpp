// The exerciser's system-resource suite: battery, charging, DC input, board temperature, versions,
// laser scan, module restart, system parameters, device information and robot health. The
// network checks are members too, but the run leaves them out: they would change the
// controller's network.
#include <chrono>
#include <cstdlib>
#include <exception>
#include <map>
#include <string>
#include <thread>

#include "features/system_resource/base_health_info.h"
#include "features/system_resource/device_info.h"
#include "features/system_resource/laser_scan.h"
#include "features/system_resource/network_status.h"
#include "features/system_resource/system_resource_codes.h"
#include "system/exception_base.h"
#include "system_resource_test_help.h"
#include "test_utils.h"
#include "velmaris_base_test.h"
#include "vexa/robot_platforms/velmaris_core_platform.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace {

// The parameter name read in check 18.2 and set in check 19.2.
const char kSpeedParameter[] = "base.max_moving_speed";

// How long a restarted module takes before the controller accepts connections again, and the
// pause after a restart that kept the connection.
constexpr std::chrono::milliseconds kSysresAfterRestart(5000);
// How long to wait before reconnecting after a soft restart dropped the connection.
constexpr std::chrono::milliseconds kSysresSoftRestartWait(30000);
// How long to wait before reconnecting after a hard restart dropped the connection.
constexpr std::chrono::milliseconds kSysresHardRestartWait(60000);
// The pause between an accepted network configuration and reading the status back.
constexpr std::chrono::milliseconds kSysresNetworkSettle(3000);

// The Wi-Fi network check 26.2 joins; its name and password come from the environment so that
// neither is built in (nor ever logged).
const char kSysresWifiSsidVariable[] = "VELMARIS_TEST_WIFI_SSID";
const char kSysresWifiPasswordVariable[] = "VELMARIS_TEST_WIFI_PASSWORD";

}  // namespace

// Checks that share one controller connection held in `platform`. A restart may replace that
// connection partway through, and parameter and health changes carry over to later checks.
class VelmarisTestSystemResource : public VelmarisBaseTest {
public:
    VelmarisTestSystemResource() {}
    // Closes the connection the last check left, whichever connect produced it.
    ~VelmarisTestSystemResource() { platform.disconnect(); }

    bool run() override;
    // Forwards to the global comparison; the leading :: keeps the call from resolving to this
    // member.
    bool isEqualBaseHealthError(const vexa::features::system_resource::BaseHealthInfo& first,
                                const vexa::features::system_resource::BaseHealthInfo& second) {
        return ::isEqualBaseHealthError(first, second);
    }

    // Members that run() leaves out.
    bool testgetNetworkStatus();
    bool testconfigurateNetwork();

private:
    bool testgetBatteryPercentage();
    bool testgetBatteryIsCharging();
    bool testgetDCIsConnected();
    bool testgetBoardTemperature();
    bool testgetTVQVersion();
    bool testgetSDKVersion();
    bool testgetLaserScan();
    bool testrestartModule();
    bool testRestartModuleSoft();
    bool testRestartModuleHard();
    bool testgetSystemParameter();
    bool testGetSystemParamter_empty();
    bool testGetSystemParamter_speed();
    bool testsetSystemParameter();
    bool testSetSystemParamter_invalidParamter();
    bool testSetSystemParamter_speed();
    bool testgetDeviceInfo();
    bool testgetRobotHealth();
    bool testclearRobotHealth();
    bool testClearRobotHealth_invalid();
    bool testClearRobotHealth_error();
    bool testconfigurateNetworkInvalidValue();
    bool testconfigurateNetworkNormal();

    // Restarts in `mode`; when the controller drops the connection meanwhile, waits `wait` and
    // connects again. `hard` picks the reason line of a failed reconnect.
    bool restartModule_(int mode, std::chrono::milliseconds wait, bool hard);
    // Configures the network and, when accepted, reads the status after the network settled;
    // false when the configuration was refused.
    bool configureAndRead_(int mode, const std::map<std::string, std::string>& options,
                           vexa::features::system_resource::NetworkStatus& status);

    // Assigned in run() and assigned again by restartModule_ after a dropped connection.
    vexa::robot_platforms::VelmarisCorePlatform platform;
};

VELMARIS_REGISTER_TEST(VelmarisTestSystemResource);

bool VelmarisTestSystemResource::run() {
    // Connects before any check, so every check below uses this connection or the one a restart
    // replaced it with.
    platform = connectWatched(platformHost, VelmarisPlatformPort, 10000);
    // The order is the suite's order; the restart checks come before the parameter checks, which
    // therefore run on whatever connection survived them.
    return runChecks(this, {
                               &VelmarisTestSystemResource::testgetBatteryPercentage,
                               &VelmarisTestSystemResource::testgetBatteryIsCharging,
                               &VelmarisTestSystemResource::testgetDCIsConnected,
                               &VelmarisTestSystemResource::testgetBoardTemperature,
                               &VelmarisTestSystemResource::testgetTVQVersion,
                               &VelmarisTestSystemResource::testgetSDKVersion,
                               &VelmarisTestSystemResource::testgetLaserScan,
                               &VelmarisTestSystemResource::testrestartModule,
                               &VelmarisTestSystemResource::testgetSystemParameter,
                               &VelmarisTestSystemResource::testsetSystemParameter,
                               &VelmarisTestSystemResource::testgetDeviceInfo,
                               &VelmarisTestSystemResource::testgetRobotHealth,
                               &VelmarisTestSystemResource::testclearRobotHealth,
                           });
}

bool VelmarisTestSystemResource::testgetBatteryPercentage() {
    logger.info_out("Testing getBatteryPercentage()");
    logger.info_out("%sTestCase_10.1", tab.c_str());
    const int percentage = platform.getBatteryPercentage();
    // Both ends are inclusive: 0 and 100 pass, -1 and 101 fail.
    if (percentage < 0 || percentage > 100) {
        return failInfo(" getBatteryPercentage value is beyond the range of 0 to 100.");
    }
    return logPass();
}

bool VelmarisTestSystemResource::testgetBatteryIsCharging() {
    logger.info_out("Testing getBatteryIsCharging()");
    logger.info_out("%sTestCase_11.1", tab.c_str());
    // The reading is not judged; the check fails only if the call itself throws.
    platform.getBatteryIsCharging();
    return logPass();
}

bool VelmarisTestSystemResource::testgetDCIsConnected() {
    logger.info_out("Testing getDCIsConnected()");
    logger.info_out("%sTestCase_12.1", tab.c_str());
    platform.getDCIsConnected();
    return logPass();
}

bool VelmarisTestSystemResource::testgetBoardTemperature() {
    logger.info_out("Testing getBoardTemperature()");
    logger.info_out("%sTestCase_13.1", tab.c_str());
    // Any reading below 1 fails, so 0 fails and 1 passes.
    if (platform.getBoardTemperature() < 1) {
        return failInfo(" getBoardTemperature value is not more than 0.");
    }
    return logPass();
}

bool VelmarisTestSystemResource::testgetTVQVersion() {
    logger.info_out("Testing getTVQVersion()");
    logger.info_out("%sTestCase_14.1", tab.c_str());
    if (platform.getTVQVersion().empty()) {
        return failInfo(" getTVQVersion value is empty.");
    }
    return logPass();
}

bool VelmarisTestSystemResource::testgetSDKVersion() {
    logger.info_out("Testing getSDKVersion()");
    logger.info_out("%sTestCase_15.1", tab.c_str());
    if (platform.getSDKVersion().empty()) {
        return failInfo(" getSDKVersion value is empty.");
    }
    return logPass();
}

bool VelmarisTestSystemResource::testgetLaserScan() {
    logger.info_out("Testing getLaserScan()");
    logger.info_out("%sTestCase_16.1", tab.c_str());
    const vexa::features::system_resource::LaserScan scan = platform.getLaserScan();
    // Fails both when the scan object reports itself invalid and when it holds no points.
    if (!scan || scan.getLaserPoints().empty()) {
        return failInfo(" getLaserScan fail,value invalid");
    }
    return logPass();
}

bool VelmarisTestSystemResource::testrestartModule() {
    logger.info_out("Testing restartModule(RestartMode)");
    // Soft restart first, then hard; the hard restart runs on the connection the soft one left.
    return runChecks(this, {&VelmarisTestSystemResource::testRestartModuleSoft,
                            &VelmarisTestSystemResource::testRestartModuleHard});
}

bool VelmarisTestSystemResource::testRestartModuleSoft() {
    logger.info_out("%sTestCase_17.1", tab.c_str());
    // Mode 0 with the 30 s wait and the space-separated reason line.
    return restartModule_(0, kSysresSoftRestartWait, false);
}

bool VelmarisTestSystemResource::testRestartModuleHard() {
    logger.info_out("%sTestCase_17.2", tab.c_str());
    return restartModule_(1, kSysresHardRestartWait, true);
}

bool VelmarisTestSystemResource::restartModule_(int mode, std::chrono::milliseconds wait,
                                                bool hard) {
    try {
        // If the call returns normally the connection was kept, and control goes on to the pause
        // after the try block.
        platform.restartModule(static_cast<vexa::features::system_resource::RestartMode>(mode));
    } catch (const vexa::system::detail::ExceptionBase& error) {
        // Only this exact message counts as the controller closing the link to restart; any other
        // platform error fails the check.
        if (error.getMessage() != "End of file") {
            logger.error_out("%s%sCaught exception: %s", tab.c_str(), tab.c_str(), error.what());
            return logFail();
        }
        // The controller dropped the connection to restart: reconnect once it is back.
        std::this_thread::sleep_for(wait);
        try {
            // Replaces `platform`, so the later checks and the destructor use the new connection.
            platform = connectWatched(platformHost, VelmarisPlatformPort, 10000);
        } catch (const vexa::system::detail::ExceptionBase& connectError) {
            // The two reason lines differ only in a comma or a space after "restartModule fail,".
            if (hard) {
                logger.error_out("%s%sAssertion info:%s,%s", tab.c_str(), tab.c_str(),
                                 " restartModule fail,", connectError.getMessage().c_str());
            } else {
                logger.error_out("%s%sAssertion info:%s %s", tab.c_str(), tab.c_str(),
                                 " restartModule fail,", connectError.getMessage().c_str());
            }
            return logFail();
        }
        return logPass();
    } catch (const std::exception& error) {
        logger.error_out("%s%sCaught exception: %s", tab.c_str(), tab.c_str(), error.what());
        return logFail();
    } catch (...) {
        logger.error_out("%s%sCaught unknown exception", tab.c_str(), tab.c_str());
        return logFail();
    }
    // Reached only when restartModule returned without throwing.
    std::this_thread::sleep_for(kSysresAfterRestart);
    return logPass();
}

bool VelmarisTestSystemResource::testgetSystemParameter() {
    logger.info_out("Testing getSystemParameter()");
    return runChecks(this, {&VelmarisTestSystemResource::testGetSystemParamter_empty,
                            &VelmarisTestSystemResource::testGetSystemParamter_speed});
}

bool VelmarisTestSystemResource::testGetSystemParamter_empty() {
    logger.info_out("%sTestCase_18.1", tab.c_str());
    try {
        // The name "abcdefg" is expected to be unknown to the controller. The check passes on an
        // empty answer, on InvalidArgumentsException, or on any other platform error, and fails
        // only on a non-empty value or a foreign exception.
        if (!platform.getSystemParameter("abcdefg").empty()) {
            return failInfo(" getSystemParameter fail");
        }
        // No value and no error: the controller has nothing under that name either.
        return logPass();
    } catch (const vexa::robot_platforms::InvalidArgumentsException&) {
        // The platform's answer to a controller that rejects the name.
        return logPass();
    } catch (const vexa::system::detail::ExceptionBase& error) {
        // A message of exactly "Invalid argument" passes silently; any other platform message
        // passes with a log line.
        if (error.getMessage() != "Invalid argument") {
            // Any refusal of the undefined name passes, as in the conformance suite; the line
            // shows which.
            logger.error_out("%s%sCaught exception: %s", tab.c_str(), tab.c_str(), error.what());
        }
        return logPass();
    } catch (const std::exception& error) {
        logger.error_out("%s%sCaught exception: %s", tab.c_str(), tab.c_str(), error.what());
        return logFail();
    } catch (...) {
        logger.error_out("%s%sCaught unknown exception", tab.c_str(), tab.c_str());
        return logFail();
    }
}

bool VelmarisTestSystemResource::testGetSystemParamter_speed() {
    logger.info_out("%sTestCase_18.2", tab.c_str());
    const std::string speed = platform.getSystemParameter(kSpeedParameter);
    // Exact, case-sensitive match: "High" or "medium " fails.
    if (speed != "high" && speed != "low" && speed != "medium") {
        return failInfo(" getSystemParameter for speed is exception!");
    }
    return logPass();
}

bool VelmarisTestSystemResource::testsetSystemParameter() {
    logger.info_out("Testing setSystemParameter()");
    return runChecks(this, {&VelmarisTestSystemResource::testSetSystemParamter_invalidParamter,
                            &VelmarisTestSystemResource::testSetSystemParamter_speed});
}

bool VelmarisTestSystemResource::testSetSystemParamter_invalidParamter() {
    logger.info_out("%sTestCase_19.1", tab.c_str());
    // Passes only when the controller refuses the unknown name; an accepted set fails.
    if (platform.setSystemParameter("abcdefg", "hijklmn")) {
        return failInfo(" setSystemParameter for invalid system parameter get the true result.");
    }
    return logPass();
}

bool VelmarisTestSystemResource::testSetSystemParamter_speed() {
    logger.info_out("%sTestCase_19.2", tab.c_str());
    // Good when the set is accepted and the value reads back; read back only after an accepted set.
    auto setAndReadBack = [this](const std::string& value) {
        // && short-circuits, so a refused set is never read back.
        return platform.setSystemParameter(kSpeedParameter, value) &&
               platform.getSystemParameter(kSpeedParameter) == value;
    };
    // The order is high, low, medium. When the last set is accepted, the controller keeps "medium"
    // for the checks that follow.
    const bool high = setAndReadBack("high");
    const bool low = setAndReadBack("low");
    const bool medium = setAndReadBack("medium");
    // By the bad ones: high 4, medium 2, low 1.
    static const char* const reasons[] = {
        nullptr,
        " setSystemParameter for low speed fail.",
        " setSystemParameter for medium speed fail.",
        " setSystemParameter for medium and low speed fail.",
        " setSystemParameter for hig speed fail.",
        " setSystemParameter for hig and low speed fail.",
        " setSystemParameter for hig and medium speed fail.",
        " setSystemParameter for hig,medium and low speed fail.",
    };
    // The index is a bit mask of failures. Example: high good, medium and low bad gives 0 + 2 + 1
    // = 3, the "medium and low" line.
    const int bad = (high ? 0 : 4) + (medium ? 0 : 2) + (low ? 0 : 1);
    if (bad != 0) {
        return failError(reasons[bad]);
    }
    return logPass();
}

bool VelmarisTestSystemResource::testgetDeviceInfo() {
    logger.info_out("Testing getDeviceInfo()");
    logger.info_out("%sTestCase_20.1", tab.c_str());
    // Only that the call returns is checked; the contents are not read.
    platform.getDeviceInfo();
    return logPass();
}

bool VelmarisTestSystemResource::testgetRobotHealth() {
    logger.info_out("Testing getRobotHealth()");
    logger.info_out("%sTestCase_23.1", tab.c_str());
    // Only that the call returns is checked; the contents are not read.
    platform.getRobotHealth();
    return logPass();
}

bool VelmarisTestSystemResource::testclearRobotHealth() {
    logger.info_out("Testing clearRobotHealth(int)");
    return runChecks(this, {&VelmarisTestSystemResource::testClearRobotHealth_invalid,
                            &VelmarisTestSystemResource::testClearRobotHealth_error});
}

bool VelmarisTestSystemResource::testClearRobotHealth_invalid() {
    logger.info_out("%sTestCase_24.1", tab.c_str());
    const vexa::features::system_resource::BaseHealthInfo first = platform.getRobotHealth();
    // Starts at 1, so with no reported errors the id cleared is 2.
    int tmpid = 1;
    for (const vexa::features::system_resource::BaseError& error : first.baseError) {
        if (error.id > tmpid) {
            tmpid = error.id;
        }
    }
    // Clears an id above every reported one; for ids 3 and 7 it clears 8. The error list must then
    // compare equal to the first reading.
    platform.clearRobotHealth(tmpid + 1);
    const vexa::features::system_resource::BaseHealthInfo second = platform.getRobotHealth();
    if (!isEqualBaseHealthError(first, second)) {
        return failError(" clearRobotHealth fail");
    }
    return logPass();
}

bool VelmarisTestSystemResource::testClearRobotHealth_error() {
    logger.info_out("%sTestCase_24.2", tab.c_str());
    const vexa::features::system_resource::BaseHealthInfo health = platform.getRobotHealth();
    // A robot with no errors passes with an info line, because there is nothing to clear.
    if (health.baseError.empty()) {
        logger.info_out("%s%sAssertion error:%s", tab.c_str(), tab.c_str(),
                        " device health normal,has no Error info.");
        return logPass();
    }
    for (const vexa::features::system_resource::BaseError& error : health.baseError) {
        // Clears every reported id one by one; the check fails if any error is still reported
        // afterwards.
        platform.clearRobotHealth(error.id);
    }
    if (!platform.getRobotHealth().baseError.empty()) {
        return failError(" clearRobotHealth fail");
    }
    return logPass();
}

bool VelmarisTestSystemResource::testgetNetworkStatus() {
    logger.info_out("Testing getNetworkStatus()");
    logger.info_out("%sTestCase_25.1", tab.c_str());
    // Only that the call returns is checked; the status is not judged.
    platform.getNetworkStatus();
    return logPass();
}

bool VelmarisTestSystemResource::testconfigurateNetwork() {
    // Returns true whatever the two checks return; each check logs its own verdict.
    runChecks(this, {&VelmarisTestSystemResource::testconfigurateNetworkInvalidValue,
                     &VelmarisTestSystemResource::testconfigurateNetworkNormal});
    return true;
}

bool VelmarisTestSystemResource::testconfigurateNetworkInvalidValue() {
    logger.info_out("Testing getNetworkStatus()");
    logger.info_out("%sTestCase_26.1", tab.c_str());
    // An option key that is not used elsewhere. Both modes 0 and 1 are still expected to accept
    // the request, and either refusal fails the check.
    const std::map<std::string, std::string> options = {{"ssid-test", "just for test"}};
    const bool station =
        platform.configurateNetwork(vexa::features::system_resource::NetworkMode(0), options);
    const bool accessPoint =
        platform.configurateNetwork(vexa::features::system_resource::NetworkMode(1), options);
    if (!station || !accessPoint) {
        return failError(" configurateNetwork fail");
    }
    return logPass();
}

bool VelmarisTestSystemResource::configureAndRead_(
    int mode, const std::map<std::string, std::string>& options,
    vexa::features::system_resource::NetworkStatus& status) {
    // On a refusal `status` is left as it was and there is no pause.
    if (!platform.configurateNetwork(vexa::features::system_resource::NetworkMode(mode), options)) {
        return false;
    }
    std::this_thread::sleep_for(kSysresNetworkSettle);
    status = platform.getNetworkStatus();
    return true;
}

bool VelmarisTestSystemResource::testconfigurateNetworkNormal() {
    logger.info_out("Testing getNetworkStatus()");
    logger.info_out("%sTestCase_26.2", tab.c_str());
    const char* ssid = std::getenv(kSysresWifiSsidVariable);
    const char* password = std::getenv(kSysresWifiPasswordVariable);
    // An unset or empty name skips the check, and so does an unset password; an empty password is
    // still used.
    if (ssid == nullptr || *ssid == '\0' || password == nullptr) {
        logger.info_out("%s%sSkipped: %s and %s are not set", tab.c_str(), tab.c_str(),
                        kSysresWifiSsidVariable, kSysresWifiPasswordVariable);
        return true;
    }
    std::map<std::string, std::string> options;
    vexa::features::system_resource::NetworkStatus status;
    // Modes 2 and then 0 run with no options, and each must be accepted and leave an empty status.
    const bool offGood = configureAndRead_(2, options, status) && status.empty();
    const bool stationGood = configureAndRead_(0, options, status) && status.empty();
    options["ssid"] = ssid;
    options["password"] = password;
    options["channel"] = "auto";
    // Mode 1 runs with the name, password and channel. The status must then report the given SSID
    // and a MODE other than "STA". All results are combined into a single verdict.
    const bool accessPoint = configureAndRead_(1, options, status);
    if (!(accessPoint && status["SSID"] == ssid && status["MODE"] != "STA" && offGood &&
          stationGood)) {
        return failError(" configurateNetwork fail");
    }
    return logPass();
}
