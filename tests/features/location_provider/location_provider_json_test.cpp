/*
 * Tests the JSON forms of the location-provider types through the Serializer template: the exact
 * text written, what partial or odd input reads as, and which input is rejected. expectJsonForm
 * checks the text an object writes. expectJsonReadsAs pairs input text with the form expected once
 * it is read. Byte vectors appear as the quoted string that bytes_text builds. Each map type has
 * its own form, and the generic Map form is that typed form with a numeric type field added.
 */
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "features/location_provider/aux_localization_status_json.h"
#include "features/location_provider/bitmap_map_json.h"
#include "features/location_provider/image_features_map_json.h"
#include "features/location_provider/map_json.h"
#include "features/location_provider/point_pdf_json.h"
#include "features/location_provider/points_map_json.h"
#include "features/location_provider/rectangle_area_map_json.h"
#include "features/location_provider/robot_floor_status_json.h"
#include "support/byte_builder.h"
#include "support/json_form.h"
#include "support/json_values.h"
#include "system/serialization/json_bytes_serializer.h"
#include "system/util/json_text.h"

namespace vexa::features::location_provider {
namespace {

using system::serialization::json::Serializer;
using vexa::test::expectJsonForm;
using vexa::test::expectJsonReadsAs;
using vexa::test::expectJsonRejected;
using Bytes = std::vector<std::uint8_t>;

// The byte-vector string of `bytes`, quoted, as it stands in a form.
std::string bytes_text(const Bytes& bytes) {
    // Uses the same serializer as the map forms, so the expected text matches its string encoding
    // of bytes.
    return system::util::to_compact_json_text(Serializer<Bytes>::serialize(bytes));
}

using vexa::test::parse_json;

PointPDF make_point(std::uint32_t id, std::vector<std::string> tags) {
    PointPDF point;
    point.id() = id;
    // Location (1.5, -2, 0.25) and radius 0.5; only the id and the tags vary between uses.
    point.location() = core::Location(1.5, -2, 0.25);
    point.circular_error_probability() = 0.5f;
    point.tags() = std::move(tags);
    return point;
}

// Every point field before tags, left open so that each test appends its own tags and closing
// brace.
const std::string kPointText =
    R"({"id":7,"location":{"x":1.5,"y":-2.0,"z":0.25},"circular_error_probability":0.5,)";

TEST(LocationProviderJsonTest, PointsCarryTheirTagsAsAnArrayAlways) {
    expectJsonForm(make_point(7, {"uwb", "a"}), kPointText + R"("tags":["uwb","a"]})");
    expectJsonForm(make_point(7, {}), kPointText + R"("tags":[]})");
    // Input with no tags field reads as a point with an empty tags array.
    expectJsonReadsAs<PointPDF>(kPointText + "\"id\":7}", kPointText + R"("tags":[]})");
}

TEST(LocationProviderJsonTest, PointsMapLosesItsTimestampOnTheWayOut) {
    PointsMap map = PointsMap::createMap(99);
    map.resize(1);
    map[0] = make_point(7, {});
    // Only the points array is written; timestamp 99 appears nowhere.
    expectJsonForm(map, R"({"points":[)" + kPointText + R"("tags":[]}]})");

    // No points, timestamp 7, and the default resolution of 0.05.
    const PointsMap read = Serializer<PointsMap>::deserialize(parse_json(R"({"timestamp":7})"));
    EXPECT_EQ(read.size(), 0u);
    EXPECT_EQ(read.getMapTimestamp(), 7u);
    EXPECT_EQ(read.getMapResolution(), Eigen::Vector2f(0.05f, 0.05f));
    // A points value that is an object rather than an array reads as no points instead of failing.
    expectJsonReadsAs<PointsMap>(R"({"points":{"a":1}})", R"({"points":[]})");
}

TEST(LocationProviderJsonTest, BitmapKeepsTheLow32BitsOfItsTimestamp) {
    BitmapMap map = BitmapMap::createMap();
    // Timestamp 2^32 + 5, of which only the 5 is written and read back.
    map.setMapData(-1.5f, 2.25f, 2, 1, 0.5f, {1, 2}, (std::uint64_t{1} << 32) + 5);
    const std::string text = R"({"real_x":-1.5,"real_y":2.25,"dimension_x":2,"dimension_y":1,)"
                             R"("resolution":0.5,"map_data":)" +
                             bytes_text({1, 2}) + R"(,"timestamp":5})";
    expectJsonForm(map, text);

    const BitmapMap read = Serializer<BitmapMap>::deserialize(parse_json(text));
    EXPECT_EQ(read.getMapTimestamp(), 5u);
    // Width 2*0.5 = 1 and height 1*0.5 = 0.5, so the area is recomputed from dimension and
    // resolution on reading.
    EXPECT_FLOAT_EQ(read.getMapArea().width(), 1);
    EXPECT_FLOAT_EQ(read.getMapArea().height(), 0.5f);

    // An empty handle serializes to JSON null.
    EXPECT_TRUE(Serializer<BitmapMap>::serialize(BitmapMap()).isNull());
    // An object holding only dimension_x is rejected with invalid_argument, while one holding only
    // an empty map_data string reads as a map with no cells.
    expectJsonRejected<BitmapMap, std::invalid_argument>(R"({"dimension_x":2})");
    EXPECT_TRUE(
        Serializer<BitmapMap>::deserialize(parse_json(R"({"map_data":""})")).getMapData().empty());
}

ImageFeaturesObservation make_observation() {
    ImageFeaturesObservation observation;
    observation.database_id() = 12;
    // Rotation arguments (0.5, 0, 0) come out as yaw 0.5 with pitch and roll zero.
    observation.camera_pose() = core::Pose(core::Location(1, 2, 0), core::Rotation(0.5, 0, 0));
    observation.features() = {9, 8, 7};
    return observation;
}

TEST(LocationProviderJsonTest, ImageFeaturesMapTravelsAsItsStreamForm) {
    expectJsonForm(make_observation(),
                   R"({"database_id":12,"camera_pose":{"x":1.0,"y":2.0,"z":0.0,"yaw":0.5,)"
                   R"("pitch":0.0,"roll":0.0},"features":)" +
                       bytes_text({9, 8, 7}) + "}");

    ImageFeaturesMap map = ImageFeaturesMap::createMap(0);
    map.setFeatureType(ImageFeaturesMap::FeatureTypeBagOfWords);
    map.addObservations({make_observation()});
    const Json::Value json = Serializer<ImageFeaturesMap>::serialize(map);
    // The timestamp is written as the string "0", not as a number.
    EXPECT_EQ(json["timestamp"], Json::Value("0"));
    const ImageFeaturesMap read = Serializer<ImageFeaturesMap>::deserialize(json);
    EXPECT_EQ(read.getFeatureType(), ImageFeaturesMap::FeatureTypeBagOfWords);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0], make_observation());

    // Bytes that are no valid stream give an empty map, not an exception.
    const Bytes badType = test::ByteBuilder()
                              .add(std::uint32_t{5})
                              .add(std::uint64_t{1})
                              .add(std::uint32_t{0})
                              .bytes();
    const ImageFeaturesMap bad = Serializer<ImageFeaturesMap>::deserialize(
        parse_json(R"({"timestamp":"1","points":)" + bytes_text(badType) + "}"));
    // Even the JSON timestamp "1" is not kept: the map reads as size 0 and timestamp 0.
    EXPECT_EQ(bad.size(), 0u);
    EXPECT_EQ(bad.getMapTimestamp(), 0u);
}

RectangleAreaMap make_area_map() {
    // Map timestamp 42 and id floor-2, with one forbidden area from (0,0) to (2,0), half-width 1
    // and id 5.
    RectangleAreaMap map = RectangleAreaMap::createMap(42);
    map.Id() = "floor-2";
    artifact_provider::RectangleArea area(artifact_provider::ArtifactUsageForbiddenArea,
                                          core::Point(0, 0), core::Point(2, 0), 1);
    area.id = 5;
    map.addRectangleAreas({area});
    return map;
}

// Usage is written as a name, and metadata is null for an area with none set.
const std::string kAreaText =
    R"({"id":5,"rect":{"sx":0.0,"sy":0.0,"ex":2.0,"ey":0.0,"halfwidth":1.0},)"
    R"("usage":"forbidden_area","metadata":null})";

TEST(LocationProviderJsonTest, RectangleAreaMapSkipsUnreadableAreas) {
    const std::string text = R"({"timestamp":"42","id":"floor-2","areas":[)" + kAreaText + "]}";
    expectJsonForm(make_area_map(), text);
    expectJsonForm(RectangleAreaMap::createMap(1), R"({"timestamp":"1","id":"","areas":[]})");

    // An unknown usage name makes this area unreadable, and it is skipped while the areas around
    // it are kept.
    const std::string second = R"({"id":6,"usage":"no_such_usage"})";
    // Only id and usage present, yet this area is still read.
    const std::string third = R"({"id":7,"usage":"poi"})";
    const RectangleAreaMap read = Serializer<RectangleAreaMap>::deserialize(parse_json(
        R"({"timestamp":"42","id":"x","areas":[)" + kAreaText + "," + second + "," + third + "]}"));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].id, 5u);
    EXPECT_EQ(read[1].id, 7u);
}

TEST(LocationProviderJsonTest, MapFormIsTheTypedFormWithItsType) {
    const std::string areaMap =
        R"({"timestamp":"42","id":"floor-2","areas":[)" + kAreaText + R"(],"type":3})";
    // The generic form adds type 3 for rectangle areas and type 1 for points.
    EXPECT_TRUE(test::writesJson(Map(make_area_map()), areaMap));
    const Map read = Serializer<Map>::deserialize(parse_json(areaMap));
    EXPECT_EQ(read.getMapType(), MapTypeRectangleAreas);

    // An empty generic handle also serializes to null.
    EXPECT_TRUE(Serializer<Map>::serialize(Map()).isNull());
    EXPECT_TRUE(test::writesJson(Map(PointsMap::createMap(3)), R"({"points":[],"type":1})"));
    EXPECT_EQ(Serializer<Map>::deserialize(parse_json(R"({"points":[],"type":1})")).getMapType(),
              MapTypePoints);

    // An unknown or missing type reads the bitmap form.
    for (const char* text :
         {R"({"type":9,"map_data":""})", R"({"map_data":""})", R"({"type":null,"map_data":""})"}) {
        EXPECT_EQ(Serializer<Map>::deserialize(parse_json(text)).getMapType(), MapTypeBitmap8Bit)
            << text;
    }
}

TEST(LocationProviderJsonTest, StatusForms) {
    AuxLocalizationStatus aux;
    // Source 3 is cast in directly and written back as the number 3.
    aux.source() = static_cast<AuxLocalizationSource>(3);
    aux.enableMapUpdate() = true;
    aux.secondsSinceLastReport() = 42;
    // isSupported is written as false although it was never set.
    expectJsonForm(aux, R"({"source":3,"enableMapUpdate":true,"isSupported":false,)"
                        R"("secondsSinceLastReport":42})");

    RobotFloorStatus floor;
    floor.building() = "A";
    floor.floor() = "2";
    expectJsonForm(floor, R"({"building":"A","floor":"2"})");
    // Once elevatorIdRobotIn holds a value, even an empty string, it is written; while unset it is
    // left out.
    floor.elevatorIdRobotIn() = std::string();
    expectJsonForm(floor, R"({"building":"A","floor":"2","elevatorIdRobotIn":""})");
    // Reading without the field leaves it unset, so the optional tests false.
    EXPECT_FALSE(Serializer<RobotFloorStatus>::deserialize(parse_json(R"({"building":"A"})"))
                     .elevatorIdRobotIn());
}

}  // namespace
}  // namespace vexa::features::location_provider
