// The REST operations on the robot device's services rather than its navigation: the firmware
// update, diagnosis and customer-log requests, and the scheduled tasks that only this transport
// offers. The device paths lie below "/api/core/" like every other.
#include <json/value.h>

#include "system/util/string_utils.h"
#include "vexa/robot_platforms/detail/https/velmaris_httpbody_serialization.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client_request.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_path.h"
#include "vexa/robot_platforms/detail/objects/scheduled_task.h"
#include "vexa/robot_platforms/detail/objects/update_info_json.h"
#include "vexa/robot_platforms/detail/objects/update_progress_json.h"
#include "vexa/robot_platforms/detail/velmaris_arguments.h"

namespace vexa::robot_platforms::detail {
namespace {

const std::string kScheduledTasks = "api/device/0000/scheduled-tasks";

std::string scheduled_task_path(int id) {
    return kScheduledTasks + "/" + system::util::to_string(id);
}

}  // namespace

void VelmarisHttpsClient::asyncGetUpdateInfo(Completion<UpdateInfo> done) {
    asyncRequest("GET", "api/device/0000/firmware/info", kNone, done);
}
void VelmarisHttpsClient::asyncStartFirmwareUpdate(Completion<bool> done) {
    asyncRequest("PUT", "api/device/0000/firmware/start-update", kNone, done);
}
void VelmarisHttpsClient::asyncGetFirmwareUpdateProgress(Completion<UpdateProgress> done) {
    asyncRequest("GET", "api/device/0000/firmware/progress", kNone, done);
}
// The command names the resource; the arguments are the whole body, whatever their type.
void VelmarisHttpsClient::asyncDiagnosisRequest(const std::string& command, const Json::Value& args,
                                                Completion<Json::Value> done) {
    asyncRequest("POST", "api/device/0000/diagnosis/" + encoded_path_segments(command), args, done);
}
void VelmarisHttpsClient::asyncCustomerLogRequest(const std::string& command,
                                                  const Json::Value& args,
                                                  Completion<Json::Value> done) {
    // A GET with a body: the customer-log service reads its command from the body.
    asyncRequest("GET", "logs/customer_log", members("command", command, "args", args), done);
}

void VelmarisHttpsClient::asyncGetScheduledTasks(Completion<std::vector<ScheduledTask>> done) {
    asyncRequest("GET", kScheduledTasks, kNone, done);
}
void VelmarisHttpsClient::asyncAddScheduledTask(const ScheduledTask& task, Completion<bool> done) {
    asyncRequest("POST", kScheduledTasks, Serializer<ScheduledTask>::serialize(task), done);
}
void VelmarisHttpsClient::asyncGetScheduledTask(int id, Completion<ScheduledTask> done) {
    asyncRequest("GET", scheduled_task_path(id), kNone, done);
}
void VelmarisHttpsClient::asyncUpdateScheduledTask(const ScheduledTask& task,
                                                   Completion<ScheduledTask> done) {
    asyncRequest("PUT", scheduled_task_path(task.id), Serializer<ScheduledTask>::serialize(task),
                 done);
}
void VelmarisHttpsClient::asyncDeleteScheduledTask(int id, Completion<bool> done) {
    asyncRequest("DELETE", scheduled_task_path(id), kNone, done);
}

}  // namespace vexa::robot_platforms::detail
