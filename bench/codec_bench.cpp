// Throughput of the byte-payload codecs: Base64 and run-length, on a map-like buffer of long runs
// (an occupancy grid: mostly free, occupied and unknown cells) and on random bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "system/encoding/rle_codec.h"
#include "system/util/base64.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Four MiB (4,194,304 bytes) per payload, the same for both kinds, so their throughputs compare
// directly.
constexpr size_t kPayloadSize = 4 * 1024 * 1024;

Bytes gridLikeBytes() {
    // A fixed seed, so every run and every benchmark measures the same grid.
    std::mt19937 rng(42);
    // Three of the six entries are 0x00, so half of the runs take that value, a third take 0x7F
    // and a sixth take 0xFF.
    const unsigned char cells[] = {0x00, 0x00, 0x00, 0xFF, 0x7F, 0x7F};
    std::uniform_int_distribution<int> pick(0, 5);
    // Counts failures before a success with p = 1/400, so runs, with the 1 added below, average
    // about 400 cells and have no upper bound.
    std::geometric_distribution<int> runLength(1.0 / 400);
    Bytes bytes;
    while (bytes.size() < kPayloadSize) {
        // The last run can pass the payload size; the resize below trims the vector to exactly
        // kPayloadSize.
        bytes.insert(bytes.end(), 1 + runLength(rng), cells[pick(rng)]);
    }
    bytes.resize(kPayloadSize);
    return bytes;
}

Bytes randomBytes() {
    std::mt19937 rng(7);
    Bytes bytes(kPayloadSize);
    for (unsigned char& b : bytes) {
        b = static_cast<unsigned char>(rng());
    }
    return bytes;
}

// Each payload is built once, on first use, and then shared by every benchmark; kind 0 is the grid
// and any other value gives the random bytes.
const Bytes& payload(int kind) {
    static const Bytes grid = gridLikeBytes();
    static const Bytes random = randomBytes();
    return kind == 0 ? grid : random;
}

const char* payloadName(int kind) {
    return kind == 0 ? "grid" : "random";
}

// Starts with room for the input plus 16 bytes; while RLEEncode returns -1 it adds 64 KiB and
// resets capacity to the new size; on any other return it takes capacity as the written length.
Bytes rleEncode(const Bytes& input) {
    Bytes out(input.size() + 16);
    auto capacity = static_cast<std::uint32_t>(out.size());
    unsigned char escape = 0x81;
    unsigned char alternate = 0x7F;
    std::uint32_t in = 0;
    std::uint32_t pos = 0;
    while (RLEEncode(input.data(), static_cast<std::uint32_t>(input.size()), out.data(), &capacity,
                     escape, alternate, in, pos) == -1) {
        out.resize(out.size() + 64 * 1024);
        capacity = static_cast<std::uint32_t>(out.size());
    }
    out.resize(capacity);
    return out;
}

void BM_RleEncode(benchmark::State& state) {
    const Bytes& input = payload(static_cast<int>(state.range(0)));
    size_t encodedSize = 0;
    // Each pass builds its own output vector, so allocation and any regrowth are part of the timed
    // work.
    for (auto _ : state) {
        const Bytes encoded = rleEncode(input);
        // Only the last pass's size is kept, since every pass encodes the same input; 40,000
        // encoded bytes from 4,194,304 would label the ratio about 0.0095.
        encodedSize = encoded.size();
        benchmark::DoNotOptimize(encoded.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
    state.SetLabel(std::string(payloadName(static_cast<int>(state.range(0)))) + ", ratio " +
                   std::to_string(double(encodedSize) / double(input.size())));
}

void BM_RleDecode(benchmark::State& state) {
    const Bytes& input = payload(static_cast<int>(state.range(0)));
    // Encoded once, before timing, so the loop measures decoding alone.
    const Bytes encoded = rleEncode(input);
    Bytes out(input.size());
    for (auto _ : state) {
        // Set afresh each pass, so every call is offered the whole buffer whatever an earlier call
        // left in capacity.
        auto capacity = static_cast<std::uint32_t>(out.size());
        RLEDecode(encoded.data(), static_cast<std::uint32_t>(encoded.size()), out.data(),
                  &capacity);
        benchmark::DoNotOptimize(out.data());
    }
    // Throughput in decoded bytes, comparable with the encoder's.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
    state.SetLabel(payloadName(static_cast<int>(state.range(0))));
}

void BM_Base64Encode(benchmark::State& state) {
    const Bytes& input = payload(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new string each pass, so its allocation is timed together with the encoding.
        std::string text;
        vexa::system::util::encodeBase64(input.data(), text, static_cast<unsigned>(input.size()));
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
    state.SetLabel(payloadName(static_cast<int>(state.range(0))));
}

void BM_Base64Decode(benchmark::State& state) {
    const Bytes& input = payload(static_cast<int>(state.range(0)));
    std::string text;
    // The text is made once, before timing; each pass decodes it into a new vector.
    vexa::system::util::encodeBase64(input.data(), text, static_cast<unsigned>(input.size()));
    for (auto _ : state) {
        Bytes bytes;
        vexa::system::util::decodeBase64(text, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    // Throughput in decoded bytes, comparable with the encoder's.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
    state.SetLabel(payloadName(static_cast<int>(state.range(0))));
}

// Arg 0 runs the grid payload and Arg 1 the random bytes, for each of the four benchmarks.
BENCHMARK(BM_RleEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RleDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64Encode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64Decode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
