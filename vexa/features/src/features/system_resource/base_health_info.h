// The robot's health report: warning, error and fatal flags, one entry per reported error, and
// flags for conditions that only some robots report (unset when not reported, unlike false).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/optional/optional.hpp>

namespace vexa::features::system_resource {

struct BaseError {
    std::int32_t id = 0;
    std::uint32_t errorCode = 0;
    std::int32_t level = 0;
    std::int32_t component = 1;
    std::uint16_t componentErrorCode = 0;
    std::string message;
    // -1: the robot did not report it.
    std::int32_t componentErrorType = -1;
    std::int32_t componentErrorDeviceId = -1;
};

struct BaseHealthInfo {
    bool hasWarning = false;
    bool hasError = false;
    bool hasFatal = false;
    std::vector<BaseError> baseError;
    // Unset optionals start with zeroed storage: boost::optional copies a scalar's storage
    // whether it is set or not, and copying uninitialized bytes is what GCC warns about.
    boost::optional<bool> hasSystemEmergencyStop{false, false};
    boost::optional<bool> hasLidarDisconnected{false, false};
    boost::optional<bool> hasTvqDisconnected{false, false};
    boost::optional<bool> hasDepthCameraDisconnected{false, false};
};

}  // namespace vexa::features::system_resource
