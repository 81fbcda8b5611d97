/*
 * Checks MapPackage's binary form against memory streams, a capacity-limited stream and /dev/full.
 * A package is a ten-byte header followed by a body in the form of the map's type; the header
 * holds two one-byte flags (hasMap, partially) and then type and kind as 32-bit integers.
 * writeToStream returns false when it writes no body and throws when the header cannot be written
 * whole. readFromStream refuses types 4 and -1 six bytes in and kinds 30 and 60 after the full
 * header. readFromBytes, which works on a vector in place, must agree with the stream reader on
 * every input tried.
 */
#include "vexa/robot_platforms/detail/objects/map_package.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "features/location_provider/bitmap_map.h"
#include "features/location_provider/image_features_map.h"
#include "features/location_provider/map_caster.h"
#include "features/location_provider/points_map.h"
#include "features/location_provider/rectangle_area_map.h"
#include "support/byte_builder.h"
#include "system/io/file_stream.h"
#include "system/io/memory_read_stream.h"
#include "system/io/memory_write_stream.h"

namespace vexa::robot_platforms::detail::objects {
namespace {

namespace lp = features::location_provider;
typedef std::vector<std::uint8_t> Bytes;

// Returns the bytes even when the write fails, so a test can inspect what a refused write left
// behind; the write's result must equal expectedResult.
Bytes written(const MapPackage& package, bool expectedResult) {
    system::io::MemoryWriteStream out(0);
    EXPECT_EQ(package.writeToStream(out), expectedResult);
    return Bytes(out.buffer(), out.buffer() + out.size());
}

// Reads the bytes into `package` and reports the result and how many bytes the read took.
bool read_into(MapPackage& package, const Bytes& bytes, std::uint64_t* consumed = nullptr) {
    // The stream gets its own copy of the bytes, and the caller's vector stays as it was.
    system::io::MemoryReadStream in{Bytes(bytes)};
    const bool ok = package.readFromStream(in);
    // tell() after the read is where the reader stopped; the refusal cases compare it with how far
    // each input should get.
    if (consumed != nullptr) {
        *consumed = in.tell();
    }
    return ok;
}

// Returns the builder rather than its bytes, so the expected body fields can be chained after the
// header.
test::ByteBuilder header(bool hasMap, bool partially, std::int32_t type, std::int32_t kind) {
    vexa::test::ByteBuilder bytes;
    bytes.add<std::uint8_t>(hasMap).add<std::uint8_t>(partially).add(type).add(kind);
    return bytes;
}

// A 3 by 2 grid at (1.5, -2.0) with resolution 0.05, whose six cells run from 0 to 255.
lp::BitmapMap small_bitmap() {
    lp::BitmapMap map = lp::BitmapMap::createMap();
    map.setMapData(1.5f, -2.0f, 3, 2, 0.05f, {0, 10, 20, 30, 40, 255}, 0);
    return map;
}

// A query package carries no map, so only the ten header bytes are written, with both flag bytes
// zero, and the call returns false.
TEST(MapPackageBinaryTest, QueryPackageWritesItsHeaderOnly) {
    EXPECT_EQ(written(MapPackage(lp::MapTypeImageFeatures, lp::MapKindDbowMap), false),
              (Bytes{0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x32, 0x00, 0x00, 0x00}));
}

TEST(MapPackageBinaryTest, BitmapUploadRoundTrips) {
    const lp::BitmapMap map = small_bitmap();
    const Bytes bytes =
        written(MapPackage(map, lp::MapTypeBitmap8Bit, lp::MapKindSweepMap, false), true);
    // Body fields in write order: position x and y, width 3 and height 2 as 32-bit integers, the
    // resolution, and then the six cells as a counted run.
    const Bytes expected = header(true, false, 0, 10)
                               .add(1.5f)
                               .add(-2.0f)
                               .add<std::int32_t>(3)
                               .add<std::int32_t>(2)
                               .add(0.05f)
                               .counted(Bytes{0, 10, 20, 30, 40, 255})
                               .bytes();
    EXPECT_EQ(bytes, expected);

    // Reading the same bytes back restores every header field and the grid's position, size,
    // resolution and cells.
    MapPackage read;
    ASSERT_TRUE(read_into(read, bytes));
    EXPECT_TRUE(read.hasMap);
    EXPECT_FALSE(read.partially);
    EXPECT_EQ(read.type, lp::MapTypeBitmap8Bit);
    EXPECT_EQ(read.kind, lp::MapKindSweepMap);
    ASSERT_TRUE(read.map);
    EXPECT_EQ(read.map.getMapPosition(), Eigen::Vector2f(1.5f, -2.0f));
    EXPECT_EQ(read.map.getMapDimension(), Eigen::Vector2i(3, 2));
    EXPECT_EQ(read.map.getMapResolution().x(), 0.05f);
    EXPECT_EQ(read.map.getMapData(), (Bytes{0, 10, 20, 30, 40, 255}));
}

// Points, image-features and rectangle-area maps each round-trip under their own header type with
// partially set. Only the type and the read map's type are compared, not their contents.
TEST(MapPackageBinaryTest, TypedMapsTravelInTheirOwnForms) {
    const struct {
        lp::Map map;
        lp::MapType type;
    } cases[] = {{lp::PointsMap::createMap(7), lp::MapTypePoints},
                 {lp::ImageFeaturesMap::createMap(7), lp::MapTypeImageFeatures},
                 {lp::RectangleAreaMap::createMap(7), lp::MapTypeRectangleAreas}};
    for (const auto& c : cases) {
        const Bytes bytes = written(MapPackage(c.map, c.type, lp::MapKindMarkerMap, true), true);
        MapPackage read;
        ASSERT_TRUE(read_into(read, bytes)) << c.type;
        EXPECT_TRUE(read.partially);
        EXPECT_EQ(read.type, c.type);
        ASSERT_TRUE(read.map) << c.type;
        EXPECT_EQ(read.map.getMapType(), c.type);
    }
}

// A bitmap under a Points header writes the header, with hasMap set, and no body, so the call
// returns false. Type 4, which the reader refuses, also writes no body, and there only the false
// return is checked.
TEST(MapPackageBinaryTest, MapOfAnotherTypeThanTheHeaderWritesNoBody) {
    const Bytes bytes =
        written(MapPackage(small_bitmap(), lp::MapTypePoints, lp::MapKindSweepMap, false), false);
    EXPECT_EQ(bytes, header(true, false, 1, 10).bytes());
    written(MapPackage(small_bitmap(), static_cast<lp::MapType>(4), lp::MapKindSweepMap, false),
            false);
}

// A stream that takes `capacity` bytes and then refuses every write.
class FullStream : public system::io::MemoryWriteStream {
public:
    explicit FullStream(std::size_t capacity) : MemoryWriteStream(0), capacity_(capacity) {}
    // Refuses a whole write, returning 0, once it would pass the capacity, so a write never lands
    // in part.
    int write(const void* buffer, std::size_t length) override {
        return size() + length > capacity_ ? 0 : MemoryWriteStream::write(buffer, length);
    }

private:
    std::size_t capacity_;
};

TEST(MapPackageBinaryTest, AStreamThatRefusesTheHeaderThrowsAndOneThatRefusesTheBodyWritesFalse) {
    const MapPackage upload(small_bitmap(), lp::MapTypeBitmap8Bit, lp::MapKindSweepMap, false);
    // With room for 0 or 9 bytes, the ten-byte header cannot be written whole, which throws. With
    // room for exactly 10, the header lands and the first body field is refused, so the call
    // returns false and the stream stays at 10 bytes.
    for (const std::size_t capacity : {0, 9}) {
        FullStream stream(capacity);
        EXPECT_THROW(upload.writeToStream(stream), std::runtime_error) << capacity;
    }
    FullStream headerOnly(10);
    EXPECT_FALSE(upload.writeToStream(headerOnly));
    EXPECT_EQ(headerOnly.size(), 10u);
}

// A package within the C library's buffer is refused only when the file is closed; a larger one
// while its body is written.
TEST(MapPackageBinaryTest, APackageWrittenToAFullDiskIsReportedLost) {
    for (const int cells : {6, 1 << 20}) {
        SCOPED_TRACE(cells);
        lp::BitmapMap map = lp::BitmapMap::createMap();
        map.setMapData(0.0f, 0.0f, cells, 1, 0.05f, Bytes(static_cast<std::size_t>(cells), 7), 0);
        system::io::FileStream file;
        // /dev/full opens for writing but fails every write that reaches it with no space left on
        // the device.
        ASSERT_TRUE(file.open("/dev/full", system::io::OpenFileModeWrite));
        const bool written =
            MapPackage(map, lp::MapTypeBitmap8Bit, lp::MapKindSweepMap, false).writeToStream(file);
        // Worked cases: 6 is below 1000, so a successful write is expected; 1 << 20, that is
        // 1048576 cells, is above it, so a failed write is expected. The bound only has to lie
        // between the two sizes.
        EXPECT_EQ(written, cells < 1000);
        // Both packages must report the loss at the checked close, because the buffered bytes are
        // refused when they are flushed.
        EXPECT_FALSE(file.closeChecked());
    }
}

TEST(MapPackageBinaryTest, RefusedHeadersAndShortStreamsReadFalse) {
    const Bytes bitmapBody = written(
        MapPackage(small_bitmap(), lp::MapTypeBitmap8Bit, lp::MapKindSweepMap, false), true);
    // The type is checked as soon as it is read, six bytes in (two flags and four type bytes),
    // before the kind is read. A kind is refused only after the full ten-byte header. Five bytes
    // end inside the type field, and a body one byte short is read up to its end before it fails.
    const struct {
        const char* name;
        Bytes bytes;
        std::uint64_t consumed;
    } cases[] = {
        {"kind 60", header(true, false, 0, 60).bytes(), 10},
        {"kind 30", header(true, false, 0, 30).bytes(), 10},
        {"type 4", header(true, false, 4, 10).bytes(), 6},
        {"type -1", header(true, false, -1, 10).bytes(), 6},
        {"five bytes", Bytes{1, 0, 0, 0, 0}, 5},
        {"body cut short", Bytes(bitmapBody.begin(), bitmapBody.end() - 1), bitmapBody.size() - 1},
    };
    for (const auto& c : cases) {
        MapPackage package;
        std::uint64_t consumed = 0;
        EXPECT_FALSE(read_into(package, c.bytes, &consumed)) << c.name;
        EXPECT_EQ(consumed, c.consumed) << c.name;
    }
}

// The header says hasMap is false, yet the reader still reads the Points body by its type: hasMap
// stays false while the map is filled.
TEST(MapPackageBinaryTest, BodyFollowsTheTypeWhateverHasMapSays) {
    vexa::test::ByteBuilder bytes = header(false, false, 1, 10);
    const Bytes points = written(
        MapPackage(lp::PointsMap::createMap(3), lp::MapTypePoints, lp::MapKindSweepMap, false),
        true);
    // Skips the ten-byte header of the written package, so only its Points body follows the
    // hand-built header.
    bytes.raw(std::string(points.begin() + 10, points.end()));

    MapPackage read;
    ASSERT_TRUE(read_into(read, bytes.bytes()));
    EXPECT_FALSE(read.hasMap);
    ASSERT_TRUE(read.map);
    EXPECT_EQ(read.map.getMapType(), lp::MapTypePoints);
}

// The package starts out holding the caller's map. Reading a one-cell map into it must change the
// package's cells to {9}, while the caller's map keeps its six cells.
TEST(MapPackageBinaryTest, ReadingNeverWritesIntoTheMapTheCallerShared) {
    const lp::BitmapMap callers = small_bitmap();
    MapPackage package(callers, lp::MapTypeBitmap8Bit, lp::MapKindSweepMap, false);

    lp::BitmapMap other = lp::BitmapMap::createMap();
    other.setMapData(0, 0, 1, 1, 1.0f, {9}, 0);
    ASSERT_TRUE(read_into(
        package,
        written(MapPackage(other, lp::MapTypeBitmap8Bit, lp::MapKindSweepMap, false), true)));
    EXPECT_EQ(package.map.getMapData(), Bytes{9});
    EXPECT_EQ(callers.getMapData(), (Bytes{0, 10, 20, 30, 40, 255}));
}

// The download path reads the reply body in place: whatever the bytes, it must read what the
// stream reader reads, and a bitmap's grid must be the body's cells, not the bytes before them.
TEST(MapPackageBinaryTest, ReadingFromBytesReadsWhatTheStreamReaderReads) {
    const Bytes bitmap =
        written(MapPackage(small_bitmap(), lp::MapTypeBitmap8Bit, lp::MapKindSweepMap, true), true);
    lp::BitmapMap empty = lp::BitmapMap::createMap();
    empty.setMapData(0, 0, 0, 0, 0.05f, {}, 0);
    Bytes trailing = bitmap;
    trailing.push_back(77);
    // The cell count raised past the cells that follow it.
    Bytes overcounted = bitmap;
    // Offset 30 is the header's 10 bytes plus the five 4-byte fields before the cells (two
    // position floats, two size integers and the resolution), so the write lands in the cell
    // count.
    overcounted[10 + 20] = 7;
    // The inputs are a bitmap, the same bitmap with a trailing byte, one with its count raised, an
    // empty 0 by 0 bitmap, Points and rectangle-area packages, a header with the refused kind 60,
    // and, added below, every proper prefix of the bitmap.
    std::vector<Bytes> bodies = {
        bitmap,
        trailing,
        overcounted,
        written(MapPackage(empty, lp::MapTypeBitmap8Bit, lp::MapKindExplorerMap, false), true),
        written(
            MapPackage(lp::PointsMap::createMap(7), lp::MapTypePoints, lp::MapKindMarkerMap, false),
            true),
        written(MapPackage(lp::RectangleAreaMap::createMap(7), lp::MapTypeRectangleAreas,
                           lp::MapKindMarkerMap, false),
                true),
        header(true, false, 0, 60).bytes(),
    };
    // Lengths 0 through size - 1 give every cut of the bitmap, the empty input included.
    for (std::size_t length = 0; length < bitmap.size(); ++length) {
        bodies.emplace_back(bitmap.begin(), bitmap.begin() + static_cast<std::ptrdiff_t>(length));
    }
    for (const Bytes& body : bodies) {
        SCOPED_TRACE(::testing::PrintToString(body));
        MapPackage streamed;
        const bool streamedOk = read_into(streamed, body);
        MapPackage inPlace;
        // readFromBytes works on the vector it is handed, so each try gets a fresh copy of the
        // body.
        Bytes bytes = body;
        ASSERT_EQ(inPlace.readFromBytes(bytes), streamedOk);
        // When the stream reader refuses, the only requirement is that the in-place reader refuses
        // too.
        if (!streamedOk) {
            continue;
        }
        EXPECT_EQ(inPlace.hasMap, streamed.hasMap);
        EXPECT_EQ(inPlace.partially, streamed.partially);
        EXPECT_EQ(inPlace.type, streamed.type);
        EXPECT_EQ(inPlace.kind, streamed.kind);
        ASSERT_TRUE(inPlace.map);
        EXPECT_EQ(inPlace.map.getMapType(), streamed.map.getMapType());
        // Only bitmaps have grid fields to compare; for the other types the check ends at the map
        // type.
        if (inPlace.type != lp::MapTypeBitmap8Bit) {
            continue;
        }
        // After a bitmap is read in place, the vector it was handed is left empty.
        EXPECT_TRUE(bytes.empty());
        EXPECT_EQ(inPlace.map.getMapPosition(), streamed.map.getMapPosition());
        EXPECT_EQ(inPlace.map.getMapDimension(), streamed.map.getMapDimension());
        EXPECT_EQ(inPlace.map.getMapResolution(), streamed.map.getMapResolution());
        EXPECT_EQ(inPlace.map.getMapArea().width(), streamed.map.getMapArea().width());
        EXPECT_EQ(inPlace.map.getMapData(), streamed.map.getMapData());
    }
}

}  // namespace
}  // namespace vexa::robot_platforms::detail::objects
