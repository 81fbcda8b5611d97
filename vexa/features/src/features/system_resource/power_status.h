// The robot's power state: external power, docking, charging, battery level, sleep mode and the
// stage of the power cycle the controller is in.
#pragma once

#include <cstdint>

namespace vexa::features::system_resource {

enum DockingStatus : std::int32_t {
    DockingStatusUnknown = 0,
    DockingStatusOnDock = 1,
    DockingStatusNotOnDock = 2,
};

enum SleepMode : std::int32_t {
    SleepModeUnknown = 0,
    SleepModeAwake = 1,
    SleepModeWakingUp = 2,
    SleepModeAsleep = 3,
};

enum PowerStage : std::int32_t {
    PowerStageUnknown = 0,
    PowerStageStarting = 1,
    PowerStageRunning = 2,
    PowerStageRestarting = 3,
    PowerStageShuttingDown = 4,
    PowerStageError = 5,
};

struct PowerStatus {
    bool isDCConnected = false;
    DockingStatus dockingStatus = DockingStatusUnknown;
    bool isCharging = false;
    std::int32_t batteryPercentage = 0;
    SleepMode sleepMode = SleepModeUnknown;
    PowerStage powerStage = PowerStageUnknown;
};

}  // namespace vexa::features::system_resource
