// Integer codes of system-resource operations that the kit passes between caller and robot
// without naming any value: the robot defines what each number means.
#pragma once

#include <cstdint>

namespace vexa::features::system_resource {

enum RestartMode : std::int32_t {};                  // what restartModule restarts
enum CalibrationType : std::int32_t {};              // what startCalibration calibrates
enum NetworkMode : std::int32_t {};                  // mode of configurateNetwork
enum CameraType : std::int32_t {};                   // camera of getCameraImage
enum PrivateConfigType : std::int32_t {};            // group of a VelmarisPrivateConfig
enum LidarAutoTweakRequestResult : std::int32_t {};  // answer of beginLidarAutoTweak
enum LidarAutoTweakStatus : std::int32_t {};         // answer of getLidarAutoTweakStatus

}  // namespace vexa::features::system_resource
