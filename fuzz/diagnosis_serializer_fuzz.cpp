// Reads an arbitrary mix of diagnosis records (strings, byte vectors, log records, lidar points
// and packed lidar lists, primitives, Eigen vectors) from arbitrary bytes. The readers never
// throw and leave a value unchanged on a short read, so every opcode runs to the end of the
// input; both the in-place memory stream and the all-or-nothing buffer adaptor are exercised.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>
#include <Eigen/Core>

#include "fuzz_support.h"
#include "message/lidar/lidar_scan_point_binary.h"
#include "system/diagnosis/serializer.h"
#include "system/io/memory_read_stream.h"
#include "system/serialization/buffer_stream_adaptor.h"
#include "system/util/diagnosis/log_data.h"

namespace {

namespace diag = vexa::system::diagnosis::serialization;
using vexa::message::lidar::LidarScanPoint;
using vexa::system::io::IStream;

template <typename T>
void readValue(IStream& stream) {
    T value{};
    diag::Serializer<T>::read(stream, value);
}

void readLidarList(IStream& stream, std::size_t preset) {
    // Points already in the list keep their labels; the list may start longer or shorter than
    // the count read.
    std::vector<LidarScanPoint> points(preset);
    for (std::size_t i = 0; i < preset; ++i) {
        points[i].label = "p" + std::to_string(i);
    }
    const std::uint64_t before = stream.tell();
    diag::Serializer<std::vector<LidarScanPoint>>::read(stream, points);
    const std::uint64_t consumed = stream.tell() - before;
    // A count cannot make the list outgrow what the stream could back, beyond the points it
    // already held and the 64 Ki points read without waiting for the stream.
    VEXA_FUZZ_CHECK(points.size() <= preset + 64 * 1024 || points.size() <= consumed);
    for (std::size_t i = 0; i < points.size() && i < preset; ++i) {
        VEXA_FUZZ_CHECK(points[i].label == "p" + std::to_string(i));
    }
    for (const LidarScanPoint& point : points) {
        VEXA_FUZZ_CHECK(point.valid || point.distance == 0.0f);
    }
}

void step(IStream& stream, std::uint8_t opcode, std::size_t preset) {
    switch (opcode % 18) {
        case 0: {
            std::string value;
            const std::uint64_t before = stream.tell();
            diag::Serializer<std::string>::read(stream, value);
            // The string never holds more than 64 KiB beyond the bytes the stream delivered.
            VEXA_FUZZ_CHECK(value.size() <= stream.tell() - before + 64 * 1024);
            break;
        }
        case 1: {
            std::vector<std::uint8_t> value(5, 9);
            const std::uint64_t before = stream.tell();
            diag::Serializer<std::vector<std::uint8_t>>::read(stream, value);
            VEXA_FUZZ_CHECK(value.size() <= stream.tell() - before + 64 * 1024);
            break;
        }
        case 2: {
            vexa::system::util::diagnosis::LogData value;
            diag::Serializer<vexa::system::util::diagnosis::LogData>::read(stream, value);
            VEXA_FUZZ_CHECK(value.logLevel >= 0 && value.logLevel <= 255);
            break;
        }
        case 3: {
            LidarScanPoint value;
            value.label = "kept";
            diag::Serializer<LidarScanPoint>::read(stream, value);
            VEXA_FUZZ_CHECK(value.label == "kept");
            break;
        }
        case 4:
            readLidarList(stream, preset);
            break;
        case 5:
            readValue<unsigned char>(stream);
            break;
        case 6:
            readValue<signed char>(stream);
            break;
        case 7:
            readValue<unsigned short>(stream);
            break;
        case 8:
            readValue<short>(stream);
            break;
        case 9:
            readValue<unsigned int>(stream);
            break;
        case 10:
            readValue<int>(stream);
            break;
        case 11:
            readValue<unsigned long>(stream);
            break;
        case 12:
            readValue<long>(stream);
            break;
        case 13:
            readValue<float>(stream);
            break;
        case 14:
            readValue<double>(stream);
            break;
        case 15:
            readValue<bool>(stream);
            break;
        case 16:
            readValue<Eigen::Vector3f>(stream);
            break;
        default:
            readValue<Eigen::Vector2i>(stream);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const bool adaptor = provider.ConsumeBool();
    const std::size_t preset = provider.ConsumeIntegralInRange<std::size_t>(0, 300);
    const std::size_t opcodeCount = provider.ConsumeIntegralInRange<std::size_t>(0, 24);
    const std::vector<std::uint8_t> opcodes = provider.ConsumeBytes<std::uint8_t>(opcodeCount);
    std::vector<std::uint8_t> body = provider.ConsumeRemainingBytes<std::uint8_t>();

    std::unique_ptr<IStream> stream;
    if (adaptor) {
        stream = std::make_unique<vexa::system::serialization::BufferStreamAdaptor>(&body);
    } else {
        stream = std::make_unique<vexa::system::io::MemoryReadStream>(
            body.data(), body.size(),
            vexa::system::io::MemoryReadStream::MemoryReadStreamFlagReference);
    }
    for (std::uint8_t opcode : opcodes) {
        step(*stream, opcode, preset);
        VEXA_FUZZ_CHECK(stream->tell() <= body.size());
    }
    return 0;
}
