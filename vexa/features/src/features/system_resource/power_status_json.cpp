/*
 * Gives the three power enumerations name tables and registers each with a lenient fallback to its
 * unknown value. It then maps PowerStatus by field, the enumerations going through those named
 * serializers.
 */
#include "features/system_resource/power_status_json.h"

#include "system/serialization/json_enum_names.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

using namespace vexa::features::system_resource;

namespace {

// Each enumerator appears once; one added to the enum without a row here is written "unknown".
constexpr JsonEnumName<DockingStatus> kDockingStatusNames[] = {
    {DockingStatusUnknown, "unknown"},
    {DockingStatusOnDock, "on_dock"},
    {DockingStatusNotOnDock, "not_on_dock"},
};

constexpr JsonEnumName<SleepMode> kSleepModeNames[] = {
    {SleepModeUnknown, "unknown"},
    {SleepModeAwake, "awake"},
    {SleepModeWakingUp, "waking_up"},
    {SleepModeAsleep, "asleep"},
};

constexpr JsonEnumName<PowerStage> kPowerStageNames[] = {
    {PowerStageUnknown, "unknown"},          {PowerStageStarting, "starting"},
    {PowerStageRunning, "running"},          {PowerStageRestarting, "restarting"},
    {PowerStageShuttingDown, "shutingdown"}, {PowerStageError, "error"},
};

}  // namespace

VEXA_JSON_ENUM_NAMES(DockingStatus, kDockingStatusNames,
                     JsonLenientNames(DockingStatusUnknown, "unknown"));
VEXA_JSON_ENUM_NAMES(SleepMode, kSleepModeNames, JsonLenientNames(SleepModeUnknown, "unknown"));
VEXA_JSON_ENUM_NAMES(PowerStage, kPowerStageNames, JsonLenientNames(PowerStageUnknown, "unknown"));

VEXA_JSON_RECORD(PowerStatus, status) {
    field("isDCConnected", status.isDCConnected);
    field("dockingStatus", status.dockingStatus);
    field("isCharging", status.isCharging);
    // A plain number, not range-checked here.
    field("batteryPercentage", status.batteryPercentage);
    field("sleepMode", status.sleepMode);
    field("powerStage", status.powerStage);
}

}  // namespace vexa::system::serialization::json
