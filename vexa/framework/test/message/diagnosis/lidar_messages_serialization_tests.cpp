// The packed binary form of a list of lidar points, checked byte by byte as the list grows.
#include <cstdarg>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "message/lidar/lidar_scan_point.h"
#include "message/lidar/lidar_scan_point_binary.h"
#include "system/io/memory_write_stream.h"

namespace vexa::message::lidar::test {
namespace {

// Checks that `ms` holds exactly `size` written bytes, equal to the further arguments (each an
// int of which the low 8 bits count). A failure ends this check only.
void assert_binary(const vexa::system::io::MemoryWriteStream& ms, unsigned long size, ...) {
    ASSERT_EQ(size, ms.size());
    // Taken all at once so that a failed comparison leaves no argument list open.
    std::vector<uint8_t> expected(size);
    va_list args;
    va_start(args, size);
    for (unsigned long i = 0; i < size; ++i) {
        expected[i] = static_cast<uint8_t>(va_arg(args, int));
    }
    va_end(args);
    for (unsigned long i = 0; i < size; ++i) {
        const uint8_t v = expected[i];
        ASSERT_EQ(v, ms.buffer()[i]);
    }
}

// The four bytes of a float in memory order.
const uint8_t* lidar_bytes(const float& value) {
    return reinterpret_cast<const uint8_t*>(&value);
}

#define LIDAR_FLOAT(value) \
    lidar_bytes(value)[0], lidar_bytes(value)[1], lidar_bytes(value)[2], lidar_bytes(value)[3]

LidarScanPoint lidar_point(float distance, float angle, bool valid) {
    LidarScanPoint point;
    point.distance = distance;
    point.angle = angle;
    point.valid = valid;
    return point;
}

}  // namespace

TEST(LidarMessagesSerializationTests, lidar_scan) {
    using Points = std::vector<LidarScanPoint>;
    using vexa::system::diagnosis::serialization::Serializer;
    const LidarScanPoint a = lidar_point(1.0f, 0.0f, true);
    const LidarScanPoint b = lidar_point(3.0f, 2.0f, false);
    const LidarScanPoint c = lidar_point(5.0f, 4.0f, true);
    const LidarScanPoint d = lidar_point(7.0f, 6.0f, true);
    const LidarScanPoint e = lidar_point(9.0f, 8.0f, true);

    vexa::system::io::MemoryWriteStream ms(512);
    assert_binary(ms, 0);

    // An empty list is its count alone.
    Points points;
    Serializer<Points>::write(ms, points);
    assert_binary(ms, 4, 0x00, 0x00, 0x00, 0x00);

    points.push_back(a);
    Serializer<Points>::write(ms, points);
    assert_binary(ms, 17, 0x00, 0x00, 0x00, 0x00,  //
                  0x01, 0x00, 0x00, 0x00, 0x01, LIDAR_FLOAT(a.angle), LIDAR_FLOAT(a.distance));

    // An invalid point has an angle but no distance.
    points.push_back(b);
    Serializer<Points>::write(ms, points);
    assert_binary(ms, 34, 0x00, 0x00, 0x00, 0x00,                                               //
                  0x01, 0x00, 0x00, 0x00, 0x01, LIDAR_FLOAT(a.angle), LIDAR_FLOAT(a.distance),  //
                  0x02, 0x00, 0x00, 0x00, 0x01, LIDAR_FLOAT(a.angle), LIDAR_FLOAT(b.angle),
                  LIDAR_FLOAT(a.distance));

    // Eight points fill one flag byte.
    for (const LidarScanPoint& point : {c, d, e, a, b, c}) {
        points.push_back(point);
    }
    Serializer<Points>::write(ms, points);
    assert_binary(ms, 95, 0x00, 0x00, 0x00, 0x00,                                               //
                  0x01, 0x00, 0x00, 0x00, 0x01, LIDAR_FLOAT(a.angle), LIDAR_FLOAT(a.distance),  //
                  0x02, 0x00, 0x00, 0x00, 0x01, LIDAR_FLOAT(a.angle), LIDAR_FLOAT(b.angle),
                  LIDAR_FLOAT(a.distance),  //
                  0x08, 0x00, 0x00, 0x00, 0xbd, LIDAR_FLOAT(a.angle), LIDAR_FLOAT(b.angle),
                  LIDAR_FLOAT(c.angle), LIDAR_FLOAT(d.angle), LIDAR_FLOAT(e.angle),
                  LIDAR_FLOAT(a.angle), LIDAR_FLOAT(b.angle), LIDAR_FLOAT(c.angle),
                  LIDAR_FLOAT(a.distance), LIDAR_FLOAT(c.distance), LIDAR_FLOAT(d.distance),
                  LIDAR_FLOAT(e.distance), LIDAR_FLOAT(a.distance), LIDAR_FLOAT(c.distance));

    // The ninth point opens a second flag byte.
    points.push_back(d);
    Serializer<Points>::write(ms, points);
    assert_binary(ms, 165, 0x00, 0x00, 0x00, 0x00,                                              //
                  0x01, 0x00, 0x00, 0x00, 0x01, LIDAR_FLOAT(a.angle), LIDAR_FLOAT(a.distance),  //
                  0x02, 0x00, 0x00, 0x00, 0x01, LIDAR_FLOAT(a.angle), LIDAR_FLOAT(b.angle),
                  LIDAR_FLOAT(a.distance),  //
                  0x08, 0x00, 0x00, 0x00, 0xbd, LIDAR_FLOAT(a.angle), LIDAR_FLOAT(b.angle),
                  LIDAR_FLOAT(c.angle), LIDAR_FLOAT(d.angle), LIDAR_FLOAT(e.angle),
                  LIDAR_FLOAT(a.angle), LIDAR_FLOAT(b.angle), LIDAR_FLOAT(c.angle),
                  LIDAR_FLOAT(a.distance), LIDAR_FLOAT(c.distance), LIDAR_FLOAT(d.distance),
                  LIDAR_FLOAT(e.distance), LIDAR_FLOAT(a.distance), LIDAR_FLOAT(c.distance),  //
                  0x09, 0x00, 0x00, 0x00, 0xbd, 0x01, LIDAR_FLOAT(a.angle), LIDAR_FLOAT(b.angle),
                  LIDAR_FLOAT(c.angle), LIDAR_FLOAT(d.angle), LIDAR_FLOAT(e.angle),
                  LIDAR_FLOAT(a.angle), LIDAR_FLOAT(b.angle), LIDAR_FLOAT(c.angle),
                  LIDAR_FLOAT(d.angle), LIDAR_FLOAT(a.distance), LIDAR_FLOAT(c.distance),
                  LIDAR_FLOAT(d.distance), LIDAR_FLOAT(e.distance), LIDAR_FLOAT(a.distance),
                  LIDAR_FLOAT(c.distance), LIDAR_FLOAT(d.distance));
}

}  // namespace vexa::message::lidar::test
