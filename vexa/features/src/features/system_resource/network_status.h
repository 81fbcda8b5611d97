// The robot's network properties, name to value, ordered by name.
#pragma once

#include <map>
#include <string>

namespace vexa::features::system_resource {

typedef std::map<std::string, std::string> NetworkStatus;

}  // namespace vexa::features::system_resource
