// The robot's identity: device id, model, manufacturer and hardware and software versions.
#pragma once

#include <cstdint>
#include <string>

namespace vexa::features::system_resource {

// A plain value type: each field has a const accessor returning a copy and a non-const one
// returning a reference, which the JSON record uses to write into the field in place.
class DeviceInfo {
public:
    DeviceInfo();
    DeviceInfo(const DeviceInfo& other);
    DeviceInfo& operator=(const DeviceInfo& other);

    std::string deviceID() const { return deviceID_; }
    // The reference stays valid as long as this object does; copies made with the copy constructor
    // do not share it.
    std::string& deviceID() { return deviceID_; }
    std::int32_t modelID() const { return modelID_; }
    std::int32_t& modelID() { return modelID_; }
    std::string modelName() const { return modelName_; }
    std::string& modelName() { return modelName_; }
    std::int32_t manufacturerID() const { return manufacturerID_; }
    std::int32_t& manufacturerID() { return manufacturerID_; }
    std::string manufacturerName() const { return manufacturerName_; }
    std::string& manufacturerName() { return manufacturerName_; }
    std::string hardwareVersion() const { return hardwareVersion_; }
    std::string& hardwareVersion() { return hardwareVersion_; }
    std::string softwareVersion() const { return softwareVersion_; }
    std::string& softwareVersion() { return softwareVersion_; }

private:
    std::string deviceID_;
    // Zero from the default constructor, like manufacturerID_; the strings start empty.
    std::int32_t modelID_;
    std::string modelName_;
    std::int32_t manufacturerID_;
    std::string manufacturerName_;
    std::string hardwareVersion_;
    std::string softwareVersion_;
};

}  // namespace vexa::features::system_resource
