// Writes fuzzer-built diagnosis records (packed lidar lists, log records, strings) with the
// binary record writers and reads them back; what comes back must equal what was written.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_support.h"
#include "message/lidar/lidar_scan_point_binary.h"
#include "system/diagnosis/serializer.h"
#include "system/serialization/buffer_stream_adaptor.h"
#include "system/util/diagnosis/log_data.h"

namespace {

namespace diag = vexa::system::diagnosis::serialization;
using vexa::message::lidar::LidarScanPoint;
using vexa::system::util::diagnosis::LogData;

// Compares bit patterns, not values, so a NaN written and read back still matches although NaN !=
// NaN, and -0.0f does not pass for 0.0f.
bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// Reads points, a log record and a blob from the fuzzer's bytes, writes them in that order into
// one buffer, and reads them back in the same order, since each read picks up where the previous
// one stopped.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    std::vector<LidarScanPoint> points(provider.ConsumeIntegralInRange<std::size_t>(0, 600));
    for (LidarScanPoint& point : points) {
        point.valid = provider.ConsumeBool();
        point.angle = provider.ConsumeFloatingPoint<float>();
        // Only valid points take a fuzzer-chosen distance; invalid ones carry 0.0f, which the bit
        // comparison below then expects back.
        point.distance = point.valid ? provider.ConsumeFloatingPoint<float>() : 0.0f;
    }
    LogData log;
    log.logSource = provider.ConsumeRandomLengthString(64);
    log.logLevel = provider.ConsumeIntegralInRange<std::int32_t>(0, 4);
    log.logMessage = provider.ConsumeRandomLengthString(256);
    // The blob takes whatever bytes remain and may be empty.
    const std::vector<std::uint8_t> blob = provider.ConsumeRemainingBytes<std::uint8_t>();

    std::vector<std::uint8_t> buffer;
    vexa::system::serialization::BufferStreamAdaptor stream(&buffer);
    diag::Serializer<std::vector<LidarScanPoint>>::write(stream, points);
    diag::Serializer<LogData>::write(stream, log);
    diag::Serializer<std::vector<std::uint8_t>>::write(stream, blob);

    // Read into a list that starts with stale content, as a reused buffer would.
    std::vector<LidarScanPoint> readPoints(3);
    // Three stale elements, the first with a set distance and flag, must all be replaced: with
    // zero points written, the list must come back empty, not with three.
    readPoints[0].distance = 42.0f;
    readPoints[0].valid = true;
    diag::Serializer<std::vector<LidarScanPoint>>::read(stream, readPoints);
    VEXA_FUZZ_CHECK(readPoints.size() == points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        VEXA_FUZZ_CHECK(readPoints[i].valid == points[i].valid);
        VEXA_FUZZ_CHECK(sameBits(readPoints[i].angle, points[i].angle));
        VEXA_FUZZ_CHECK(sameBits(readPoints[i].distance, points[i].distance));
    }
    LogData readLog;
    diag::Serializer<LogData>::read(stream, readLog);
    VEXA_FUZZ_CHECK(readLog.logSource == log.logSource);
    VEXA_FUZZ_CHECK(readLog.logLevel == log.logLevel);
    VEXA_FUZZ_CHECK(readLog.logMessage == log.logMessage);
    // Starts non-empty for the same reason: the read must replace its content, not append to it.
    std::vector<std::uint8_t> readBlob{1, 2};
    diag::Serializer<std::vector<std::uint8_t>>::read(stream, readBlob);
    VEXA_FUZZ_CHECK(readBlob == blob);
    // Every byte written must have been consumed by the three reads.
    VEXA_FUZZ_CHECK(stream.endOfStream());
    return 0;
}
