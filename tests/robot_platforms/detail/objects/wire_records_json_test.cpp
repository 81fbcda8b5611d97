/*
 * Checks the JSON forms of several wire records through the shared expectJsonForm,
 * expectJsonReadsAs and expectJsonRejected helpers. The tests cover the member names each record
 * writes and the 32-bit limit on MoveActionInfo and VelmarisTvqVersionInfo timestamps. They also
 * cover how missing members and wrongly typed values are read, and the tenths in which
 * SystemResourceInfo carries its board temperature.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "support/json_form.h"

#include "vexa/robot_platforms/detail/objects/move_action_info_json.h"
#include "vexa/robot_platforms/detail/objects/system_resource_info_json.h"
#include "vexa/robot_platforms/detail/objects/update_info_json.h"
#include "vexa/robot_platforms/detail/objects/update_progress_json.h"
#include "vexa/robot_platforms/detail/objects/velmaris_tvq_version_info_json.h"

namespace vexa::robot_platforms::detail::objects {
namespace {

using vexa::test::expectJsonForm;
using vexa::test::expectJsonReadsAs;
using vexa::test::expectJsonRejected;

// Fills a MoveActionInfo field by field for the rows below.
MoveActionInfo move_action_info(std::uint64_t timestamp, std::uint32_t id, const std::string& name,
                                std::int32_t type) {
    MoveActionInfo info;
    info.timestamp = timestamp;
    info.id = id;
    info.actionName = name;
    info.actionType = type;
    return info;
}

// The rows cover ordinary values; the largest 32-bit timestamp and id together with an empty name
// and a negative type; and a default-constructed record, whose members are all zero or empty.
TEST(MoveActionInfoJsonTest, FormRows) {
    const struct {
        MoveActionInfo value;
        const char* json;
    } rows[] = {
        {move_action_info(5, 7, "MoveAction", 1),
         R"({"timestamp": 5, "id": 7, "action_name": "MoveAction", "action_type": 1})"},
        {move_action_info(4294967295u, 4294967295u, "", -1),
         R"({"timestamp": 4294967295, "id": 4294967295, "action_name": "", "action_type": -1})"},
        {MoveActionInfo(), R"({"timestamp": 0, "id": 0, "action_name": "", "action_type": 0})"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.json);
        expectJsonForm(row.value, row.json);
    }
}

// 0x100000005 is 2^32 + 5, so the writer keeps only 5, while the reader below refuses 4294967296
// rather than wrapping it.
TEST(MoveActionInfoJsonTest, TimestampTravelsAsItsLow32Bits) {
    const Json::Value json = system::serialization::json::Serializer<MoveActionInfo>::serialize(
        move_action_info(0x100000005ull, 1, "MoveAction", 1));
    EXPECT_EQ(json["timestamp"].asUInt64(), 5u);
}

TEST(MoveActionInfoJsonTest, ReaderTakesMissingKeysAsZeroAndRefusesWrongValues) {
    expectJsonReadsAs<MoveActionInfo>(
        "{}", R"({"timestamp": 0, "id": 0, "action_name": "", "action_type": 0})");
    // Missing members read as zero and an empty name. A number outside the 32-bit range, a string
    // or an array where a number belongs, or a document that is not an object is refused.
    for (const char* bad : {R"({"timestamp": 4294967296})", R"({"timestamp": -1})",
                            R"({"id": "seven"})", R"({"action_type": [1]})", "[1]", "5"}) {
        SCOPED_TRACE(bad);
        expectJsonRejected<MoveActionInfo>(bad);
    }
}

TEST(VelmarisTvqVersionInfoJsonTest, FormRowsAndTimestampRange) {
    VelmarisTvqVersionInfo info;
    info.timestamp = 1700000000;
    info.tvqVersion = "4.2.1";
    expectJsonForm(info, R"({"timestamp": 1700000000, "tvq_version": "4.2.1"})");
    // The version timestamp has the same 32-bit limit: 4294967296 is refused.
    expectJsonRejected<VelmarisTvqVersionInfo>(R"({"timestamp": 4294967296})");
}

TEST(SystemResourceInfoJsonTest, BoardTemperatureTravelsInTenths) {
    SystemResourceInfo info;
    info.batteryPercentage = 87;
    // 23 degrees go out as 230 under "board_temperature10".
    info.boardTemperature = 23;
    info.isCharging = true;
    info.dcInConnected = false;
    info.onDock = true;
    expectJsonForm(info, R"({"battery_percentage": 87, "board_temperature10": 230,
                             "is_charging": true, "dcin_connected": false, "on_dock": true})");

    // Reading keeps whole degrees: 239 and 235 tenths both become 23 and write back as 230, while
    // -15 becomes -1 and writes back as -10, so the remainder is dropped toward zero. A missing
    // member reads as 0.
    const struct {
        const char* json;
        int tenths;
    } readings[] = {{R"({"board_temperature10": 239})", 230},
                    {R"({"board_temperature10": 235})", 230},
                    {R"({"board_temperature10": -15})", -10},
                    {R"({})", 0}};
    for (const auto& reading : readings) {
        SCOPED_TRACE(reading.json);
        // The expected form has every other member at its default, zero or false.
        expectJsonReadsAs<SystemResourceInfo>(
            reading.json,
            R"({"battery_percentage": 0, "board_temperature10": )" +
                std::to_string(reading.tenths) +
                R"(, "is_charging": false, "dcin_connected": false, "on_dock": false})");
    }
}

TEST(FirmwareUpdateJsonTest, FormRows) {
    UpdateInfo info;
    // UpdateInfo's four strings travel unchanged under their snake_case names.
    info.currentVersion = "1.0";
    info.newVersion = "1.1";
    info.newVersionReleaseDate = "2024-05-01";
    info.newVersionChangeLog = "fixes";
    expectJsonForm(info, R"({"current_version": "1.0", "new_version": "1.1",
                             "new_version_release_date": "2024-05-01",
                             "new_version_change_log": "fixes"})");

    UpdateProgress progress;
    progress.currentStep = 2;
    progress.totalSteps = 5;
    progress.currentStepName = "flashing";
    progress.currentStepProgress = 40;
    progress.status = -3;
    progress.errorCode = 17;
    expectJsonForm(progress, R"({"current_step": 2, "total_steps": 5,
                                 "current_step_name": "flashing", "current_step_progress": 40,
                                 "status": -3, "error_code": 17})");
    // A status may be negative, as the -3 above shows, but a negative total_steps is refused.
    expectJsonRejected<UpdateProgress>(R"({"total_steps": -1})");
}

}  // namespace
}  // namespace vexa::robot_platforms::detail::objects
