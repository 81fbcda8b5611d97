/*
 * Checks the JSON forms of sparse 2-D grid maps and of the local cost-map and local-planner
 * descriptions built on them. A grid map is written as its resolution and an array of tiles; each
 * tile has integer coordinates and its cells as a byte-vector string. Reading brings each tile to
 * the fixed cell count, keeps the last tile given for a coordinate, and treats a "tiles" value
 * that is not an array as no tiles. Expected texts go through bytes_text, so the tests never
 * depend on the byte encoding itself.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "support/json_form.h"
#include "system/serialization/json_bytes_serializer.h"
#include "vexa/robot_platforms/objects/local_cost_map_desc_json.h"
#include "vexa/robot_platforms/objects/local_planner_desc_json.h"
#include "vexa/robot_platforms/objects/sparse_grid_map_2d_json.h"

namespace vexa::robot_platforms::objects {
namespace {

using vexa::test::expectJsonForm;
using vexa::test::expectJsonReadsAs;
using vexa::test::expectJsonRejected;
typedef SparseGridMap2D<unsigned char, 32> ByteGridMap;

std::string bytes_text(const std::vector<std::uint8_t>& bytes) {
    return system::serialization::json::Serializer<std::vector<std::uint8_t>>::serialize(bytes)
        .asString();
}

TEST(SparseGridMap2DJsonTest, OneTileRoundTripsWithAllItsCells) {
    ByteGridMap map;
    map.resolution() = 0.25f;
    std::vector<std::uint8_t> cells(ByteGridMap::kTileCells, 0);
    cells[0] = 100;
    cells[1023] = 7;
    // Tile keys are signed, so the negative y must survive the round trip.
    map.tiles()[Eigen::Vector2i(1, -2)] = cells;
    expectJsonForm(map, R"({"resolution": 0.25, "tiles": [{"x": 1, "y": -2, "tile": ")" +
                            bytes_text(cells) + R"("}]})");
}

TEST(SparseGridMap2DJsonTest, EmptyMapWritesAnEmptyTileArray) {
    expectJsonForm(ByteGridMap(), R"({"resolution": 0.0, "tiles": []})");
}

std::string one_tile_json(const std::string& resolution, const std::vector<std::uint8_t>& cells) {
    return R"({"resolution": )" + resolution + R"(, "tiles": [{"x": 0, "y": 0, "tile": ")" +
           bytes_text(cells) + R"("}]})";
}

TEST(SparseGridMap2DJsonTest, ReaderBringsTilesToTheirSizeAndKeepsTheLastOfACoordinate) {
    const std::vector<std::uint8_t> zeros(ByteGridMap::kTileCells, 0);
    // An empty tile string reads as a full tile of zero cells.
    expectJsonReadsAs<ByteGridMap>(
        R"({"resolution": 0.25, "tiles": [{"x": 0, "y": 0, "tile": ""}]})",
        one_tile_json("0.25", zeros));

    const std::vector<std::uint8_t> first(3, 1);
    const std::vector<std::uint8_t> second(2000, 9);
    // Two tiles at the same coordinate: the 3-cell first tile is discarded. The 2000-cell second
    // tile comes back as kTileCells cells, all 9. The missing resolution reads as 0.0.
    expectJsonReadsAs<ByteGridMap>(
        R"({"tiles": [{"x": 0, "y": 0, "tile": ")" + bytes_text(first) +
            R"("}, {"x": 0, "y": 0, "tile": ")" + bytes_text(second) + R"("}]})",
        one_tile_json("0.0", std::vector<std::uint8_t>(ByteGridMap::kTileCells, 9)));
}

TEST(SparseGridMap2DJsonTest, TilesThatAreNotAnArrayReadAsNone) {
    // An object, null and an absent key all read as an empty map, not as an error.
    for (const char* json : {R"({"tiles": {"x": 1}})", R"({"tiles": null})", "{}"}) {
        SCOPED_TRACE(json);
        expectJsonReadsAs<ByteGridMap>(json, R"({"resolution": 0.0, "tiles": []})");
    }
    // A tile entry without its "tile" string is rejected rather than skipped.
    expectJsonRejected<ByteGridMap, std::invalid_argument>(R"({"tiles": [{"x": 1, "y": 2}]})");
}

TEST(LocalCostMapDescJsonTest, CarriesGridPoseAndBoundary) {
    LocalCostMapDesc desc;
    desc.costmap.resolution() = 0.5f;
    desc.pose = core::Pose(core::Location(1, 2, 0), core::Rotation(0.5, 0, 0));
    // The rectangle's arguments map to x, y, width and height in that order, as the expected text
    // shows.
    desc.validBoundary = core::detail::_Rectangle<Eigen::Vector2i>(-3, 4, 10, 20);
    expectJsonForm(desc, R"({"costmap": {"resolution": 0.5, "tiles": []},
                             "pose": {"x": 1.0, "y": 2.0, "z": 0.0, "yaw": 0.5, "pitch": 0.0, "roll": 0.0},
                             "valid_boundary": {"x": -3, "y": 4, "width": 10, "height": 20}})");
}

TEST(LocalPlannerDescJsonTest, TrajectoriesTravelAsRoundedPathPoints) {
    LocalPlannerDesc desc;
    desc.trajectories = {core::Location(1.004, 2.5, 9), core::Location(-0.125, 0, 0)};
    // The key is spelled "trajectorys" as the form writes it. Each location keeps only x and y,
    // rounded to two decimals, so 1.004 becomes 1.0, -0.125 becomes -0.12, and z is dropped.
    expectJsonForm(desc, R"({"trajectorys": [[1.0, 2.5], [-0.12, 0.0]], "best_trajectory": null})");
}

}  // namespace
}  // namespace vexa::robot_platforms::objects
