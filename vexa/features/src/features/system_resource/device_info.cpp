/*
 * Defines DeviceInfo's special members: the numeric ids start at zero and the strings empty, and
 * copies duplicate every field.
 */
#include "features/system_resource/device_info.h"

namespace vexa::features::system_resource {

DeviceInfo::DeviceInfo() : modelID_(0), manufacturerID_(0) {}

DeviceInfo::DeviceInfo(const DeviceInfo& other) = default;

DeviceInfo& DeviceInfo::operator=(const DeviceInfo& other) = default;

}  // namespace vexa::features::system_resource
