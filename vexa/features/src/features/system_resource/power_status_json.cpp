#include "features/system_resource/power_status_json.h"

#include "system/serialization/json_enum_names.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

using namespace vexa::features::system_resource;

namespace {

const char* const kUnknownName = "unknown";

const JsonEnumName<DockingStatus> kDockingStatusNames[] = {
    {DockingStatusUnknown, "unknown"},
    {DockingStatusOnDock, "on_dock"},
    {DockingStatusNotOnDock, "not_on_dock"},
};

const JsonEnumName<SleepMode> kSleepModeNames[] = {
    {SleepModeUnknown, "unknown"},
    {SleepModeAwake, "awake"},
    {SleepModeWakingUp, "waking_up"},
    {SleepModeAsleep, "asleep"},
};

const JsonEnumName<PowerStage> kPowerStageNames[] = {
    {PowerStageUnknown, "unknown"},          {PowerStageStarting, "starting"},
    {PowerStageRunning, "running"},          {PowerStageRestarting, "restarting"},
    {PowerStageShuttingDown, "shutingdown"}, {PowerStageError, "error"},
};

}  // namespace

Json::Value Serializer<DockingStatus>::serialize(const DockingStatus& value) {
    return write_lenient_name(kDockingStatusNames, value, kUnknownName);
}

DockingStatus Serializer<DockingStatus>::deserialize(const Json::Value& value) {
    return read_lenient_name(kDockingStatusNames, value, DockingStatusUnknown);
}

Json::Value Serializer<SleepMode>::serialize(const SleepMode& value) {
    return write_lenient_name(kSleepModeNames, value, kUnknownName);
}

SleepMode Serializer<SleepMode>::deserialize(const Json::Value& value) {
    return read_lenient_name(kSleepModeNames, value, SleepModeUnknown);
}

Json::Value Serializer<PowerStage>::serialize(const PowerStage& value) {
    return write_lenient_name(kPowerStageNames, value, kUnknownName);
}

PowerStage Serializer<PowerStage>::deserialize(const Json::Value& value) {
    return read_lenient_name(kPowerStageNames, value, PowerStageUnknown);
}

VEXA_JSON_RECORD(PowerStatus, status) {
    field("isDCConnected", status.isDCConnected);
    field("dockingStatus", status.dockingStatus, JsonSerializerForm<DockingStatus>());
    field("isCharging", status.isCharging);
    field("batteryPercentage", status.batteryPercentage);
    field("sleepMode", status.sleepMode, JsonSerializerForm<SleepMode>());
    field("powerStage", status.powerStage, JsonSerializerForm<PowerStage>());
}

}  // namespace vexa::system::serialization::json
