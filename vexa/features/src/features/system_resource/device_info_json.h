// JSON form of the device identity. The keys are the robot's: "deviceID" ends in a capital ID,
// "modelId" and "manufacturerId" do not.
#pragma once

#include "features/system_resource/device_info.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::features::system_resource::DeviceInfo);

}  // namespace vexa::system::serialization::json
