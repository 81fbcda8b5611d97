// Views a Map as one of its typed handles (BitmapMap, PointsMap, RectangleAreaMap,
// ImageFeaturesMap) sharing the implementation; an empty or differently typed map gives an empty
// typed handle. Never throws.
#pragma once

#include "features/location_provider/map.h"
#include "system/object_handle.h"

namespace vexa::features::location_provider::detail {

template <class T>
using map_caster = system::detail::handle_caster<Map, T>;

}  // namespace vexa::features::location_provider::detail
