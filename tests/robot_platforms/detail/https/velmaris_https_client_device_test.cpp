// The REST client's device service operations against the simulated controller over loopback
// HTTPS: the request of every operation, the scheduled tasks kept and read back, and diagnosis
// commands as paths of encoded segments.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "support/robot_platforms/async_client_records.h"
#include "support/robot_platforms/https_request_shapes.h"
#include "support/robot_platforms/https_sim_client.h"
#include "vexa/robot_platforms/detail/objects/scheduled_task.h"

namespace vexa::robot_platforms::test {
namespace {

using detail::objects::ScheduledTask;
using system::util::Callback;
// Client names the REST client type that every row lambda takes by reference, so each row starts
// exactly one asynchronous operation on the client that the fixture hands to
// expect_request_shapes.
typedef detail::VelmarisHttpsClient Client;

class HttpsDeviceServicesTest : public HttpsSimTest {};

// Only the id and the year vary between callers. The other fields are fixed so the expected body
// and the field-by-field read-back can be written out literally. With id 7 and year 2024, the
// start fields fold into "2024-03-07T09:05:00Z".
ScheduledTask device_task(int id, int year) {
    ScheduledTask task = ScheduledTask();
    task.id = id;
    task.startYear = year;
    task.startMonth = 3;
    task.startDay = 7;
    task.startHour = 9;
    task.startMinute = 5;
    task.maxWorkMinute = 90;
    task.enabled = true;
    task.repeat = 2;
    task.task = "sweep hall";
    return task;
}

// Each row gives a label, a lambda that starts the operation, the HTTP method, the full target and
// the expected body. An empty expected body marks a request that carries no body.
TEST_F(HttpsDeviceServicesTest, EveryOperationSendsItsRequest) {
    Json::Value args;
    args["topic"] = "odom";
    const ScheduledTask task = device_task(7, 2024);
    // The keys are in alphabetical order and the body ends in a newline, as every JSON body in
    // these rows does. The five start fields appear only as one UTC timestamp with zero seconds,
    // never as separate keys.
    const std::string taskBody =
        "{\"enabled\":true,\"id\":7,\"maxWorkMinute\":90,\"repeat\":2,"
        "\"startDate\":\"2024-03-07T09:05:00Z\",\"task\":\"sweep hall\"}\n";

    // The update row takes its path id, 7, from the task it sends rather than from a separate
    // argument. The delete row shows a negative id such as -3 reaching the path unchanged.
    expect_request_shapes(
        rest_, *client_,
        {
            {"GetUpdateInfo", [](Client& c, const Completed& d) { c.asyncGetUpdateInfo(d); }, "GET",
             "/api/core/api/device/0000/firmware/info", ""},
            {"StartFirmwareUpdate",
             [](Client& c, const Completed& d) { c.asyncStartFirmwareUpdate(d); }, "PUT",
             "/api/core/api/device/0000/firmware/start-update", ""},
            {"GetFirmwareUpdateProgress",
             [](Client& c, const Completed& d) { c.asyncGetFirmwareUpdateProgress(d); }, "GET",
             "/api/core/api/device/0000/firmware/progress", ""},
            {"DiagnosisRequest",
             [&](Client& c, const Completed& d) { c.asyncDiagnosisRequest("subscribe", args, d); },
             "POST", "/api/core/api/device/0000/diagnosis/subscribe", "{\"topic\":\"odom\"}\n"},
            {"DiagnosisRequest with a bare number",
             [](Client& c, const Completed& d) {
                 // A bare number becomes the whole body, "5\n", without being wrapped in an
                 // object.
                 c.asyncDiagnosisRequest("read", Json::Value(5), d);
             },
             "POST", "/api/core/api/device/0000/diagnosis/read", "5\n"},
            {"DiagnosisRequest with an empty object and a command of segments",
             [](Client& c, const Completed& d) {
                 // An empty object yields no body at all, unlike the null args of the customer log
                 // row. The command is split at its slash into two segments, and each segment is
                 // percent-encoded: the blank becomes %20 and the question mark becomes %3F, so it
                 // cannot open a query string.
                 c.asyncDiagnosisRequest("topic/list all?", Json::Value(Json::objectValue), d);
             },
             "POST", "/api/core/api/device/0000/diagnosis/topic/list%20all%3F", ""},
            {"CustomerLogRequest with null arguments",
             [](Client& c, const Completed& d) {
                 // Unlike diagnosis, the command does not go into the path. It goes with GET to a
                 // fixed resource, and the command and its args (here null) travel in the body.
                 c.asyncCustomerLogRequest("log_data/status", Json::Value(), d);
             },
             "GET", "/api/core/logs/customer_log",
             "{\"args\":null,\"command\":\"log_data/status\"}\n"},
            {"AddScheduledTask",
             [&](Client& c, const Completed& d) { c.asyncAddScheduledTask(task, d); }, "POST",
             "/api/core/api/device/0000/scheduled-tasks", taskBody},
            {"GetScheduledTasks",
             [](Client& c, const Completed& d) { c.asyncGetScheduledTasks(d); }, "GET",
             "/api/core/api/device/0000/scheduled-tasks", ""},
            {"GetScheduledTask",
             [](Client& c, const Completed& d) { c.asyncGetScheduledTask(42, d); }, "GET",
             "/api/core/api/device/0000/scheduled-tasks/42", ""},
            {"UpdateScheduledTask",
             [&](Client& c, const Completed& d) { c.asyncUpdateScheduledTask(task, d); }, "PUT",
             "/api/core/api/device/0000/scheduled-tasks/7", taskBody},
            {"DeleteScheduledTask",
             [](Client& c, const Completed& d) { c.asyncDeleteScheduledTask(-3, d); }, "DELETE",
             "/api/core/api/device/0000/scheduled-tasks/-3", ""},
        });
}

// What is added is listed and read back field for field; an early year keeps four digits.
TEST_F(HttpsDeviceServicesTest, ScheduledTasksAreKeptAndReadBack) {
    // Year 987 is below 1000, so the start date must be padded to "0987". Without the padding,
    // both the body check and the read-back of startYear 987 would fail.
    const ScheduledTask early = device_task(3, 987);
    // Success here is an empty code together with a true value.
    const auto added =
        call<bool>([&](Callback<bool>::type done) { client_->asyncAddScheduledTask(early, done); });
    EXPECT_FALSE(added.code);
    EXPECT_TRUE(added.value);
    // This checks the request the client sent, not the reply, so it isolates the client's
    // formatting of the year.
    EXPECT_NE(lastRequest().body.find("\"startDate\":\"0987-03-07T09:05:00Z\""), std::string::npos);

    // Reading id 3 back shows the padded date parsed back into year 987 and month, day, hour and
    // minute 3, 7, 9 and 5.
    const auto read = call<ScheduledTask>(
        [&](Callback<ScheduledTask>::type done) { client_->asyncGetScheduledTask(3, done); });
    EXPECT_FALSE(read.code);
    EXPECT_EQ(read.value.id, 3);
    EXPECT_EQ(read.value.startYear, 987);
    EXPECT_EQ(read.value.startMonth, 3);
    EXPECT_EQ(read.value.startDay, 7);
    EXPECT_EQ(read.value.startHour, 9);
    EXPECT_EQ(read.value.startMinute, 5);
    EXPECT_EQ(read.value.maxWorkMinute, 90);
    EXPECT_TRUE(read.value.enabled);
    EXPECT_EQ(read.value.repeat, 2);
    EXPECT_EQ(read.value.task, "sweep hall");

    // The copy keeps id 3, so the update addresses the stored task and only its text changes.
    ScheduledTask changed = early;
    changed.task = "mop";
    const auto updated = call<ScheduledTask>([&](Callback<ScheduledTask>::type done) {
        client_->asyncUpdateScheduledTask(changed, done);
    });
    EXPECT_FALSE(updated.code);
    EXPECT_EQ(updated.value.task, "mop");

    // A single listed task whose text is "mop" shows that the update replaced the stored task
    // rather than adding a second one with the same id.
    const auto listed =
        call<std::vector<ScheduledTask>>([&](Callback<std::vector<ScheduledTask>>::type done) {
            client_->asyncGetScheduledTasks(done);
        });
    EXPECT_FALSE(listed.code);
    ASSERT_EQ(listed.value.size(), 1u);
    EXPECT_EQ(listed.value[0].task, "mop");

    const auto deleted =
        call<bool>([&](Callback<bool>::type done) { client_->asyncDeleteScheduledTask(3, done); });
    EXPECT_TRUE(deleted.value);
    // Deleting an id that is already gone is not an error: the code stays empty and the value is
    // false. This tells a missing task apart from a failed request.
    const auto again =
        call<bool>([&](Callback<bool>::type done) { client_->asyncDeleteScheduledTask(3, done); });
    EXPECT_FALSE(again.code);
    EXPECT_FALSE(again.value);
}

// A command of segments reaches the controller's resource a level deeper, not as one segment
// holding "%2F"; the simulated controller echoes the command it was addressed with.
TEST_F(HttpsDeviceServicesTest, ACommandOfSegmentsReachesTheDeeperResource) {
    const auto answered = call<Json::Value>([&](Callback<Json::Value>::type done) {
        client_->asyncDiagnosisRequest("subscription/unsubscribe", Json::Value(4), done);
    });
    EXPECT_FALSE(answered.code) << answered.code.message();
    // The slash stays unencoded here, so the target has two segments rather than one segment
    // holding "%2F".
    EXPECT_EQ(lastRequest().target, "/api/core/api/device/0000/diagnosis/subscription/unsubscribe");
    // The echoed command and args show the controller resolved the deeper resource and received
    // the number 4 as the body.
    EXPECT_EQ(answered.value["command"], "subscription/unsubscribe");
    EXPECT_EQ(answered.value["args"], 4);
}

// Each segment of a command must be one: "", "." and ".." cannot be, whether they are the whole
// command or stand between its slashes, so they are refused before anything is sent.
TEST_F(HttpsDeviceServicesTest, CommandsThatCannotBeASegmentAreRefusedBeforeSending) {
    std::vector<HttpsRefusal> refusals;
    // The cases are an empty command, "." and ".." alone, a leading slash, a trailing slash, an
    // empty segment between two slashes, and dot segments in the middle or at the start. Each one
    // would produce a segment that is empty, "." or "..".
    for (const std::string command : {"", ".", "..", "/subscription", "subscription/",
                                      "subscription//list", "subscription/./list", "../list"}) {
        refusals.push_back({"DiagnosisRequest \"" + command + "\"",
                            [command](Client& c, const Completed& d) {
                                c.asyncDiagnosisRequest(command, Json::Value(), d);
                            },
                            ""});
    }
    expect_refused_before_sending(rest_, *client_, refusals);
}

}  // namespace
}  // namespace vexa::robot_platforms::test
