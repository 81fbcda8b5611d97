/*
 * Checks the map layer objects and the composite map that groups them, using only their public
 * calls. Setters are shown to write metadata entries as fixed number texts, and clear() is shown
 * to empty that metadata while a few fields outside it survive. CompositeMap::filterMaps is driven
 * by a "default" floor entry and by key/value conditions. The image-feature helper is exercised on
 * its byte forms of word lists, marker landmarks and a submap mark.
 */
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "vexa/robot_platforms/objects/composite_map.h"
#include "vexa/robot_platforms/objects/grid_map_layer.h"
#include "vexa/robot_platforms/objects/image_features_map_help.h"
#include "vexa/robot_platforms/objects/image_features_map_layer.h"
#include "vexa/robot_platforms/objects/line_map_layer.h"
#include "vexa/robot_platforms/objects/rectangle_area_map_layer.h"

// The helpers stay in a namespace of this file's own: test sources are compiled in batches.
namespace vexa::robot_platforms::test::composite_map_layers {

using objects::CompositeMap;
using objects::GridMapLayer;
using objects::ImageFeaturesHelper;
using objects::ImageFeaturesMapLayer;
using objects::MapLayer;
using Dictionary = core::Metadata::Dictionary;
using Layers = std::vector<boost::shared_ptr<MapLayer>>;

// Builds a LineMapLayer whose metadata dictionary is replaced wholesale by `entries`, so the
// filter tests control every key a layer carries and nothing else matters.
boost::shared_ptr<MapLayer> layerWithEntries(const Dictionary& entries) {
    auto layer = boost::make_shared<objects::LineMapLayer>();
    layer->metadata().dict() = entries;
    return layer;
}

TEST(CompositeMapLayersTest, SettersWriteMetadataThenCachedText) {
    objects::LineMapLayer layer;
    // Each setter stores its value in the metadata dictionary, and the getters read it back from
    // there, as the dictionary comparison below shows.
    layer.setName("walls");
    layer.setUsage("virtual_walls");
    layer.setType(objects::LineMapLayer::Type);
    EXPECT_EQ(layer.getName(), "walls");
    EXPECT_EQ(layer.getUsage(), "virtual_walls");
    EXPECT_EQ(layer.getType(), "vnd.kestova.map-layer/vnd.line-map+binary");
    EXPECT_EQ(layer.metadata().dict(),
              (Dictionary{{"name", "walls"},
                          {"type", "vnd.kestova.map-layer/vnd.line-map+binary"},
                          {"usage", "virtual_walls"}}));
    layer.lines()["a"] = objects::Line();
    // clear() empties both the lines and the metadata, after which the getters return empty text.
    layer.clear();
    EXPECT_TRUE(layer.lines().empty());
    EXPECT_TRUE(layer.metadata().dict().empty());
    EXPECT_EQ(layer.getName(), "");
    EXPECT_EQ(layer.getType(), "");
}

TEST(CompositeMapLayersTest, NewLayersRecordOnlyWhatTheirConstructorsSet) {
    // A fresh grid records nothing; the other two kinds start with the entries their constructors
    // write.
    EXPECT_TRUE(GridMapLayer().metadata().dict().empty());
    EXPECT_EQ(ImageFeaturesMapLayer().metadata().dict(), (Dictionary{{"feature_type", "0"}}));
    // The version is stored as the compact JSON text of the number, line feed included.
    EXPECT_EQ(objects::RectangleAreaMapLayer().metadata().dict(),
              (Dictionary{{"id", ""}, {"version", "1\n"}}));
    // The type is not among a fresh rectangle layer's entries, so getType() gives empty text.
    EXPECT_EQ(objects::RectangleAreaMapLayer().getType(), "");
}

TEST(CompositeMapLayersTest, GridSettersRecordTheirExactNumberTexts) {
    GridMapLayer grid;
    // The z of the origin is not written to the metadata, yet getOrigin() still returns it.
    grid.setOrigin(core::Location(0.1, -2, 5));
    grid.setResolution(Eigen::Vector2f(0.05f, 0.05f));
    grid.setDimension(Eigen::Vector2i(-3, 40));
    // Doubles are written with 17 significant digits and floats with 9, so 0.1 becomes
    // "0.10000000000000001" and 0.05f becomes "0.0500000007", while whole values such as -2 and 40
    // carry no decimals.
    EXPECT_EQ(grid.metadata().dict(), (Dictionary{{"dimension_height", "40"},
                                                  {"dimension_width", "-3"},
                                                  {"origin_x", "0.10000000000000001"},
                                                  {"origin_y", "-2"},
                                                  {"resolution_x", "0.0500000007"},
                                                  {"resolution_y", "0.0500000007"}}));
    EXPECT_EQ(grid.getOrigin().z(), 5);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A NaN with its sign bit set is written as "-nan" and negative infinity as "-inf".
    grid.setOrigin(core::Location(-inf, std::copysign(nan, -1.0), 0));
    EXPECT_EQ(grid.metadata().get("origin_x"), "-inf");
    EXPECT_EQ(grid.metadata().get("origin_y"), "-nan");
    // Float infinity gives "inf"; 1e20f, which is not exact as a float, gives "1.00000002e+20"
    // with nine significant digits.
    grid.setResolution(Eigen::Vector2f(std::numeric_limits<float>::infinity(), 1e20f));
    EXPECT_EQ(grid.metadata().get("resolution_x"), "inf");
    EXPECT_EQ(grid.metadata().get("resolution_y"), "1.00000002e+20");

    grid.mapData().assign(4, 7);
    // clear() also resets origin, dimension, resolution and cell data to zero or empty, not only
    // the metadata.
    grid.clear();
    EXPECT_EQ(grid.getOrigin(), core::Location());
    EXPECT_EQ(grid.getDimension(), Eigen::Vector2i::Zero());
    EXPECT_EQ(grid.getResolution(), Eigen::Vector2f::Zero());
    EXPECT_TRUE(grid.mapData().empty());
    EXPECT_TRUE(grid.metadata().dict().empty());
}

TEST(CompositeMapLayersTest, ClearKeepsFeatureTypeAndIdFields) {
    ImageFeaturesMapLayer features;
    // The feature type and the rectangle id below are held outside the metadata, so clear() leaves
    // them while emptying the dictionary.
    features.setFeatureType(ImageFeaturesMapLayer::FeatureType(2));
    features.featureObs().resize(2);
    features.clear();
    EXPECT_EQ(features.getFeatureType(), 2);
    EXPECT_TRUE(features.metadata().dict().empty());
    EXPECT_TRUE(features.featureObs().empty());

    objects::RectangleAreaMapLayer areas;
    areas.setId("r1");
    areas.clear();
    EXPECT_EQ(areas.getId(), "r1");
    EXPECT_TRUE(areas.metadata().dict().empty());
}

TEST(CompositeMapLayersTest, FilterMapsWithoutConditions) {
    // The third layer has no "order" key, which matters once "default" is set to empty text.
    const Layers layers = {layerWithEntries({{"order", "1"}}), layerWithEntries({{"order", "2"}}),
                           layerWithEntries({})};
    CompositeMap single(core::Metadata(), layers);
    EXPECT_FALSE(single.isMultiFloorMap());
    // Without a "default" entry the map is not multi-floor, and an empty condition list returns
    // every layer in order.
    EXPECT_EQ(single.filterMaps({}), layers);

    CompositeMap floors(core::Metadata(), layers);
    floors.metadata().set("default", "2");
    std::string defaultOrder = "untouched";
    // The out-parameter is written only when the map is multi-floor; on false it keeps its earlier
    // text.
    EXPECT_FALSE(single.isMultiFloorMap(defaultOrder));
    EXPECT_EQ(defaultOrder, "untouched");
    EXPECT_TRUE(floors.isMultiFloorMap(defaultOrder));
    EXPECT_EQ(defaultOrder, "2");
    // With "default" at "2", only the layer whose "order" is "2" is returned.
    EXPECT_EQ(floors.filterMaps({}), Layers{layers[1]});

    floors.metadata().set("default", "");
    // With "default" empty, the layer that has no "order" at all is chosen, so here a missing key
    // counts as empty text.
    EXPECT_EQ(floors.filterMaps({}), Layers{layers[2]});

    // Copies share the layers.
    const CompositeMap copy(floors);
    EXPECT_EQ(copy.maps(), layers);
}

TEST(CompositeMapLayersTest, FilterMapsConditionsIgnoreFloorsAndNeedEveryKey) {
    const Layers layers = {layerWithEntries({{"order", "0"}, {"usage", "explore"}}),
                           layerWithEntries({{"order", "1"}, {"usage", "explore"}}),
                           layerWithEntries({{"order", "1"}, {"usage", "pointsmap"}}),
                           layerWithEntries({{"tag", ""}}), layerWithEntries({})};
    CompositeMap floors(core::Metadata(), layers);
    // The "default" of "0" would pick only layers[0]; the results below show that conditions
    // bypass the floor choice.
    floors.metadata().set("default", "0");
    EXPECT_EQ(floors.filterMaps({{"usage", "explore"}}), (Layers{layers[0], layers[1]}));
    // Every listed key must match: usage "explore" alone gives two layers, adding order "1" leaves
    // one.
    EXPECT_EQ(floors.filterMaps({{"usage", "explore"}, {"order", "1"}}), Layers{layers[1]});
    // A key the layer lacks excludes it, even when the wanted value is empty.
    EXPECT_EQ(floors.filterMaps({{"tag", ""}}), Layers{layers[3]});
}

TEST(CompositeMapLayersTest, CheckFeatureTypeChoosesTheMapKind) {
    using features::location_provider::MapKind;
    // Each row gives a feature type, whether it is known and the kind it should yield; -5 is a
    // sentinel meaning "left untouched".
    const struct {
        int type;
        bool known;
        MapKind kind;
    } cases[] = {{0, false, MapKind(-5)},
                 {1, true, features::location_provider::MapKindDbowMap},
                 {2, true, features::location_provider::MapKindMarkerMap},
                 {3, false, MapKind(-5)}};
    for (const auto& row : cases) {
        // kind starts at the sentinel so an unknown type can be seen to leave it unchanged.
        MapKind kind = MapKind(-5);
        EXPECT_EQ(
            ImageFeaturesHelper::checkFeatureType(ImageFeaturesHelper::FeatureType(row.type), kind),
            row.known)
            << row.type;
        EXPECT_EQ(kind, row.kind) << row.type;
    }
}

TEST(CompositeMapLayersTest, BagOfWordsFeaturesRoundTripAndRefuseShortOrInflatedBlobs) {
    std::vector<ImageFeaturesHelper::FeatureDescriptor> words = {{7, 0.5f}, {9, 1.25f}};
    std::vector<std::uint8_t> blob = {0xAA};
    // The output is overwritten rather than appended to: the initial 0xAA byte does not appear in
    // the expected bytes.
    ImageFeaturesHelper::serializeDBowFeatures(words, blob);
    const std::vector<std::uint8_t> expected = {2, 0,    0, 0, 7, 0, 0, 0, 0,    0,
                                                0, 0x3F, 9, 0, 0, 0, 0, 0, 0xA0, 0x3F};
    EXPECT_EQ(blob, expected);

    // decoded starts with five entries; a successful read replaces them, leaving exactly the two
    // words.
    std::vector<ImageFeaturesHelper::FeatureDescriptor> decoded(5);
    ASSERT_TRUE(ImageFeaturesHelper::deserializeDBowFeatures(blob, decoded));
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[1].wordId, 9u);
    EXPECT_EQ(decoded[1].wordValue, 1.25f);

    const std::vector<std::uint8_t> cut(blob.begin(), blob.begin() + 12);
    // The first 12 bytes hold the count and the first word only, so the read fails and empties its
    // output.
    EXPECT_FALSE(ImageFeaturesHelper::deserializeDBowFeatures(cut, decoded));
    EXPECT_TRUE(decoded.empty());
    // A count of four thousand million words in 12 bytes is refused before anything is sized.
    std::vector<std::uint8_t> inflated = blob;
    inflated[3] = 0xF0;
    // Output is made non-empty again to show the refusal also clears it.
    decoded.resize(3);
    EXPECT_FALSE(ImageFeaturesHelper::deserializeDBowFeatures(inflated, decoded));
    EXPECT_TRUE(decoded.empty());
}

TEST(CompositeMapLayersTest, MarkerFeaturesDecodeInPlaceAndLeaveThePose) {
    // The blob starts with a count of one landmark, followed by key, code, seven doubles, label
    // length and label.
    std::vector<std::uint8_t> blob = {1, 0, 0, 0};
    const auto append = [&blob](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        blob.insert(blob.end(), bytes, bytes + size);
    };
    const std::uint64_t key = 0x0102030405060708;
    const std::uint32_t code = 42;
    // Position (1.5, -2, 3) followed by an orientation whose z is 0.5 and w is 1, as the checks
    // below read them.
    const double numbers[] = {1.5, -2, 3, 0, 0, 0.5, 1};
    const std::uint32_t labelLength = 2;
    append(&key, 8);
    append(&code, 4);
    append(numbers, sizeof numbers);
    append(&labelLength, 4);
    append("m7", 2);
    blob.push_back(0xEE);  // trailing bytes are ignored

    // The landmark is decoded into the existing entry, so its pose set to 9 beforehand must
    // survive.
    std::vector<ImageFeaturesHelper::MarkerLandmark> landmarks(1);
    landmarks[0].pose.x() = 9;
    ASSERT_TRUE(ImageFeaturesHelper::deserializeMarkerFeatures(blob, landmarks));
    ASSERT_EQ(landmarks.size(), 1u);
    EXPECT_EQ(landmarks[0].key, key);
    EXPECT_EQ(landmarks[0].code, code);
    EXPECT_EQ(landmarks[0].position, core::Location(1.5, -2, 3));
    EXPECT_EQ(landmarks[0].orientation.z(), 0.5);
    EXPECT_EQ(landmarks[0].orientation.w(), 1);
    EXPECT_EQ(landmarks[0].label, "m7");
    EXPECT_EQ(landmarks[0].pose.x(), 9);

    // Dropping three bytes removes the trailing byte and two label bytes, so the label is
    // incomplete; the read fails and clears the list.
    blob.resize(blob.size() - 3);
    EXPECT_FALSE(ImageFeaturesHelper::deserializeMarkerFeatures(blob, landmarks));
    EXPECT_TRUE(landmarks.empty());
}

TEST(CompositeMapLayersTest, SubmapMark) {
    double value = 0;
    // An empty blob counts as a submap with value 1.0.
    EXPECT_TRUE(ImageFeaturesHelper::isThisSubmap({}, value));
    EXPECT_EQ(value, 1.0);
    value = 0;
    // A blob that begins with a count instead of the 0xFF mark is not a submap, yet value is still
    // set to 1.0.
    EXPECT_FALSE(ImageFeaturesHelper::isThisSubmap({1, 0, 0, 0}, value));
    EXPECT_EQ(value, 1.0);
    // The four 0xFF bytes mark a submap, followed by the stored double.
    std::vector<std::uint8_t> submap = {0xFF, 0xFF, 0xFF, 0xFF};
    const double stored = 2.5;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&stored);
    submap.insert(submap.end(), bytes, bytes + 8);
    EXPECT_TRUE(ImageFeaturesHelper::isThisSubmap(submap, value));
    EXPECT_EQ(value, 2.5);
    submap.pop_back();
    // One byte short of the double throws instead of returning false, as does a mark of only two
    // bytes.
    EXPECT_THROW(ImageFeaturesHelper::isThisSubmap(submap, value), std::runtime_error);
    EXPECT_THROW(ImageFeaturesHelper::isThisSubmap({0xFF, 0xFF}, value), std::runtime_error);
}

}  // namespace vexa::robot_platforms::test::composite_map_layers
