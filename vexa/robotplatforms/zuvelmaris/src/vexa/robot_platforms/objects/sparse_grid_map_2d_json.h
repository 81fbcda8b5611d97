// JSON form of the byte grid: {"tiles": [{"x", "y", "tile": byte-vector string}, ...],
// "resolution"}. The default cell value does not travel; a map read from JSON has 0.
#pragma once

#include "system/serialization/json_serializer.h"
#include "vexa/robot_platforms/objects/sparse_grid_map_2d.h"

namespace vexa::system::serialization::json {

// Tiles are written in the hash map's order, which readers must not rely on. The reader takes a
// "tiles" that is not an array as no tiles, lets a later tile replace an earlier one at the same
// coordinates, and brings every tile to exactly 32 x 32 cells (cut, or filled with 0).
VEXA_DECLARE_JSON_SERIALIZER(vexa::robot_platforms::objects::SparseGridMap2D<unsigned char, 32>);

}  // namespace vexa::system::serialization::json
