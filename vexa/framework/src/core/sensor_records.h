// Plain records exchanged with the controller about sensor masks, charging control, IMU
// self-tests and shutdown scheduling. Public fields; the constructors set the wire defaults.
#pragma once

#include <cstdint>

#include "core/sensor_type.h"

namespace vexa::core {

// All fields are public and only the constructor sets them. Nothing here checks a value, so an id
// of -1 stays until a caller or a reader replaces it.
struct DisabledSensorMaskData {
    DisabledSensorMaskData() : id(-1), isAlways(false) {}

    std::int32_t id;
    bool isAlways;
};

// The same id and isAlways as DisabledSensorMaskData, with isEnabled added; all three members
// start false or -1.
struct SensorMaskCtrlData {
    SensorMaskCtrlData() : id(-1), isAlways(false), isEnabled(false) {}

    std::int32_t id;
    bool isAlways;
    bool isEnabled;
};

struct SensorBriefInfo {
    // Both enumerations start at -1: type through SensorTypeUnknown, and maskPermanencyType
    // through a cast, since its type names no -1. The JSON writer gives that value as "Unknown".
    SensorBriefInfo()
        : id(-1),
          type(SensorTypeUnknown),
          isEnabled(false),
          maskPermanencyType(static_cast<SensorMaskDataPermanencyType>(-1)) {}

    std::int32_t id;
    SensorType type;
    bool isEnabled;
    SensorMaskDataPermanencyType maskPermanencyType;
};

struct OstrivanShutdownParam {
    // Both intervals are unsigned 32-bit minute counts, so they cannot go negative. All three
    // members start at zero or false.
    OstrivanShutdownParam()
        : restartTimeIntervalMinute(0),
          shutdownTimeIntervalMinute(0),
          resetShutdownRestartTimeInterval(false) {}

    std::uint32_t restartTimeIntervalMinute;
    std::uint32_t shutdownTimeIntervalMinute;
    bool resetShutdownRestartTimeInterval;
};

struct SetChargeControl {
    // chargeControl is an unsigned word that nothing here interprets or checks.
    SetChargeControl() : chargeControl(0) {}

    std::uint32_t chargeControl;
};

struct GetChargeControlStatus {
    GetChargeControlStatus() : chargeControlStatus(0) {}

    std::uint32_t chargeControlStatus;
};

// Nine members, floats except the unsigned thresh and time_stamp; all start at zero.
struct ImuTreshTestData {
    ImuTreshTestData()
        : check_cov_roll(0),
          check_cov_pitch(0),
          check_cov_yaw(0),
          gyro_cov_roll(0),
          gyro_cov_pitch(0),
          gyro_cov_yaw(0),
          thresh(0),
          sum_yaw(0),
          time_stamp(0) {}

    float check_cov_roll;
    float check_cov_pitch;
    float check_cov_yaw;
    float gyro_cov_roll;
    float gyro_cov_pitch;
    float gyro_cov_yaw;
    std::uint32_t thresh;
    float sum_yaw;
    std::uint32_t time_stamp;
};

struct IMURawADCData {
    // Three signed axes each for acc, gyro and comp, plus an unsigned timestamp. Everything starts
    // at zero, and these records apply no scaling.
    IMURawADCData()
        : acc_x(0),
          acc_y(0),
          acc_z(0),
          gyro_x(0),
          gyro_y(0),
          gyro_z(0),
          comp_x(0),
          comp_y(0),
          comp_z(0),
          timestamp(0) {}

    std::int32_t acc_x;
    std::int32_t acc_y;
    std::int32_t acc_z;
    std::int32_t gyro_x;
    std::int32_t gyro_y;
    std::int32_t gyro_z;
    std::int32_t comp_x;
    std::int32_t comp_y;
    std::int32_t comp_z;
    std::uint32_t timestamp;
};

}  // namespace vexa::core
