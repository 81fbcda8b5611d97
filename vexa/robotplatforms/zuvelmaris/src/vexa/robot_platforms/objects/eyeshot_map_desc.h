// What the robot sees around it: a bitmap of its field of view and the pose of that map.
#pragma once

#include "core/pose.h"
#include "features/location_provider/bitmap_map.h"

namespace vexa::robot_platforms::objects {

struct EyeshotMapDesc {
    features::location_provider::BitmapMap eyeshotMap;
    core::Pose pose;
};

}  // namespace vexa::robot_platforms::objects
