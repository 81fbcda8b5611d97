/*
 * Checks the JSON form of MapPackage. Each row's package must match its expected text through the
 * shared expectJsonForm helper. The other tests show three read and write rules: reading keeps
 * "partially" only when a "map" member comes with it, reading sets hasMap by whether a map is
 * present, and writing keeps an area whose width is NaN.
 */
#include "vexa/robot_platforms/detail/objects/map_package_json.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <json/value.h>

#include "features/location_provider/bitmap_map.h"
#include "features/location_provider/map_json.h"
#include "support/json_form.h"
#include "system/util/json_text.h"

namespace vexa::robot_platforms::detail::objects {
namespace {

namespace lp = features::location_provider;
using system::serialization::json::Serializer;
using vexa::test::expectJsonForm;
using vexa::test::expectJsonReadsAs;

// Renders the map through its own serializer as compact text, so a row's expected JSON embeds
// exactly what the package writes under "map".
std::string map_json(const lp::Map& map) {
    return system::util::to_compact_json_text(Serializer<lp::Map>::serialize(map));
}

TEST(MapPackageJsonTest, FormRows) {
    lp::BitmapMap map = lp::BitmapMap::createMap();
    // A 2 by 1 grid at (0.5, 1.0) with only two cells keeps the embedded map text short.
    map.setMapData(0.5f, 1.0f, 2, 1, 0.25f, {7, 9}, 3);
    // The rows are a query without an area; a 0 by 0 area, which is left out of the text and whose
    // ExplorerMap kind goes out as 0; a 0.5 by 0 area, which is written; a package with a map and
    // partially true; and type 9 with kind 60, which go out as their plain numbers.
    const struct {
        MapPackage package;
        std::string json;
    } rows[] = {
        {MapPackage(lp::MapTypePoints, lp::MapKindSweepMap),
         R"({"type": 1, "kind": 10, "partially": false})"},
        {MapPackage(lp::MapTypeBitmap8Bit, lp::RectangleF(1, 2, 0, 0), lp::MapKindExplorerMap),
         R"({"type": 0, "kind": 0, "partially": false})"},
        {MapPackage(lp::MapTypeBitmap8Bit, lp::RectangleF(1, 2, 0.5f, 0), lp::MapKindSweepMap),
         R"({"type": 0, "kind": 10, "partially": false,
             "area": {"x": 1.0, "y": 2.0, "width": 0.5, "height": 0.0}})"},
        {MapPackage(map, lp::MapTypeBitmap8Bit, lp::MapKindSweepMap, true),
         R"({"type": 0, "kind": 10, "partially": true, "map": )" + map_json(map) + "}"},
        {MapPackage(static_cast<lp::MapType>(9), static_cast<lp::MapKind>(60)),
         R"({"type": 9, "kind": 60, "partially": false})"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.json);
        expectJsonForm(row.package, row.json);
    }
}

// Reading turns partially true into false whenever no "map" member is present, with or without an
// area beside it.
TEST(MapPackageJsonTest, PartiallyIsReadOnlyBesideAMap) {
    expectJsonReadsAs<MapPackage>(
        R"({"type": 1, "kind": 10, "partially": true,
            "area": {"x": 1.0, "y": 2.0, "width": 3.0, "height": 4.0}})",
        R"({"type": 1, "kind": 10, "partially": false,
            "area": {"x": 1.0, "y": 2.0, "width": 3.0, "height": 4.0}})");
    expectJsonReadsAs<MapPackage>(R"({"type": 1, "kind": 10, "partially": true})",
                                  R"({"type": 1, "kind": 10, "partially": false})");
}

TEST(MapPackageJsonTest, ReadPackagesAreBuiltByWhatTheyCarry) {
    const Json::Value withMap = Serializer<MapPackage>::serialize(
        MapPackage(lp::BitmapMap::createMap(), lp::MapTypeBitmap8Bit, lp::MapKindSweepMap, true));
    const MapPackage read = Serializer<MapPackage>::deserialize(withMap);
    EXPECT_TRUE(read.hasMap);
    EXPECT_TRUE(read.partially);
    EXPECT_TRUE(read.map);

    // A document holding only part of an area, with no type, kind, y or height, still reads:
    // without a map, hasMap stays false, and the given width of 2 comes through.
    Json::Value withArea;
    withArea["area"]["x"] = 0.0;
    withArea["area"]["width"] = 2.0;
    EXPECT_FALSE(Serializer<MapPackage>::deserialize(withArea).hasMap);
    EXPECT_EQ(Serializer<MapPackage>::deserialize(withArea).area.width(), 2.0f);
}

// A NaN width is not taken for an empty area, so the package still writes its "area" member.
TEST(MapPackageJsonTest, AreaThatIsNotANumberIsWritten) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const MapPackage package(lp::MapTypeBitmap8Bit, lp::RectangleF(0, 0, nan, 0),
                             lp::MapKindSweepMap);
    EXPECT_TRUE(Serializer<MapPackage>::serialize(package).isMember("area"));
}

}  // namespace
}  // namespace vexa::robot_platforms::detail::objects
