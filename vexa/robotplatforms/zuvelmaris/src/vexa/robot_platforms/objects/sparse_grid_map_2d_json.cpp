/*
 * Registers the JSON record for the byte grid with 32-cell tile edges: tiles go through TilesForm
 * as an array of coordinate-tagged byte vectors, and resolution is a plain field.
 */
#include "vexa/robot_platforms/objects/sparse_grid_map_2d_json.h"

#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {
namespace {

typedef vexa::robot_platforms::objects::SparseGridMap2D<unsigned char, 32> ByteGridMap;

struct TilesForm {
    static Json::Value write(const ByteGridMap::Tiles& tiles) {
        Json::Value result(Json::arrayValue);
        for (const auto& tile : tiles) {
            Json::Value element;
            element["x"] = tile.first.x();
            element["y"] = tile.first.y();
            element["tile"] = JsonForm<std::vector<std::uint8_t>>::write(tile.second);
            result.append(element);
        }
        return result;
    }

    static ByteGridMap::Tiles read(const Json::Value& json) {
        ByteGridMap::Tiles tiles;
        if (!json.isArray()) {
            return tiles;
        }
        for (const Json::Value& element : json) {
            // A missing x or y reads as 0 through asInt, so such a tile lands on that coordinate.
            const Eigen::Vector2i at(element["x"].asInt(), element["y"].asInt());
            ByteGridMap::Tile cells = JsonForm<std::vector<std::uint8_t>>::read(element["tile"]);
            // Brings each tile to 1024 cells (32 x 32): a 10-byte tile gains 1014 zero cells, and
            // a longer one is cut.
            cells.resize(ByteGridMap::kTileCells, 0);
            tiles[at] = std::move(cells);
        }
        return tiles;
    }
};

}  // namespace

VEXA_JSON_RECORD(ByteGridMap, map) {
    field("tiles", map.tiles(), TilesForm());
    field("resolution", map.resolution());
}

}  // namespace vexa::system::serialization::json
