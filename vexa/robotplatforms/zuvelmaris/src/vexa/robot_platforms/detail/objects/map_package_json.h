// JSON form of MapPackage, the arguments of the line protocol's map commands and of the REST
// map queries: {"type", "kind", "partially"} always, then "map" when the package holds one,
// otherwise "area" unless the area is empty (width and height both at most 2^-23).
#pragma once

#include "system/serialization/json_serializer.h"
#include "vexa/robot_platforms/detail/objects/map_package.h"

namespace vexa::system::serialization::json {

// The reader takes type and kind unchecked, "partially" only beside a "map", and "area" only
// without one; it builds the package with the constructor that matches what it found.
VEXA_DECLARE_JSON_SERIALIZER(vexa::robot_platforms::detail::objects::MapPackage);

}  // namespace vexa::system::serialization::json
