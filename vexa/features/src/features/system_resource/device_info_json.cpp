/*
 * Maps each DeviceInfo field to its robot key through the non-const accessors, which return
 * references, so the one field list serves both writing and reading.
 */
#include "features/system_resource/device_info_json.h"

#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::features::system_resource::DeviceInfo, info) {
    field("deviceID", info.deviceID());
    field("modelId", info.modelID());
    field("modelName", info.modelName());
    field("manufacturerId", info.manufacturerID());
    field("manufacturerName", info.manufacturerName());
    field("hardwareVersion", info.hardwareVersion());
    field("softwareVersion", info.softwareVersion());
}

}  // namespace vexa::system::serialization::json
