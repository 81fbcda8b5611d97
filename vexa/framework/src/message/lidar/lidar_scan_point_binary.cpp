/*
 * Binary stream form of lidar points. A single point is its distance, angle and validity flag. A
 * list is a uint32 count, a bitmap with one bit per point, all the angles, then distances for the
 * valid points only. The list reader reuses the vector it is given, so the label of each point it
 * keeps is untouched.
 */
#include "message/lidar/lidar_scan_point_binary.h"

#include <cstdint>

#include "system/io/bounded_read.h"

namespace vexa::system::diagnosis::serialization {

using message::lidar::LidarScanPoint;

namespace {
// Above this many points a list grows only with the angles that actually arrive, so that a
// corrupt count cannot allocate more than the stream can back.
constexpr uint32_t kBoundedPointCount = 64 * 1024;
}  // namespace

void Serializer<LidarScanPoint>::read(io::IStream& stream, LidarScanPoint& value) {
    Serializer<float>::read(stream, value.distance);
    Serializer<float>::read(stream, value.angle);
    Serializer<bool>::read(stream, value.valid);
}

void Serializer<LidarScanPoint>::write(io::IStream& stream, const LidarScanPoint& value) {
    Serializer<float>::write(stream, value.distance);
    Serializer<float>::write(stream, value.angle);
    Serializer<bool>::write(stream, value.valid);
}

void Serializer<std::vector<LidarScanPoint>>::read(io::IStream& stream,
                                                   std::vector<LidarScanPoint>& value) {
    uint32_t count = 0;
    Serializer<uint32_t>::read(stream, count);
    // Shrinks first, so a zero count leaves the list empty before the early return.
    if (count < value.size()) {
        value.resize(count);
    }
    if (count == 0) {
        return;
    }

    std::vector<uint8_t> validity;
    // The bitmap takes (count+7)/8 bytes; for example, 9 points take 2. The 64-bit sum keeps a
    // count near 2^32 from wrapping.
    io::detail::read_counted_bytes(stream, validity,
                                   static_cast<uint32_t>((uint64_t(count) + 7) / 8), false);

    // Counts up to kBoundedPointCount are sized at once; larger ones grow by one point per angle
    // that actually arrives.
    const bool bounded = count > kBoundedPointCount;
    if (!bounded) {
        value.resize(count);
    }
    for (uint32_t i = 0; i < count; ++i) {
        float angle = 0.0f;
        // On a short read the angle is discarded, and an existing point keeps its previous or
        // default angle.
        const bool delivered = stream.read(&angle, sizeof(angle)) == int(sizeof(angle));
        // Points the list already holds cost nothing, so only growth waits for the stream.
        if (!delivered && bounded && i >= value.size()) {
            count = i;
            break;
        }
        // Reached only in bounded mode, and only once this point's angle has arrived.
        if (i >= value.size()) {
            value.emplace_back();
        }
        if (delivered) {
            value[i].angle = angle;
        }
    }
    // Trims to the points reached when bounded reading stopped early; otherwise the size already
    // equals count.
    value.resize(count);

    for (uint32_t i = 0; i < count; ++i) {
        // Bit i%8 of byte i/8 holds point i; for example, point 10 is bit 2 of byte 1. A bitmap
        // cut short by the stream leaves the remaining points invalid.
        const uint8_t bits = i / 8 < validity.size() ? validity[i / 8] : 0;
        value[i].valid = (bits >> (i % 8)) & 1;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // Distances follow in point order for valid points only; invalid points are set to zero.
        if (value[i].valid) {
            Serializer<float>::read(stream, value[i].distance);
        } else {
            value[i].distance = 0.0f;
        }
    }
}

void Serializer<std::vector<LidarScanPoint>>::write(io::IStream& stream,
                                                    const std::vector<LidarScanPoint>& value) {
    const auto count = static_cast<uint32_t>(value.size());
    Serializer<uint32_t>::write(stream, count);
    if (count == 0) {
        return;
    }
    uint8_t validity = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Flushes each full byte before the next point's bit is set, so point 8 starts the second
        // byte.
        if (i % 8 == 0 && i > 0) {
            Serializer<uint8_t>::write(stream, validity);
            validity = 0;
        }
        if (value[i].valid) {
            validity |= uint8_t(1u << (i % 8));
        }
    }
    // Writes the last byte, which may be partial with its unused high bits zero. With 16 points
    // this is the second full byte, so (count+7)/8 bytes go out in all.
    Serializer<uint8_t>::write(stream, validity);
    for (uint32_t i = 0; i < count; ++i) {
        Serializer<float>::write(stream, value[i].angle);
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (value[i].valid) {
            Serializer<float>::write(stream, value[i].distance);
        }
    }
}

}  // namespace vexa::system::diagnosis::serialization
