// A described home place (a charging or parking spot): where it is, its length and its name.
// Plain aggregate; it travels only in its JSON form.
#pragma once

#include <string>

#include "core/pose.h"

namespace vexa::core {

struct HomeDesc {
    Pose pose;
    double length = 0;
    std::string name;
};

}  // namespace vexa::core
