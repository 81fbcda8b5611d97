/*
 * Tests the rectangle-area map: its versioned stream form, what the reader tolerates or rejects,
 * clear, area extraction and casting. form_with_version builds the bytes of make_map's single area
 * with the version word as a parameter, so the same form serves the exact-write check and the
 * reading of other version words. Each area is stored as a start point, an end point and a
 * half-width, from which the reader recomputes a cached bounding rectangle.
 */
#include "features/location_provider/rectangle_area_map.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "features/location_provider/bitmap_map.h"
#include "features/location_provider/map_caster.h"
#include "map_stream_fixture.h"
#include "support/byte_builder.h"

namespace vexa::features::location_provider {
namespace {

using artifact_provider::ArtifactUsage;
using artifact_provider::RectangleArea;
using vexa::test::ByteBuilder;

RectangleArea make_area(std::uint32_t id, ArtifactUsage usage) {
    // A segment from (0,0) to (2,0) with half-width 0.5.
    RectangleArea area(usage, core::Point(0, 0), core::Point(2, 0), 0.5f);
    area.id = id;
    return area;
}

RectangleAreaMap make_map() {
    RectangleAreaMap map = RectangleAreaMap::createMap(42);
    map.Id() = "floor-2";
    RectangleArea area = make_area(5, artifact_provider::ArtifactUsageScheduleArea);
    area.metadata.set("name", "desk");
    map.addRectangleAreas({area});
    return map;
}

Bytes form_with_version(std::uint32_t version) {
    // Timestamp, counted map id, version and area count; then the area id, start x and y, end x
    // and y, half-width, a 32-bit usage word, a metadata entry count and each key and value
    // counted.
    return ByteBuilder()
        .add(std::uint64_t{42})
        .counted("floor-2")
        .add(version)
        .add(std::uint32_t{1})
        .add(std::uint32_t{5})
        .add(0.0f)
        .add(0.0f)
        .add(2.0f)
        .add(0.0f)
        .add(0.5f)
        .add(std::uint32_t{2})
        .add(std::uint32_t{1})
        .counted("name")
        .counted("desk")
        .bytes();
}

TEST(RectangleAreaMapTest, StreamFormCarriesIdVersionAndAreas) {
    const Bytes form = form_with_version(RectangleAreaMap::Version);
    EXPECT_EQ(written_bytes(make_map()), form);

    RectangleAreaMap back;
    ASSERT_TRUE(read_bytes(back, form));
    EXPECT_EQ(back.getMapTimestamp(), 42u);
    EXPECT_EQ(back.Id(), "floor-2");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], make_map()[0]);
    // The cached bounds are recomputed from the values read.
    EXPECT_FLOAT_EQ(back[0].rect.x(), 0);
    // The bounds run along the segment, 2 long, and extend 0.5 either side of y = 0, giving y =
    // -0.5 and height 1.
    EXPECT_FLOAT_EQ(back[0].rect.y(), -0.5f);
    EXPECT_FLOAT_EQ(back[0].rect.width(), 2);
    EXPECT_FLOAT_EQ(back[0].rect.height(), 1);

    expect_every_truncation_fails<RectangleAreaMap>(form);
}

TEST(RectangleAreaMapTest, AnyVersionWordAndAnyUsageReadAsWritten) {
    // Version 7 is not RectangleAreaMap::Version, yet the form still reads.
    Bytes form = form_with_version(7);
    // Usage 42 is outside the artifact usages; the reader stores it unchecked.
    form[8 + 4 + 7 + 4 + 4 + 4 + 20] = 42;
    RectangleAreaMap back;
    ASSERT_TRUE(read_bytes(back, form));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(static_cast<int>(back[0].usage), 42);
    EXPECT_EQ(back[0].metadata.get("name"), "desk");
}

TEST(RectangleAreaMapTest, ARepeatedMetadataKeyKeepsTheLastValue) {
    const Bytes form = ByteBuilder()
                           .add(std::uint64_t{0})
                           .counted("")
                           .add(std::uint32_t{1})
                           .add(std::uint32_t{1})
                           .add(std::uint32_t{1})
                           .add(0.0f)
                           .add(0.0f)
                           .add(1.0f)
                           .add(0.0f)
                           .add(0.5f)
                           .add(std::uint32_t{4})
                           .add(std::uint32_t{2})
                           .counted("k")
                           .counted("first")
                           .counted("k")
                           .counted("second")
                           .bytes();
    RectangleAreaMap back;
    ASSERT_TRUE(read_bytes(back, form));
    // Two entries under key k; the later value replaces the earlier one.
    EXPECT_EQ(back[0].metadata.get("k"), "second");
}

TEST(RectangleAreaMapTest, ImpossibleAreaCountReadsFalse) {
    const Bytes form = ByteBuilder()
                           .add(std::uint64_t{0})
                           .counted("")
                           .add(std::uint32_t{1})
                           .add(std::uint32_t{0xFFFFFFFF})
                           .bytes();
    RectangleAreaMap back;
    // 0xFFFFFFFF areas declared with nothing after them; the read fails and leaves no areas.
    EXPECT_FALSE(read_bytes(back, form));
    EXPECT_EQ(back.size(), 0u);
}

TEST(RectangleAreaMapTest, ClearKeepsIdAndTimestampAndGeometryIsZero) {
    RectangleAreaMap map = make_map();
    // clear drops the areas but keeps the id floor-2 and the timestamp 42.
    map.clear();
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(map.Id(), "floor-2");
    EXPECT_EQ(map.getMapTimestamp(), 42u);
    EXPECT_EQ(map.getMapDimension(), Eigen::Vector2i(0, 0));
    EXPECT_TRUE(map.getMapData().empty());
    EXPECT_EQ(map.getMapType(), MapTypeRectangleAreas);
}

TEST(RectangleAreaMapTest, GetRectangleAreasReplacesTheOutput) {
    RectangleAreaMap map = make_map();
    map.addRectangleAreas({make_area(6, artifact_provider::ArtifactUsageForbiddenArea)});
    // out starts with five default areas and ends with exactly the map's two, so it is replaced
    // rather than appended to.
    std::vector<RectangleArea> out(5);
    map.getRectangleAreas(out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].id, 5u);
    EXPECT_EQ(out[1].id, 6u);

    // resize(1) cuts the two areas down to one.
    map.resize(1);
    EXPECT_EQ(map.size(), 1u);
}

TEST(RectangleAreaMapTest, CasterAndWriterKeepToRectangleAreaMaps) {
    const Map map = make_map();
    // The cast shares the implementation; a bitmap source gives an empty handle, and writing that
    // handle fails with no bytes.
    EXPECT_EQ(detail::map_caster<RectangleAreaMap>::cast(map).getImpl(), map.getImpl());
    const RectangleAreaMap none =
        detail::map_caster<RectangleAreaMap>::cast(BitmapMap::createMap());
    EXPECT_FALSE(none);
    EXPECT_TRUE(written_bytes(none, false).empty());
}

}  // namespace
}  // namespace vexa::features::location_provider
