// Byte-vector JSON round trip (run-length + Base64 and back) of a 4 MB occupancy-grid-like map.
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <json/value.h>

#include "system/serialization/json_bytes_serializer.h"

namespace {

using ByteVector = std::vector<std::uint8_t>;
using vexa::system::serialization::json::Serializer;

// Runs of 1 to 400 cells of a few cell values (free, unknown, occupied, inflated), as a grid map
// has them; fixed seed so that every run measures the same payload.
ByteVector makeMapLikeBuffer(std::size_t size) {
    const std::uint8_t cellValues[] = {0x00, 0x7F, 0xFF, 0x64};
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> runLength(1, 400);
    std::uniform_int_distribution<int> cellValue(0, 3);
    ByteVector buffer;
    buffer.reserve(size);
    while (buffer.size() < size) {
        const std::size_t run = std::min<std::size_t>(runLength(random), size - buffer.size());
        buffer.insert(buffer.end(), run, cellValues[cellValue(random)]);
    }
    return buffer;
}

void BM_JsonByteVectorRoundTrip(benchmark::State& state) {
    const ByteVector map = makeMapLikeBuffer(4 * 1024 * 1024);
    for (auto _ : state) {
        const Json::Value json = Serializer<ByteVector>::serialize(map);
        ByteVector decoded = Serializer<ByteVector>::deserialize(json);
        benchmark::DoNotOptimize(decoded.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(map.size()));
}
BENCHMARK(BM_JsonByteVectorRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
