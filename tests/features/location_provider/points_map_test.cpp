/*
 * Tests the points map: a list of PointPDF entries that also presents a bitmap raster of discs
 * around each point, with its stream form, reader rules, casting and clear. The raster is rebuilt
 * on demand: the area shows the last rebuild until an accessor such as getMapDimension or
 * getMapData runs, and writing through operator[] marks it stale. Each disc is padded by its
 * radius plus one 0.05 cell on every side. A raster too large, or one at zero resolution, makes
 * those accessors throw length_error.
 */
#include "features/location_provider/points_map.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "features/location_provider/bitmap_map.h"
#include "features/location_provider/map_caster.h"
#include "map_stream_fixture.h"
#include "support/byte_builder.h"

namespace vexa::features::location_provider {
namespace {

using vexa::test::ByteBuilder;

PointPDF make_point(std::uint32_t id, double x, double y, float radius,
                    std::vector<std::string> tags = {}) {
    PointPDF point;
    point.id() = id;
    // z is always 0 here, and radius becomes the circular error probability.
    point.location() = core::Location(x, y, 0);
    point.circular_error_probability() = radius;
    point.tags() = std::move(tags);
    return point;
}

// Timestamp defaults to 9, and points are put in through operator[] after resize.
PointsMap make_map(const std::vector<PointPDF>& points, std::uint64_t timestamp = 9) {
    PointsMap map = PointsMap::createMap(timestamp);
    map.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        map[i] = points[i];
    }
    return map;
}

TEST(PointsMapTest, RasterOfOnePointIsTheTwelveCellDisc) {
    const PointsMap map = make_map({make_point(1, 1, 1, 0.1f)});

    // Point (1,1) with radius 0.1: the edges are 1 - 0.1 - 0.05 = 0.85 and 1 + 0.1 + 0.05 = 1.15,
    // so the area is 0.3 across, or six cells of 0.05.
    ASSERT_EQ(map.getMapDimension(), Eigen::Vector2i(6, 6));
    EXPECT_NEAR(map.getMapArea().x(), 0.85, 1e-6);
    EXPECT_NEAR(map.getMapArea().y(), 0.85, 1e-6);
    EXPECT_NEAR(map.getMapArea().width(), 0.3, 1e-6);
    EXPECT_NEAR(map.getMapArea().height(), 0.3, 1e-6);
    // The position equals the area origin.
    EXPECT_EQ(map.getMapPosition(), Eigen::Vector2f(map.getMapArea().x(), map.getMapArea().y()));

    // Twelve cells of 255 form the disc: the middle two of rows 1 and 4 and the middle four of
    // rows 2 and 3.
    const std::vector<std::string> expected = {
        "......",  //
        "..##..",  //
        ".####.",  //
        ".####.",  //
        "..##..",  //
        "......",
    };
    const Bytes& cells = map.getMapData();
    ASSERT_EQ(cells.size(), 36u);
    for (int row = 0; row < 6; ++row) {
        std::string line;
        for (int column = 0; column < 6; ++column) {
            // Cells are row-major, six to a row.
            const std::uint8_t cell = cells[row * 6 + column];
            EXPECT_TRUE(cell == 0 || cell == 255);
            line += cell == 255 ? '#' : '.';
        }
        EXPECT_EQ(line, expected[row]) << "row " << row;
    }
}

TEST(PointsMapTest, RasterSpansEveryDiscAndIsRebuiltAfterElementAccess) {
    PointsMap map = make_map({make_point(1, 0, 0, 0.1f), make_point(2, 1.2, 0.5, 0.2f)});
    // The area is that of the last rebuild: nothing has asked for the raster yet.
    EXPECT_EQ(map.getMapArea().width(), 0);

    // This call triggers the rebuild that the area checks after it see.
    const Eigen::Vector2i before = map.getMapDimension();
    EXPECT_NEAR(map.getMapArea().x(), -0.15, 1e-6);
    EXPECT_NEAR(map.getMapArea().y(), -0.15, 1e-6);
    // Left edge 0 - 0.1 - 0.05 = -0.15 and right edge 1.2 + 0.2 + 0.05 = 1.45, so the width is
    // 1.6.
    EXPECT_NEAR(map.getMapArea().width(), 1.4 + 0.05 + 0.15, 1e-6);
    EXPECT_NEAR(map.getMapArea().height(), 0.7 + 0.05 + 0.15, 1e-6);

    // The area still reports 1.6 until getMapDimension rebuilds, which moves the right edge to 2 +
    // 0.2 + 0.05 = 2.25 and the width to 2.4.
    map[1].location().x() = 2;
    EXPECT_NEAR(map.getMapArea().width(), 1.6, 1e-6);
    EXPECT_GT(map.getMapDimension().x(), before.x());
    EXPECT_NEAR(map.getMapArea().width(), 2.4, 1e-6);
}

TEST(PointsMapTest, EmptyMapHasNoRaster) {
    const PointsMap map = PointsMap::createMap(3);
    EXPECT_EQ(map.getMapDimension(), Eigen::Vector2i(0, 0));
    EXPECT_TRUE(map.getMapData().empty());
    EXPECT_EQ(map.getMapResolution(), Eigen::Vector2f(0.05f, 0.05f));
    EXPECT_EQ(map.getMapTimestamp(), 3u);
    EXPECT_EQ(map.getMapType(), MapTypePoints);
}

TEST(PointsMapTest, OversizedRasterIsRefusedAndTheMapKeepsItsPoints) {
    // Points 2000 apart on both axes would need more than 40000 cells of 0.05 on each side.
    const PointsMap wide = make_map({make_point(1, 0, 0, 0), make_point(2, 2000, 2000, 0)});
    EXPECT_THROW(wide.getMapData(), std::length_error);
    // The throw leaves both points in place.
    EXPECT_EQ(wide.size(), 2u);

    PointsMap fine = make_map({make_point(1, 0, 0, 1)});
    // getMapResolution gives a writable reference, and zero resolution is refused the same way.
    fine.getMapResolution() = Eigen::Vector2f(0, 0);
    EXPECT_THROW(fine.getMapDimension(), std::length_error);
    // The bitmap view of such a map cannot be written, and says so instead of throwing.
    EXPECT_TRUE(written_bytes(Map(wide), false).empty());
}

TEST(PointsMapTest, StreamFormListsPointsWithSixteenBitTagCounts) {
    const PointsMap map =
        make_map({make_point(7, 1.5, -2, 0.25f, {"a", "bc"}), make_point(8, 0, 0, 0)}, 42);
    // Timestamp, resolution and count, then for each point the id, float x, y and radius, a 16-bit
    // tag count and each tag as a 16-bit length with its bytes; z is not written.
    const Bytes form = ByteBuilder()
                           .add(std::uint64_t{42})
                           .add(0.05f)
                           .add(std::uint32_t{2})
                           .add(std::uint32_t{7})
                           .add(1.5f)
                           .add(-2.0f)
                           .add(0.25f)
                           .add(std::uint16_t{2})
                           .add(std::uint16_t{1})
                           .raw("a")
                           .add(std::uint16_t{2})
                           .raw("bc")
                           .add(std::uint32_t{8})
                           .add(0.0f)
                           .add(0.0f)
                           .add(0.0f)
                           .add(std::uint16_t{0})
                           .bytes();
    EXPECT_EQ(written_bytes(map), form);

    PointsMap back;
    ASSERT_TRUE(read_bytes(back, form));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back.getMapTimestamp(), 42u);
    EXPECT_EQ(back[0], make_point(7, 1.5, -2, 0.25f, {"a", "bc"}));
    EXPECT_EQ(back[1], make_point(8, 0, 0, 0));

    // Each proper prefix must read as false into a fresh handle.
    expect_every_truncation_fails<PointsMap>(form);
}

TEST(PointsMapTest, ReadClearsFirstDropsZAndTakesTheResolution) {
    PointsMap source = make_map({make_point(1, 2, 3, 0.5f)});
    // z = 4 and a resolution of 0.1 by 0.2 are set on the source before it is written.
    source[0].location().z() = 4;
    source.getMapResolution() = Eigen::Vector2f(0.1f, 0.2f);

    PointsMap target = make_map({make_point(5, 0, 0, 1), make_point(6, 0, 0, 1)});
    // Reading replaces both existing points with the single point read.
    ASSERT_TRUE(read_bytes(target, written_bytes(source)));
    ASSERT_EQ(target.size(), 1u);
    EXPECT_EQ(target[0].location(), core::Location(2, 3, 0));
    // The form holds one resolution float, so 0.1 ends up on both axes, and z reads back as 0.
    EXPECT_EQ(target.getMapResolution(), Eigen::Vector2f(0.1f, 0.1f));
}

TEST(PointsMapTest, TagLimitsOfTheWriter) {
    // 255 one-byte tags, the most the writer accepts.
    const PointsMap most = make_map({make_point(1, 0, 0, 0, std::vector<std::string>(255, "t"))});
    const Bytes form = written_bytes(most);
    // Timestamp, resolution, count, id, x, y, radius, then the 16-bit tag count.
    EXPECT_EQ(form[8 + 4 + 4 + 16], 255);
    EXPECT_EQ(form[8 + 4 + 4 + 17], 0);

    // 256 tags fail, as does a single tag of 65536 bytes, while 65535 bytes fits the 16-bit
    // length.
    written_bytes(make_map({make_point(1, 0, 0, 0, std::vector<std::string>(256, "t"))}), false);
    written_bytes(make_map({make_point(1, 0, 0, 0, {std::string(65536, 'x')})}), false);
    written_bytes(make_map({make_point(1, 0, 0, 0, {std::string(65535, 'x')})}), true);
}

TEST(PointsMapTest, ReadingIntoAnotherTypeFailsAndLeavesItUntouched) {
    BitmapMap bitmap = BitmapMap::createMap();
    bitmap.setMapData(1, 2, 1, 1, 0.5f, {3}, 4);
    // Only the readers themselves rebind a handle; this one puts the bitmap behind a points
    // handle the way a mixed-up caller would through a generic map.
    struct MisboundPointsMap : PointsMap {
        // The subclass reaches bindImpl_ to put a bitmap implementation behind a PointsMap handle.
        explicit MisboundPointsMap(const Map& map) { bindImpl_(map.getImpl()); }
    } misbound(bitmap);

    // The read fails and leaves the bitmap's data and timestamp as they were, and writing through
    // the handle fails with no bytes.
    EXPECT_FALSE(read_bytes(misbound, written_bytes(make_map({make_point(1, 0, 0, 0)}))));
    EXPECT_EQ(bitmap.getMapData(), Bytes{3});
    EXPECT_EQ(bitmap.getMapTimestamp(), 4u);
    EXPECT_TRUE(written_bytes(misbound, false).empty());
}

TEST(PointsMapTest, CasterSharesAPointsImplementation) {
    const Map map = make_map({make_point(1, 0, 0, 0)});
    const PointsMap points = detail::map_caster<PointsMap>::cast(map);
    // A handle on the same implementation; a bitmap source gives an empty handle.
    EXPECT_EQ(points.getImpl(), map.getImpl());
    EXPECT_FALSE(detail::map_caster<PointsMap>::cast(BitmapMap::createMap()));
}

TEST(PointsMapTest, ClearKeepsResolutionAndAreaOrigin) {
    PointsMap map = make_map({make_point(1, 1, 1, 0.1f)});
    map.getMapResolution() = Eigen::Vector2f(0.1f, 0.1f);
    const float x = map.getMapArea().x();
    // clear zeroes the points, the timestamp from make_map, the area width and the dimension, but
    // keeps the resolution and the area's x origin.
    map.clear();
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(map.getMapTimestamp(), 0u);
    EXPECT_EQ(map.getMapResolution(), Eigen::Vector2f(0.1f, 0.1f));
    EXPECT_FLOAT_EQ(map.getMapArea().x(), x);
    EXPECT_EQ(map.getMapArea().width(), 0);
    EXPECT_EQ(map.getMapDimension(), Eigen::Vector2i(0, 0));
}

}  // namespace
}  // namespace vexa::features::location_provider
