/*
 * Checks the JSON forms of the sensor-mask, sensor-info, shutdown-schedule, charge-control and IMU
 * test records, plus the permanency enum. Writes go through expectJsonForm for a full round trip.
 * read parses text directly, to show what the readers give for absent, null or unexpected members.
 */
#include <string>

#include <gtest/gtest.h>
#include <json/value.h>

#include "core/sensor_records_json.h"
#include "support/json_form.h"
#include "support/json_values.h"

namespace vexa::system::serialization::json {
namespace {

using namespace vexa::core;
using vexa::test::expectJsonForm;
using vexa::test::parse_json;

// Parses text and deserializes it as T, without the write-back that expectJsonForm adds.
template <typename T>
T read(const std::string& text) {
    return Serializer<T>::deserialize(parse_json(text));
}

TEST(SensorRecordsJsonTest, PermanencyTravelsAsABareName) {
    const struct {
        int value;
        const char* name;
        int readBack;
    } cases[] = {{0, "Once", 0}, {1, "Always", 1}, {-1, "Unknown", -1}, {7, "Unknown", -1}};
    for (const auto& c : cases) {
        const auto value = static_cast<SensorMaskDataPermanencyType>(c.value);
        const Json::Value json = Serializer<SensorMaskDataPermanencyType>::serialize(value);
        EXPECT_EQ(json, Json::Value(c.name)) << c.value;
        EXPECT_EQ(Serializer<SensorMaskDataPermanencyType>::deserialize(json), c.readBack)
            << c.name;
    }
    // Only the exact names read back. A number, null, a lowercase name or an object all give -1.
    for (const char* text : {"1", "null", R"("once")", R"({"a":1})"}) {
        EXPECT_EQ(read<SensorMaskDataPermanencyType>(text), -1) << text;
    }
}

TEST(SensorRecordsJsonTest, RecordsTravelUnderTheControllersKeys) {
    DisabledSensorMaskData disabled;
    disabled.id = 4;
    disabled.isAlways = true;
    expectJsonForm(disabled, R"({"id":4,"isAlways":true})");

    SensorMaskCtrlData control;
    control.id = 2;
    control.isEnabled = true;
    // The control record also writes isAlways, left here at false.
    expectJsonForm(control, R"({"id":2,"isAlways":false,"isEnabled":true})");

    SensorBriefInfo brief;
    brief.id = 3;
    brief.type = SensorTypeCliff;
    brief.isEnabled = true;
    brief.maskPermanencyType = SensorMaskDataPermanencyAlways;
    expectJsonForm(brief,
                   R"({"id":3,"type":"cliff","isEnabled":true,"maskPermanencyType":"Always"})");
    // A default record writes id -1 with unknown type and permanency, the constructor defaults
    // checked in sensor_type_test.
    expectJsonForm(
        SensorBriefInfo(),
        R"({"id":-1,"type":"unknown","isEnabled":false,"maskPermanencyType":"Unknown"})");

    OstrivanShutdownParam schedule;
    schedule.restartTimeIntervalMinute = 30;
    // 4000000000 is above the int32 range but is still written as a plain number, not as text.
    schedule.shutdownTimeIntervalMinute = 4000000000u;
    schedule.resetShutdownRestartTimeInterval = true;
    expectJsonForm(schedule, R"({"restartTimeIntervalMinute":30,
                                "shutdownTimeIntervalMinute":4000000000,
                                "resetShutdownRestartTimeInterval":true})");

    SetChargeControl charge;
    charge.chargeControl = 2;
    expectJsonForm(charge, R"({"chargeControl":2})");
    GetChargeControlStatus chargeStatus;
    chargeStatus.chargeControlStatus = 1;
    expectJsonForm(chargeStatus, R"({"chargeControlStatus":1})");

    ImuTreshTestData imuTest;
    imuTest.check_cov_roll = 0.5f;
    imuTest.gyro_cov_yaw = -0.25f;
    imuTest.thresh = 9;
    imuTest.sum_yaw = 1.5f;
    imuTest.time_stamp = 77;
    expectJsonForm(imuTest, R"({"check_cov_roll":0.5,"check_cov_pitch":0.0,"check_cov_yaw":0.0,
                               "gyro_cov_roll":0.0,"gyro_cov_pitch":0.0,"gyro_cov_yaw":-0.25,
                               "thresh":9,"sum_yaw":1.5,"time_stamp":77})");

    IMURawADCData raw;
    raw.acc_x = -1;
    raw.gyro_y = 2;
    raw.comp_z = 3;
    raw.timestamp = 4;
    expectJsonForm(raw, R"({"acc_x":-1,"acc_y":0,"acc_z":0,"gyro_x":0,"gyro_y":2,"gyro_z":0,
                           "comp_x":0,"comp_y":0,"comp_z":3,"timestamp":4})");
}

TEST(SensorRecordsJsonTest, MissingMembersReadAsZeroNotAsConstructorDefaults) {
    // The reader leaves id at 0 when it is absent, not at the constructor default of -1.
    EXPECT_EQ(read<DisabledSensorMaskData>(R"({"isAlways":true})").id, 0);
    EXPECT_EQ(read<SensorMaskCtrlData>("{}").id, 0);

    const SensorBriefInfo brief = read<SensorBriefInfo>("{}");
    EXPECT_EQ(brief.id, 0);
    EXPECT_EQ(brief.type, SensorTypeUnknown);
    EXPECT_FALSE(brief.isEnabled);
    // A missing permanency reads as -1, the same value unknown names give.
    EXPECT_EQ(brief.maskPermanencyType, -1);

    const OstrivanShutdownParam schedule =
        read<OstrivanShutdownParam>(R"({"restartTimeIntervalMinute":30,
                                        "shutdownTimeIntervalMinute":null})");
    EXPECT_EQ(schedule.restartTimeIntervalMinute, 30u);
    // A null member reads as 0, just as an absent one does.
    EXPECT_EQ(schedule.shutdownTimeIntervalMinute, 0u);
    EXPECT_FALSE(schedule.resetShutdownRestartTimeInterval);
}

}  // namespace
}  // namespace vexa::system::serialization::json
