/*
 * Checks the byte form that the diagnosis Serializer gives each value type, and what a read leaves
 * behind. formOf writes a value into a fresh memory stream and copies out the bytes. readFrom
 * reads bytes back into a caller-chosen start value, so the tests can see which parts of that
 * value a short or odd input leaves untouched. The forms cover little-endian integers and floats,
 * strings and byte vectors behind a 4-byte count, lists and maps whose entries are each tagged
 * 0x1E and closed by 0x00, log records, and lidar point lists packed as count, validity bits,
 * angles and valid distances.
 */
#include "system/diagnosis/serializer.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "message/lidar/lidar_scan_point_binary.h"
#include "system/io/memory_read_stream.h"
#include "system/io/memory_write_stream.h"

namespace vexa::system::diagnosis::serialization {
namespace {

using Bytes = std::vector<uint8_t>;
using message::lidar::LidarScanPoint;
using Points = std::vector<LidarScanPoint>;

// Copies exactly out.size() bytes from the stream's buffer, so the result holds only what this one
// write produced.
template <typename T>
Bytes formOf(const T& value) {
    io::MemoryWriteStream out;
    Serializer<T>::write(out, value);
    return Bytes(out.buffer(), out.buffer() + out.size());
}

// The start value defaults to T{}. Passing a filled value shows what a read keeps, such as labels
// or trailing elements.
template <typename T>
T readFrom(const Bytes& bytes, T value = T{}) {
    io::MemoryReadStream in(bytes.data(), bytes.size());
    Serializer<T>::read(in, value);
    return value;
}

LidarScanPoint point(float distance, float angle, bool valid) {
    LidarScanPoint p;
    p.distance = distance;
    p.angle = angle;
    p.valid = valid;
    return p;
}

// Each expected form is written out by hand. For example, u16 0x0106 stores its low byte first as
// 06 01, and 1.0f is 0x3F800000, stored as 00 00 80 3F. A lidar point is its distance and angle
// floats followed by one valid byte.
TEST(DiagnosisSerializerTest, ValuesHaveTheirRecordForm) {
    struct Case {
        const char* name;
        Bytes form;
        Bytes expected;
    };
    const Case cases[] = {
        {"u8", formOf<uint8_t>(8), {0x08}},
        {"u16", formOf<uint16_t>(0x0106), {0x06, 0x01}},
        {"u32", formOf<uint32_t>(0x00030002), {0x02, 0x00, 0x03, 0x00}},
        {"u64", formOf<uint64_t>(0x0000000600000004), {0x04, 0, 0, 0, 0x06, 0, 0, 0}},
        {"s16", formOf<int16_t>(-2), {0xFE, 0xFF}},
        {"double", formOf(1.0), {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"bool", formOf(true), {0x01}},
        {"empty string", formOf(std::string()), {0, 0, 0, 0}},
        {"string", formOf(std::string("hello")), {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'}},
        {"vector of strings",
         formOf(std::vector<std::string>{"hi", ""}),
         {2, 0, 0, 0, 2, 0, 0, 0, 'h', 'i', 0, 0, 0, 0}},
        {"empty list", formOf(std::list<std::string>{}), {0x00}},
        {"list",
         formOf(std::list<std::string>{"hello"}),
         {0x1E, 5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0x00}},
        {"map in key order",
         formOf(std::map<std::string, uint32_t>{{"b", 0x0007E110}, {"a", 1}}),
         {0x1E, 1, 0, 0, 0, 'a', 1, 0, 0, 0, 0x1E, 1, 0, 0, 0, 'b', 0x10, 0xE1, 0x07, 0, 0x00}},
        {"byte vector", formOf(Bytes{8, 9, 255, 254}), {4, 0, 0, 0, 8, 9, 255, 254}},
        {"empty byte vector", formOf(Bytes{}), {0, 0, 0, 0}},
        {"Vector2f", formOf(Eigen::Vector2f(1, 2)), {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40}},
        {"Vector3f",
         formOf(Eigen::Vector3f(3, 4, 5)),
         {0, 0, 0x40, 0x40, 0, 0, 0x80, 0x40, 0, 0, 0xA0, 0x40}},
        {"Vector2i", formOf(Eigen::Vector2i(-1, 2)), {0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}},
        {"log record",
         formOf(util::diagnosis::LogData{"a", 3, "m"}),
         {1, 0, 0, 0, 'a', 0x03, 1, 0, 0, 0, 'm'}},
        {"lidar point", formOf(point(1, 2, true)), {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0x01}},
    };
    // The case name is streamed into any failure so the message shows which form differs.
    for (const Case& c : cases) {
        EXPECT_EQ(c.form, c.expected) << c.name;
    }
}

TEST(DiagnosisSerializerTest, ReadsMirrorWrites) {
    EXPECT_EQ(readFrom<uint64_t>(formOf<uint64_t>(0x0102030405060708)), 0x0102030405060708u);
    EXPECT_EQ(readFrom<std::string>(formOf(std::string("hello"))), "hello");
    EXPECT_EQ(readFrom<Bytes>(formOf(Bytes{1, 2, 3})), (Bytes{1, 2, 3}));
    EXPECT_EQ(readFrom<Eigen::Vector3f>(formOf(Eigen::Vector3f(3, 4, 5))),
              Eigen::Vector3f(3, 4, 5));
    // The level 0x1FF is written as one byte, so only 0xFF comes back.
    const auto record =
        readFrom<util::diagnosis::LogData>(formOf(util::diagnosis::LogData{"src", 0x1FF, "msg"}));
    EXPECT_EQ(record.logSource, "src");
    EXPECT_EQ(record.logLevel, 0xFF);
    EXPECT_EQ(record.logMessage, "msg");
    // Any nonzero byte reads as true. With no byte at all, the result is false even though the
    // start value was true.
    EXPECT_TRUE(readFrom<bool>({0x02}));
    EXPECT_FALSE(readFrom<bool>({}, true));
}

// The uint32 keeps 77 because only two of its four bytes arrive. The byte vector declares 4 bytes
// but only 9 arrives: it is cut to 4 elements, the first becomes 9, and 2, 3, 4 stay from the
// start value.
TEST(DiagnosisSerializerTest, ShortReadsLeaveTargetsAsTheyWere) {
    EXPECT_EQ(readFrom<uint32_t>({0x01, 0x02}, 77u), 77u);
    // A string's undelivered bytes read as '\0'.
    EXPECT_EQ(readFrom<std::string>({10, 0, 0, 0, 'a', 'b', 'c'}),
              std::string("abc\0\0\0\0\0\0\0", 10));
    EXPECT_EQ(readFrom<Bytes>({4, 0, 0, 0, 9}, Bytes{1, 2, 3, 4, 5}), (Bytes{9, 2, 3, 4}));
}

// The count 0xFFFFFFFF announces about 4 GiB, but only three bytes follow. The string and byte
// vector hold just those three, and their capacity stays under 1 MiB. The same bytes read as a
// point list give no points.
TEST(DiagnosisSerializerTest, HugeDeclaredCountsAllocateOnlyWhatArrives) {
    const Bytes crafted{0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'};
    const std::string text = readFrom<std::string>(crafted);
    EXPECT_EQ(text, "abc");
    EXPECT_LT(text.capacity(), 1u << 20);

    const Bytes bytes = readFrom<Bytes>(crafted);
    EXPECT_EQ(bytes, (Bytes{'a', 'b', 'c'}));

    Points points;
    io::MemoryReadStream in(crafted.data(), crafted.size());
    Serializer<Points>::read(in, points);
    EXPECT_TRUE(points.empty());
    EXPECT_LT(points.capacity(), 1u << 20);
}

TEST(DiagnosisSerializerTest, TruncatedLongLidarListGrowsOnlyWithArrivingAnglesButKeepsHeldPoints) {
    // Above 64 Ki points the count alone no longer sizes the list; here only two angles follow.
    const uint32_t count = 70000;
    io::MemoryWriteStream out;
    Serializer<uint32_t>::write(out, count);
    // One validity bit per point, rounded up to whole bytes: 70000 points give 8750 bytes. All
    // bits are zero here, so every point is invalid and no distances follow.
    const Bytes validity((count + 7) / 8, 0x00);
    out.write(validity.data(), validity.size());
    Serializer<float>::write(out, 1.5f);
    Serializer<float>::write(out, 2.5f);
    const Bytes form(out.buffer(), out.buffer() + out.size());

    const Points fresh = readFrom<Points>(form);
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh[1].angle, 2.5f);

    // A list that already holds 70000 points keeps its size and the label on its last point. Only
    // the angles that arrive are overwritten.
    Points held(count);
    held.back().label = "kept";
    held = readFrom(form, held);
    ASSERT_EQ(held.size(), count);
    EXPECT_EQ(held[1].angle, 2.5f);
    EXPECT_EQ(held.back().label, "kept");
}

// The image a later self-check compares byte for byte: the list written after each append.
TEST(DiagnosisSerializerTest, LidarListsArePackedAsCountBitsAnglesAndValidDistances) {
    const LidarScanPoint a = point(1, 0, true), b = point(3, 2, false), c = point(5, 4, true),
                         d = point(7, 6, true), e = point(9, 8, true);
    // Each step appends one list's full form to the same stream. After a and b: 4 + 4 count + 1
    // bit byte + 8 angles + 4 distance (b is invalid) = 17 more, so 34. After eight points, the
    // validity bits read from the lowest bit up as 1,0,1,1,1,1,0,1, giving 0xBD. That form is 4 +
    // 1 + 32 + 6·4 = 61 bytes, so 95 in all.
    const Points appends[] = {{}, {a}, {b}, {c, d, e, a, b, c}, {d}};
    const size_t sizesAfter[] = {4, 17, 34, 95, 165};
    const Bytes image = {
        0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x80, 0x3f, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40,
        0x00, 0x00, 0x80, 0x3f, 0x08, 0x00, 0x00, 0x00, 0xbd, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x40, 0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0xc0, 0x40, 0x00, 0x00, 0x00, 0x41, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0x80, 0x3f,
        0x00, 0x00, 0xa0, 0x40, 0x00, 0x00, 0xe0, 0x40, 0x00, 0x00, 0x10, 0x41, 0x00, 0x00, 0x80,
        0x3f, 0x00, 0x00, 0xa0, 0x40, 0x09, 0x00, 0x00, 0x00, 0xbd, 0x01, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0xc0, 0x40, 0x00, 0x00, 0x00,
        0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0x40, 0x00, 0x00,
        0xc0, 0x40, 0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0xa0, 0x40, 0x00, 0x00, 0xe0, 0x40, 0x00,
        0x00, 0x10, 0x41, 0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0xa0, 0x40, 0x00, 0x00, 0xe0, 0x40,
    };

    io::MemoryWriteStream out(512);
    Points list;
    for (size_t step = 0; step < std::size(appends); ++step) {
        list.insert(list.end(), appends[step].begin(), appends[step].end());
        Serializer<Points>::write(out, list);
        ASSERT_EQ(out.size(), sizesAfter[step]);
        EXPECT_EQ(Bytes(out.buffer(), out.buffer() + out.size()),
                  Bytes(image.begin(), image.begin() + sizesAfter[step]))
            << "after " << list.size() << " points";
    }
}

TEST(DiagnosisSerializerTest, LidarListReadGivesInvalidPointsDistanceZeroAndKeepsLabels) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> real(-10, 10);
    // Validity is random, so both the packed and the skipped distances occur.
    Points written(21);
    for (LidarScanPoint& p : written) {
        p = point(real(rng), real(rng), rng() % 2 == 0);
    }
    const Bytes form = formOf(written);

    // The target starts with 30 points. The read shrinks it to the 21 written but keeps the label
    // on point 0.
    Points read(30);
    read[0].label = "kept";
    read = readFrom(form, read);

    ASSERT_EQ(read.size(), written.size());
    EXPECT_EQ(read[0].label, "kept");
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].valid, written[i].valid) << i;
        EXPECT_EQ(read[i].angle, written[i].angle) << i;
        // Invalid points carry no distance in the form, so they read back as 0.
        EXPECT_EQ(read[i].distance, written[i].valid ? written[i].distance : 0.0f) << i;
    }
}

}  // namespace
}  // namespace vexa::system::diagnosis::serialization
