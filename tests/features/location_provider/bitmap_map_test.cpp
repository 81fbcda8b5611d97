/*
 * Tests the bitmap map handle: its stream form, how a read updates an implementation that other
 * handles share, row-major cell addressing, resize and clear, equality and casting. Most tests
 * start from make_grid and compare the bytes it writes with a form built field by field with
 * ByteBuilder. Copied handles share one implementation, so several tests check an effect through a
 * second handle rather than through the one that was changed.
 */
#include "features/location_provider/bitmap_map.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "features/location_provider/map_caster.h"
#include "map_stream_fixture.h"
#include "support/byte_builder.h"

namespace vexa::features::location_provider {
namespace {

using vexa::test::ByteBuilder;

BitmapMap make_grid() {
    BitmapMap map = BitmapMap::createMap();
    map.setMapData(-1.5f, 2.25f, 4, 2, 0.05f, {1, 2, 3, 4, 5, 6, 7, 8}, 77);
    return map;
}

// Float tolerance is needed because widths such as 4*0.05 are not exact in binary floating point.
void expect_area(const RectangleF& area, float x, float y, float width, float height) {
    EXPECT_FLOAT_EQ(area.x(), x);
    EXPECT_FLOAT_EQ(area.y(), y);
    EXPECT_FLOAT_EQ(area.width(), width);
    EXPECT_FLOAT_EQ(area.height(), height);
}

TEST(BitmapMapTest, StreamFormIsGeometryThenCountedCells) {
    // Position x and y, the two 32-bit dimensions, one resolution float, then the cell bytes
    // behind their count; no timestamp field.
    const Bytes form = ByteBuilder()
                           .add(-1.5f)
                           .add(2.25f)
                           .add(std::int32_t{4})
                           .add(std::int32_t{2})
                           .add(0.05f)
                           .counted(Bytes{1, 2, 3, 4, 5, 6, 7, 8})
                           .bytes();
    EXPECT_EQ(written_bytes(make_grid()), form);

    // A generic Map handle, so the type reported afterwards shows that the reader installs a
    // bitmap implementation in an empty handle.
    Map back;
    ASSERT_TRUE(read_bytes(back, form));
    ASSERT_EQ(back.getMapType(), MapTypeBitmap8Bit);
    EXPECT_EQ(back.getMapPosition(), Eigen::Vector2f(-1.5f, 2.25f));
    EXPECT_EQ(back.getMapDimension(), Eigen::Vector2i(4, 2));
    EXPECT_EQ(back.getMapResolution(), Eigen::Vector2f(0.05f, 0.05f));
    EXPECT_EQ(back.getMapData(), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    expect_area(back.getMapArea(), -1.5f, 2.25f, 4 * 0.05f, 2 * 0.05f);
    // The timestamp is not part of the form.
    EXPECT_EQ(back.getMapTimestamp(), 0u);

    // Each prefix, from zero bytes up to one byte short, is read into a fresh handle and must
    // fail.
    expect_every_truncation_fails<Map>(form);
}

TEST(BitmapMapTest, ReadingIntoABoundMapKeepsItsTimestampAndSharers) {
    BitmapMap map = make_grid();
    // sharer copies the handle, so it sees whatever the read does to the shared implementation.
    const Map sharer = map;
    // A freshly created map writes zero dimensions and no cells.
    const Bytes form = written_bytes(BitmapMap::createMap());
    ASSERT_TRUE(read_bytes(map, form));
    EXPECT_EQ(sharer.getMapDimension(), Eigen::Vector2i(0, 0));
    EXPECT_TRUE(sharer.getMapData().empty());
    // 77 survives because the form has no timestamp, and sharer sees the new geometry because the
    // read fills the existing implementation instead of replacing it.
    EXPECT_EQ(sharer.getMapTimestamp(), 77u);
}

TEST(BitmapMapTest, ACellCountBeyondTheStreamReadsFalseWithoutAllocatingIt) {
    // The cell count declared is far larger than the few bytes that follow it.
    const Bytes form = ByteBuilder()
                           .add(0.0f)
                           .add(0.0f)
                           .add(std::int32_t{65536})
                           .add(std::int32_t{65536})
                           .add(0.05f)
                           .add(std::uint32_t{0xFFFFFFFF})
                           .add(std::uint32_t{0})
                           .bytes();
    Map map;
    EXPECT_FALSE(read_bytes(map, form));
    // A capacity under 1 MiB shows the reader gave up before reserving the declared size.
    EXPECT_LT(map.getMapData().capacity(), 1u << 20);
}

TEST(BitmapMapTest, EmptyHandleWritesNothing) {
    // An empty handle writes nothing, and the write reports failure.
    EXPECT_TRUE(written_bytes(Map(), false).empty());
    EXPECT_FALSE(Map());
    // Two empty handles compare equal even across Map and BitmapMap.
    EXPECT_TRUE(Map() == BitmapMap());
    EXPECT_FALSE(make_grid() == Map());
    EXPECT_TRUE(make_grid() == make_grid());
    // Presence only: a map read back from the controller passes the check against the uploaded
    // one whatever its cells.
    BitmapMap other = make_grid();
    other.setCellRaw(0, 0, 9);
    EXPECT_TRUE(make_grid() == other);
}

TEST(BitmapMapTest, CellsAreAddressedRowMajorAndOutsideCellsAreIgnored) {
    BitmapMap map = BitmapMap::createMap();
    map.resize(Eigen::Vector2f(0, 0), Eigen::Vector2i(4, 2), 0.1f);
    // Row 1, column 3 in a grid four wide is index 1*4 + 3 = 7.
    map.setCellRaw(1, 3, 9);
    EXPECT_EQ(map.getMapData()[7], 9);
    EXPECT_EQ(map.getCellRaw(1, 3), 9);

    const Bytes before = map.getMapData();
    // Row 2 is past the two rows and column 4 past the four columns, so both writes are dropped
    // and both reads give 0.
    map.setCellRaw(2, 0, 5);
    map.setCellRaw(0, 4, 5);
    EXPECT_EQ(map.getMapData(), before);
    EXPECT_EQ(map.getCellRaw(2, 0), 0);
    EXPECT_EQ(map.getCellRaw(0, 4), 0);

    // setMapData does not check the length: a grid longer than its data must not write past it.
    map.setMapData(0, 0, 4, 2, 0.1f, {1, 2, 3}, 0);
    // Index 7 is past the three bytes, so the write is dropped and the read gives 0.
    map.setCellRaw(1, 3, 5);
    EXPECT_EQ(map.getMapData(), (Bytes{1, 2, 3}));
    EXPECT_EQ(map.getCellRaw(1, 3), 0);
    // Row 0, column 2 is index 2, the third byte, still inside the data.
    EXPECT_EQ(map.getCellRaw(0, 2), 3);
}

TEST(BitmapMapTest, ResizeKeepsLeadingBytesInPlaceAndSetsTheGeometry) {
    BitmapMap map = BitmapMap::createMap();
    map.setMapData(0, 0, 2, 2, 0.1f, {1, 2, 3, 4}, 5);
    map.resize(Eigen::Vector2f(1, 2), Eigen::Vector2i(3, 2), 0.5f);
    // Growing from four to six cells keeps bytes 1 to 4 at the same indices rather than re-laying
    // them out by row, and zero-fills the two new cells.
    EXPECT_EQ(map.getMapData(), (Bytes{1, 2, 3, 4, 0, 0}));
    EXPECT_EQ(map.getMapResolution(), Eigen::Vector2f(0.5f, 0.5f));
    // The new area starts at (1, 2) and is 3*0.5 = 1.5 wide and 2*0.5 = 1 high.
    expect_area(map.getMapArea(), 1, 2, 1.5f, 1);
    EXPECT_EQ(map.getMapTimestamp(), 5u);
}

TEST(BitmapMapTest, ClearKeepsPositionResolutionAndAreaOriginAndMoveKeepsTheArea) {
    BitmapMap map = make_grid();
    // Moving the position does not move the area, which keeps the make_grid origin.
    map.setMapPosition(3, 4);
    expect_area(map.getMapArea(), -1.5f, 2.25f, 0.2f, 0.1f);

    // clear zeroes dimensions, data, format, timestamp and the area size, but keeps the position,
    // the resolution and the area origin.
    map.clear();
    EXPECT_EQ(map.getMapPosition(), Eigen::Vector2f(3, 4));
    EXPECT_EQ(map.getMapResolution(), Eigen::Vector2f(0.05f, 0.05f));
    EXPECT_EQ(map.getMapDimension(), Eigen::Vector2i(0, 0));
    expect_area(map.getMapArea(), -1.5f, 2.25f, 0, 0);
    EXPECT_EQ(map.getMapTimestamp(), 0u);
    EXPECT_TRUE(map.getMapData().empty());
    EXPECT_EQ(map.getMapFormat(), 0);
}

TEST(BitmapMapTest, AreaReferenceWritesThroughToEverySharer) {
    const BitmapMap map = make_grid();
    const Map copy = map;
    // getMapArea gives a writable reference even through a const handle, and copy shares the
    // implementation, so -1.5 + 10 = 8.5 shows up through map.
    copy.getMapArea().x() += 10;
    EXPECT_FLOAT_EQ(map.getMapArea().x(), 8.5f);
}

TEST(BitmapMapTest, CasterSharesTheImplementationOrGivesAnEmptyHandle) {
    const Map map = make_grid();
    // The cast hands back a handle on the same implementation; an empty source gives an empty
    // handle.
    const BitmapMap bitmap = detail::map_caster<BitmapMap>::cast(map);
    EXPECT_EQ(bitmap.getImpl(), map.getImpl());
    EXPECT_FALSE(detail::map_caster<BitmapMap>::cast(Map()));
}

}  // namespace
}  // namespace vexa::features::location_provider
