// Encodes arbitrary bytes with the resumable run-length encoder, growing the output buffer in
// small random steps between calls, and checks that decoding gives the input back. Every buffer
// is allocated at its exact capacity so that a write past it is a heap overflow.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_support.h"
#include "system/encoding/rle_codec.h"

namespace {

// Far more calls than any sane growth needs: each step adds at least one byte, and the stream
// is at most three bytes per input byte plus the header.
constexpr int kMaxCalls = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    unsigned char escape = provider.ConsumeIntegral<unsigned char>();
    unsigned char alternate = provider.ConsumeIntegral<unsigned char>();
    if (escape == alternate) {
        alternate = static_cast<unsigned char>(escape + 1);
    }
    const std::uint32_t initial = provider.ConsumeIntegralInRange<std::uint32_t>(0, 24);
    const std::uint8_t maxStep = provider.ConsumeIntegralInRange<std::uint8_t>(1, 16);
    const std::uint32_t stepSeed = provider.ConsumeIntegral<std::uint32_t>();
    const std::vector<std::uint8_t> input = provider.ConsumeRemainingBytes<std::uint8_t>();
    const auto inputLength = static_cast<std::uint32_t>(input.size());

    std::uint32_t capacity = initial;
    std::unique_ptr<unsigned char[]> output(new unsigned char[capacity]);
    std::uint32_t inputPosition = 0;
    std::uint32_t outputPosition = 0;
    std::uint32_t stepState = stepSeed | 1;
    int calls = 0;
    while (RLEEncode(input.data(), inputLength, output.get(), &capacity, escape, alternate,
                     inputPosition, outputPosition) != 0) {
        VEXA_FUZZ_CHECK(++calls < kMaxCalls);
        VEXA_FUZZ_CHECK(outputPosition <= capacity);
        VEXA_FUZZ_CHECK(inputPosition <= inputLength);
        // A small xorshift keeps the growth pattern a pure function of the input.
        stepState ^= stepState << 13;
        stepState ^= stepState >> 17;
        stepState ^= stepState << 5;
        const std::uint32_t grown = capacity + 1 + stepState % maxStep;
        std::unique_ptr<unsigned char[]> larger(new unsigned char[grown]);
        std::memcpy(larger.get(), output.get(), capacity);
        output = std::move(larger);
        capacity = grown;
    }
    const std::uint32_t streamLength = capacity;
    VEXA_FUZZ_CHECK(streamLength >= sizeof(RleFileHeader));
    VEXA_FUZZ_CHECK(inputPosition == inputLength);

    // The complement of the input, so that a byte no token produced cannot match by chance.
    std::unique_ptr<unsigned char[]> decoded(new unsigned char[inputLength]);
    for (std::uint32_t i = 0; i < inputLength; ++i) {
        decoded[i] = static_cast<unsigned char>(~input[i]);
    }
    std::uint32_t decodedCapacity = inputLength;
    VEXA_FUZZ_CHECK(RLEDecode(output.get(), streamLength, decoded.get(), &decodedCapacity) == 0);
    VEXA_FUZZ_CHECK(decodedCapacity == inputLength);
    VEXA_FUZZ_CHECK(inputLength == 0 || std::memcmp(decoded.get(), input.data(), inputLength) == 0);
    return 0;
}
