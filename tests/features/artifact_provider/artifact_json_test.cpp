/*
 * Checks the JSON written and read for artifact usages, rectangle areas and regions. Helpers build
 * one fixed rectangle area both as an object and as expected text, so each expectation compares a
 * whole JSON document whose members come in a fixed order. The area tests cover the "type" member
 * written beside "usage" for some usages, and the older "area" and "type" forms the reader still
 * accepts. The region test covers the corner list and the number field.
 */
#include <cstdint>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <json/value.h>

#include "features/artifact_provider/artifact_usage_json.h"
#include "features/artifact_provider/rectangle_area_json.h"
#include "features/region_json.h"
#include "support/json_form.h"
#include "support/json_values.h"

namespace vexa::features::artifact_provider {
namespace {

using system::serialization::json::Serializer;
using vexa::test::expectJsonForm;
using vexa::test::expectJsonReadsAs;
using vexa::test::expectJsonRejected;
using vexa::test::parse_json;

// The segment from (0,0) to (2,0) with half-width 1 that make_area builds, with its members in the
// order the writer uses.
const std::string kRect = R"({"sx":0.0,"sy":0.0,"ex":2.0,"ey":0.0,"halfwidth":1.0})";

RectangleArea make_area(std::uint32_t id, ArtifactUsage usage) {
    RectangleArea area(usage, core::Point(0, 0), core::Point(2, 0), 1);
    area.id = id;
    return area;
}

// Builds the expected text of an area over kRect; metadata is passed as raw JSON text such as
// "null", and the "type" member is appended last only when a type is given, so an empty type
// leaves it out entirely.
std::string area_text(std::uint32_t id, const std::string& usage, const std::string& metadata,
                      const std::string& type = "") {
    return R"({"id":)" + std::to_string(id) + R"(,"rect":)" + kRect + R"(,"usage":")" + usage +
           R"(","metadata":)" + metadata + (type.empty() ? "" : R"(,"type":)" + type) + "}";
}

TEST(ArtifactUsageJsonTest, EveryUsageHasItsName) {
    const char* const names[] = {"virtual_wall",     "virtual_track",  "schedule_area",
                                 "maintenance_area", "forbidden_area", "ultrasonic_disable_area",
                                 "elevator_area",    "dangerous_area", "poi",
                                 "coverage_area",    "restricted_area"};
    // The names array is indexed by the enum value, so value 0 must be virtual_wall and 10
    // restricted_area; adding a usage means extending both the array and this bound.
    for (int usage = 0; usage <= 10; ++usage) {
        expectJsonForm(static_cast<ArtifactUsage>(usage), std::string("\"") + names[usage] + "\"");
    }
}

TEST(ArtifactUsageJsonTest, UsagesWithoutANameAreRefusedBothWays) {
    // -1 and 11 lie just outside the named range 0..10, and writing them throws instead of
    // producing a number.
    for (const int usage : {-1, 11}) {
        EXPECT_THROW(Serializer<ArtifactUsage>::serialize(static_cast<ArtifactUsage>(usage)),
                     std::invalid_argument);
    }
    // Reading accepts only the exact lower-case name: wrong case, an empty string, the bare number
    // of a valid usage (3) and null are all refused.
    for (const char* input : {R"("Virtual_wall")", R"("")", "3", "null"}) {
        expectJsonRejected<ArtifactUsage, std::invalid_argument>(input, "value");
    }
}

TEST(RectangleAreaJsonTest, LegacyTypeIsWrittenForMaintenanceAndTypedScheduleAreasOnly) {
    RectangleArea typedSchedule = make_area(4, ArtifactUsageScheduleArea);
    // The rectangle_area_type metadata entry is what makes a schedule area carry a "type" member
    // when written.
    typedSchedule.metadata.set("rectangle_area_type", std::uint32_t{7});

    // Forbidden and plain schedule areas get no "type", a maintenance area gets "type":0, and the
    // typed schedule area gets its stored 7.
    expectJsonForm(make_area(1, ArtifactUsageForbiddenArea),
                   area_text(1, "forbidden_area", "null"));
    expectJsonForm(make_area(2, ArtifactUsageMaintenanceArea),
                   area_text(2, "maintenance_area", "null", "0"));
    expectJsonForm(make_area(3, ArtifactUsageScheduleArea), area_text(3, "schedule_area", "null"));
    // Typed metadata values keep the line feed of their stored JSON text.
    expectJsonForm(typedSchedule,
                   area_text(4, "schedule_area", R"({"rectangle_area_type":"7\n"})", "7"));
}

TEST(RectangleAreaJsonTest, ReaderFallbacks) {
    struct Row {
        std::string input;
        std::string readsAs;
    };
    // The last row shows what a bare id reads as: a zero rectangle, maintenance usage with its
    // type 0, and null metadata.
    const Row rows[] = {
        // The legacy form: "area" and a numeric "type" that names a schedule area's type.
        {R"({"id":5,"area":)" + kRect + R"(,"type":7})",
         area_text(5, "schedule_area", R"({"rectangle_area_type":"7\n"})", "7")},
        {R"({"id":1,"rect":)" + kRect + R"(,"type":0})",
         area_text(1, "maintenance_area", "null", "0")},
        // "usage" wins over "type", and "metadata" is read only with "usage".
        {R"({"id":1,"rect":)" + kRect + R"(,"usage":"poi","type":7,"metadata":{"a":"b"}})",
         area_text(1, "poi", R"({"a":"b"})")},
        {R"({"id":1})", R"({"id":1,"rect":{"sx":0.0,"sy":0.0,"ex":0.0,"ey":0.0,"halfwidth":0.0},
                           "usage":"maintenance_area","metadata":null,"type":0})"},
    };
    // Each input must read to the object whose written form is the row's readsAs text.
    for (const Row& row : rows) {
        expectJsonReadsAs<RectangleArea>(row.input, row.readsAs);
    }
    // An unknown usage name is refused rather than falling back to the maintenance default.
    expectJsonRejected<RectangleArea, std::invalid_argument>(R"({"id":1,"usage":"lake"})", "value");
}

TEST(RectangleAreaJsonTest, ReadAreasHaveTheirBoundsAndConstructorsComputeThem) {
    const std::string text = area_text(1, "forbidden_area", "null");
    const RectangleArea read = Serializer<RectangleArea>::deserialize(parse_json(text));
    const RectangleArea built(ArtifactUsageForbiddenArea, core::Point(0, 0), core::Point(2, 0), 1);
    // The half-width widens the segment on both sides: (0,0)-(2,0) with 1 spans x 0..2 and y
    // -1..1, giving x 0, y -1, width 2, height 2, for both the read and the constructed area.
    for (const RectangleArea* area : {&read, &built}) {
        EXPECT_FLOAT_EQ(area->rect.x(), 0);
        EXPECT_FLOAT_EQ(area->rect.y(), -1);
        EXPECT_FLOAT_EQ(area->rect.width(), 2);
        EXPECT_FLOAT_EQ(area->rect.height(), 2);
    }
    // A default-constructed area has maintenance usage, the same default the reader gives a bare
    // id.
    EXPECT_EQ(RectangleArea().usage, ArtifactUsageMaintenanceArea);
}

TEST(RegionJsonTest, FourCornersAndAnUnsignedNumber) {
    Region region;
    region.id() = 3;
    region.label() = "hall";
    region.points() = {Eigen::Vector2f(0, 0), Eigen::Vector2f(1, 0), Eigen::Vector2f(1, 1),
                       Eigen::Vector2f(0, 1)};
    region.rad() = 0.5f;
    region.type() = -2;
    region.number() = 9;
    const std::string corners =
        R"([{"x":0.0,"y":0.0},{"x":1.0,"y":0.0},{"x":1.0,"y":1.0},{"x":0.0,"y":1.0}])";
    expectJsonForm(region, R"({"id":3,"label":"hall","points":)" + corners +
                               R"(,"rad":0.5,"type":-2,"number":9})");

    // A negative number goes out as its unsigned writing and must come back unchanged.
    region.number() = -1;
    // 4294967295 is -1 written as a 32-bit unsigned value.
    expectJsonForm(region, R"({"id":3,"label":"hall","points":)" + corners +
                               R"(,"rad":0.5,"type":-2,"number":4294967295})");

    // Drops the closing bracket of corners and appends a fifth point, giving a five-corner list.
    const std::string fifth = corners.substr(0, corners.size() - 1) + R"(,{"x":9.0,"y":9.0}])";
    // The reader keeps only the first four corners, so the fifth point is dropped.
    expectJsonReadsAs<Region>(
        R"({"id":3,"label":"hall","points":)" + fifth + R"(,"rad":0.5,"type":-2,"number":9})",
        R"({"id":3,"label":"hall","points":)" + corners + R"(,"rad":0.5,"type":-2,"number":9})");
    // A region whose list has a single corner, and one with only an id, are both refused with
    // std::invalid_argument.
    expectJsonRejected<Region, std::invalid_argument>(R"({"id":3,"points":[{"x":1,"y":1}]})");
    expectJsonRejected<Region, std::invalid_argument>(R"({"id":3})");
}

}  // namespace
}  // namespace vexa::features::artifact_provider
