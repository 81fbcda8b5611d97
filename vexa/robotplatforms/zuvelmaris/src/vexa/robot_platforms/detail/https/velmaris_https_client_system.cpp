// The REST operations on the robot's system resources: power, versions, device and IMU data,
// parameters, health, network, the configuration documents, bus messages, the mapping core's
// shutdown schedule and the corridor boundaries.
#include <json/value.h>

#include "core/sensor_records_json.h"
#include "features/system_resource/base_health_info_json.h"
#include "features/system_resource/device_info_json.h"
#include "features/system_resource/laser_scan_json.h"
#include "features/system_resource/network_status_json.h"
#include "features/system_resource/operation_audit_log_json.h"
#include "features/system_resource/power_status_json.h"
#include "features/system_resource/system_resource_codes_json.h"
#include "features/system_resource/velmaris_private_config_json.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client_request.h"
#include "vexa/robot_platforms/detail/objects/velmaris_tvq_version_info.h"
#include "vexa/robot_platforms/detail/velmaris_arguments.h"
#include "vexa/robot_platforms/objects/user_defined_object_json.h"

namespace vexa::robot_platforms::detail {

// Each read below is a GET with no body. Its result type comes from the completion, so changing a
// Completion's type changes how the reply is decoded.
void VelmarisHttpsClient::asyncGetBatteryPercentage(Completion<int> done) {
    asyncRequest("GET", "systemresource/batterypercentage", kNone, done);
}
void VelmarisHttpsClient::asyncGetBatteryIsCharging(Completion<bool> done) {
    asyncRequest("GET", "systemresource/charging", kNone, done);
}
void VelmarisHttpsClient::asyncGetDCIsConnected(Completion<bool> done) {
    asyncRequest("GET", "systemresource/dc", kNone, done);
}
void VelmarisHttpsClient::asyncGetPowerStatus(Completion<PowerStatus> done) {
    asyncRequest("GET", "systemresource/powerstatus", kNone, done);
}
// Wake-up and hibernate are POSTs without a body; their Void completions carry only the error
// code.
void VelmarisHttpsClient::asyncWakeUp(Completion<Void> done) {
    asyncRequest("POST", "systemresource/wakeup", kNone, done);
}
void VelmarisHttpsClient::asyncHibernate(Completion<Void> done) {
    asyncRequest("POST", "systemresource/hibernate", kNone, done);
}
void VelmarisHttpsClient::asyncGetBoardTemperature(Completion<int> done) {
    asyncRequest("GET", "systemresource/boardtemperature", kNone, done);
}
void VelmarisHttpsClient::asyncGetTVQVersion(Completion<VelmarisTvqVersionInfo> done) {
    asyncRequest("GET", "systemresource/tvqversion", kNone, done);
}
void VelmarisHttpsClient::asyncGetLaserScan(Completion<LaserScan> done) {
    asyncRequest("GET", "systemresource/laserscan", kNone, done);
}
void VelmarisHttpsClient::asyncGetDeviceInfo(Completion<DeviceInfo> done) {
    asyncRequest("GET", "systemresource/deviceinfo", kNone, done);
}
void VelmarisHttpsClient::asyncGetImuThreshData(Completion<ImuTreshTestData> done) {
    asyncRequest("GET", "systemresource/imuthreshtestdata", kNone, done);
}
void VelmarisHttpsClient::asyncGetImuRawADCData(Completion<IMURawADCData> done) {
    asyncRequest("GET", "systemresource/getimurawdata", kNone, done);
}
// arg() sends the mode's JSON form as the whole body, not wrapped in a member object.
void VelmarisHttpsClient::asyncRestartModule(RestartMode mode, Completion<bool> done) {
    asyncRequest("POST", "systemresource/restartmodule", arg(mode), done);
}
void VelmarisHttpsClient::asyncSetSystemParameter(const std::string& param,
                                                  const std::string& value, Completion<bool> done) {
    // Setting and reading a parameter share this resource: a POST carries "param" and "value", and
    // a GET carries only "param".
    asyncRequest("POST", "systemresource/systemparameter", members("param", param, "value", value),
                 done);
}
void VelmarisHttpsClient::asyncGetSystemParameterVal(const std::string& param,
                                                     Completion<std::string> done) {
    // The parameter name goes in the body of a GET; the value comes back as a string.
    asyncRequest("GET", "systemresource/systemparameter", members("param", param), done);
}
void VelmarisHttpsClient::asyncGetRobotHealth(Completion<BaseHealthInfo> done) {
    asyncRequest("GET", "systemresource/getrobothealth", kNone, done);
}
// The error id alone is the body, a bare JSON value.
void VelmarisHttpsClient::asyncClearRobotHealth(int errorId, Completion<Void> done) {
    asyncRequest("POST", "systemresource/clearrobothealth", arg(errorId), done);
}
void VelmarisHttpsClient::asyncConfigurateNetwork(NetworkMode mode,
                                                  const std::map<std::string, std::string>& options,
                                                  Completion<bool> done) {
    // The mode goes as its integer value under "networkmode", and the options map as a JSON object
    // of strings under "option".
    asyncRequest("POST", "systemresource/confignetwork",
                 members("networkmode", integer(mode), "option", string_map(options)), done);
}
void VelmarisHttpsClient::asyncGetNetworkStatus(Completion<NetworkStatus> done) {
    asyncRequest("GET", "systemresource/getnetworkstatus", kNone, done);
}
// Both configuration documents are read back as plain strings; any parsing is up to the caller.
void VelmarisHttpsClient::asyncGetBinaryConfig(Completion<std::string> done) {
    asyncRequest("GET", "systemresource/getbinaryconfig", kNone, done);
}
void VelmarisHttpsClient::asyncGetRobotConfig(Completion<std::string> done) {
    asyncRequest("GET", "systemresource/getrobotconfig", kNone, done);
}
void VelmarisHttpsClient::asyncUpdateBinaryConfig(const Json::Value& config,
                                                  Completion<bool> done) {
    // The binary config is wrapped under "config_to_update", while the robot config below goes
    // under "custom_config"; the two updates do not share a member name.
    asyncRequest("POST", "systemresource/updatebinaryconfig", members("config_to_update", config),
                 done);
}
void VelmarisHttpsClient::asyncUpdateRobotConfig(const Json::Value& config, Completion<bool> done) {
    asyncRequest("POST", "systemresource/updaterobotconfig", members("custom_config", config),
                 done);
}
void VelmarisHttpsClient::asyncSetPrivateConfig(const VelmarisPrivateConfig& config,
                                                Completion<bool> done) {
    // The private config is written with PUT and read with GET on the same resource; the write
    // sends the whole record.
    asyncRequest("PUT", "systemresource/privateconfig", arg(config), done);
}
void VelmarisHttpsClient::asyncGetPrivateConfig(PrivateConfigType type,
                                                Completion<VelmarisPrivateConfig> done) {
    // The type's integer is the entire body, not a member object. Because only null or an empty
    // array or object sends no bytes, type 0 still sends "0" and a line feed.
    asyncRequest("GET", "systemresource/privateconfig", integer(type), done);
}
void VelmarisHttpsClient::asyncGetRobotFeaturesInfo(Completion<std::string> done) {
    asyncRequest("GET", "info/getrobotfeaturesinfo", kNone, done);
}
void VelmarisHttpsClient::asyncGetOperationAuditLogs(
    Completion<std::vector<OperationAuditLog>> done) {
    // This path lies outside the systemresource family and is versioned.
    asyncRequest("GET", "system/v1/auditlogs", kNone, done);
}
void VelmarisHttpsClient::asyncSendAndRecvUserDefinedCBUSMessage(
    const RequestUserDefinedObject& message, Completion<ResponseUserDefinedObject> done) {
    // A GET whose body is the message's JSON form; the controller's answer is decoded as a
    // ResponseUserDefinedObject.
    asyncRequest("GET", "systemresource/sendandrecvuserdefinedcbusmessage", arg(message), done);
}

void VelmarisHttpsClient::asyncVoiceRespond(Completion<Void> done) {
    asyncRequest("GET", "systemresource/voicerespond", kNone, done);
}
void VelmarisHttpsClient::asyncShutdownOstrivan(const OstrivanShutdownParam& param,
                                                Completion<bool> done) {
    // The path lies under "ostrivan/", and the parameter record is nested under
    // "ostrivan_shutdown_param".
    asyncRequest("POST", "ostrivan/shutdownostrivan", members("ostrivan_shutdown_param", param),
                 done);
}
// The distance is decoded as a float.
void VelmarisHttpsClient::asyncGetDynamicObstacleDistance(Completion<float> done) {
    asyncRequest("GET", "systemresource/dynamicobstacledistance", kNone, done);
}
void VelmarisHttpsClient::asyncGetCorridorBoundaries(float minLength, float maxDistance,
                                                     Completion<std::vector<Line>> done) {
    // The search is a colon verb on the resource, and both limits go in the body as floats; the
    // reply is a vector of Line.
    asyncRequest("POST", "systemresource/:search_boundaries",
                 members("min_length", minLength, "max_distance", maxDistance), done);
}

}  // namespace vexa::robot_platforms::detail
