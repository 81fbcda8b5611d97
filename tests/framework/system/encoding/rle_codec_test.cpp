#include "system/encoding/rle_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr unsigned char kEscape = 0x81;
constexpr unsigned char kAlternate = 0x7F;

Bytes header(std::uint32_t length) {
    return {0x52,
            0x4C,
            0x45,
            kEscape,
            kAlternate,
            static_cast<unsigned char>(length),
            static_cast<unsigned char>(length >> 8),
            static_cast<unsigned char>(length >> 16),
            static_cast<unsigned char>(length >> 24)};
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One call with a buffer large enough for any input (each byte costs at most 4).
Bytes encodeOnce(const Bytes& input) {
    Bytes out(9 + input.size() * 4 + 16);
    auto capacity = static_cast<std::uint32_t>(out.size());
    unsigned char escape = kEscape;
    unsigned char alternate = kAlternate;
    std::uint32_t in = 0;
    std::uint32_t pos = 0;
    const int result = RLEEncode(input.data(), static_cast<std::uint32_t>(input.size()), out.data(),
                                 &capacity, escape, alternate, in, pos);
    EXPECT_EQ(result, 0);
    out.resize(capacity);
    return out;
}

// The callers' loop: start small and grow by `step` after every full-buffer return.
Bytes encodeResumed(const Bytes& input, std::uint32_t firstCapacity, std::uint32_t step) {
    Bytes out(firstCapacity);
    std::uint32_t capacity = firstCapacity;
    unsigned char escape = kEscape;
    unsigned char alternate = kAlternate;
    std::uint32_t in = 0;
    std::uint32_t pos = 0;
    int result;
    while ((result = RLEEncode(input.data(), static_cast<std::uint32_t>(input.size()), out.data(),
                               &capacity, escape, alternate, in, pos)) == -1) {
        out.resize(out.size() + step);
        capacity = static_cast<std::uint32_t>(out.size());
    }
    EXPECT_EQ(result, 0);
    out.resize(capacity);
    return out;
}

// Decodes from an exactly sized input so that the sanitizer build catches any read past it.
int decode(const Bytes& stream, Bytes& out, std::uint32_t& capacity) {
    const Bytes exact(stream);
    return RLEDecode(exact.data(), static_cast<std::uint32_t>(exact.size()), out.data(), &capacity);
}

Bytes decodeWhole(const Bytes& stream) {
    std::uint32_t capacity = 0;
    Bytes out;
    if (decode(stream, out, capacity) == 1) {
        out.resize(capacity);
    }
    EXPECT_EQ(decode(stream, out, capacity), 0);
    return out;
}

Bytes randomBytes(std::mt19937& rng, size_t size, const Bytes& alphabet, int maxRun) {
    Bytes bytes;
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> run(1, maxRun);
    while (bytes.size() < size) {
        bytes.insert(bytes.end(), run(rng), alphabet[pick(rng)]);
    }
    bytes.resize(size);
    return bytes;
}

TEST(RleCodecTest, EncodesTheReferenceVectorsAndDecodesThemBack) {
    struct Case {
        const char* name;
        Bytes input;
        Bytes tokens;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"one literal", {0x61}, {0x61}},
        {"two equal bytes stay literal", {0x61, 0x61}, {0x61, 0x61}},
        {"three equal bytes are a run", Bytes(3, 0x61), {0x81, 0x03, 0x61}},
        {"a run longer than 255 is cut", Bytes(256, 0x61), {0x81, 0xFF, 0x61, 0x61}},
        {"the escape itself switches", {0x81}, {0x81, 0x00, 0x7F, 0x81}},
        {"a run of escapes after a switch", Bytes(4, 0x81), {0x81, 0x00, 0x7F, 0x7F, 0x04, 0x81}},
        {"after a switch the old escape is ordinary",
         {0x61, 0x62, 0x63, 0x81, 0x81, 0x64, 0x81},
         {0x61, 0x62, 0x63, 0x81, 0x00, 0x7F, 0x81, 0x81, 0x64, 0x81}},
        {"the new escape switches back",
         {0x81, 0x7F},
         {0x81, 0x00, 0x7F, 0x81, 0x7F, 0x00, 0x81, 0x7F}},
        {"alternating escapes grow fourfold",
         {0x81, 0x7F, 0x81, 0x7F},
         {0x81, 0x00, 0x7F, 0x81, 0x7F, 0x00, 0x81, 0x7F, 0x81, 0x00, 0x7F, 0x81, 0x7F, 0x00, 0x81,
          0x7F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes expected = concat(header(static_cast<std::uint32_t>(c.input.size())), c.tokens);
        EXPECT_EQ(encodeOnce(c.input), expected);
        EXPECT_EQ(decodeWhole(expected), c.input);
    }
}

TEST(RleCodecTest, ResumedEncodingEqualsOneCall) {
    std::mt19937 rng(1234);
    // Escapes and runs around the 255 limit exercise every kind of step at a stop.
    const Bytes input = randomBytes(rng, 1000, {0x81, 0x7F, 0x00, 0x61}, 300);
    const Bytes whole = encodeOnce(input);

    EXPECT_EQ(encodeResumed(input, 16, 64), whole);
    // Growing one byte at a time stops the encoder at every possible point, in either escape
    // state.
    EXPECT_EQ(encodeResumed(input, 9, 1), whole);
}

TEST(RleCodecTest, BufferTooSmallForTheFirstStepIsReportedFullWithoutWriting) {
    const Bytes input = {0x61, 0x62};
    for (std::uint32_t capacity : {0u, 1u, 5u, 8u}) {
        SCOPED_TRACE(capacity);
        Bytes out(capacity + 32, 0xEE);
        std::uint32_t given = capacity;
        unsigned char escape = kEscape;
        unsigned char alternate = kAlternate;
        std::uint32_t in = 0;
        std::uint32_t pos = 0;
        EXPECT_EQ(RLEEncode(input.data(), 2, out.data(), &given, escape, alternate, in, pos), -1);
        EXPECT_EQ(out, Bytes(capacity + 32, 0xEE));
        EXPECT_EQ(given, capacity);
        EXPECT_EQ(in, 0u);
        EXPECT_EQ(pos, 0u);
    }
}

TEST(RleCodecTest, RandomBuffersRoundTrip) {
    std::mt19937 rng(20240607);
    const Bytes alphabets[] = {{0x00, 0xFF, 0x7F}, {0x81, 0x7F}, {}};
    Bytes everyByte(256);
    for (int i = 0; i < 256; ++i) {
        everyByte[i] = static_cast<unsigned char>(i);
    }
    for (int round = 0; round < 60; ++round) {
        const Bytes& alphabet = alphabets[round % 3].empty() ? everyByte : alphabets[round % 3];
        const size_t size = std::uniform_int_distribution<size_t>(0, 5000)(rng);
        const Bytes input = randomBytes(rng, size, alphabet, round % 2 ? 600 : 3);
        SCOPED_TRACE(round);
        const Bytes encoded = encodeResumed(input, 16, 64);
        ASSERT_EQ(encoded, encodeOnce(input));
        ASSERT_EQ(decodeWhole(encoded), input);
    }
}

TEST(RleCodecTest, DecoderResults) {
    struct Case {
        const char* name;
        Bytes stream;
        std::uint32_t capacity;
        int result;
        std::uint32_t capacityAfter;
        Bytes output;  // the output buffer after the call; it starts as `capacity` bytes 0xEE
    };
    const Bytes notRle = {0x52, 0x4C, 0x46, 0x81, 0x7F, 0x01, 0x00, 0x00, 0x00, 0x61};
    const Case cases[] = {
        {"capacity below the decoded length", concat(header(5), Bytes(5, 0x61)), 4, 1, 5,
         Bytes(4, 0xEE)},
        {"not a run-length stream", notRle, 4, 2, 4, Bytes(4, 0xEE)},
        {"shorter than the header",
         {0x52, 0x4C, 0x45, 0x81, 0x7F, 0x01, 0x00, 0x00},
         4,
         2,
         4,
         Bytes(4, 0xEE)},
        {"bytes beyond the declared length are dropped", concat(header(3), {0x81, 0x05, 0x61}), 3,
         0, 3, Bytes(3, 0x61)},
        {"escape, zero, other byte is a lone escape",
         concat(header(2), {0x81, 0x00, 0x41}),
         2,
         0,
         2,
         {0x81, 0x41}},
        {"tokens short of the length leave the rest as it was",
         concat(header(3), {0x61}),
         4,
         0,
         3,
         {0x61, 0xEE, 0xEE, 0xEE}},
        {"a run cut by the end of input ends decoding",
         concat(header(3), {0x61, 0x81, 0x05}),
         3,
         0,
         3,
         {0x61, 0xEE, 0xEE}},
        {"a switch cut by the end of input ends decoding",
         concat(header(2), {0x62, 0x81, 0x00}),
         2,
         0,
         2,
         {0x62, 0xEE}},
        {"a lone escape at the end of input is ignored",
         concat(header(2), {0x81}),
         2,
         0,
         2,
         {0xEE, 0xEE}},
        {"a switch changes the escape for the rest of the stream",
         concat(header(4), {0x81, 0x00, 0x7F, 0x81, 0x7F, 0x03, 0x62}),
         4,
         0,
         4,
         {0x81, 0x62, 0x62, 0x62}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out(c.capacity, 0xEE);
        std::uint32_t capacity = c.capacity;
        EXPECT_EQ(decode(c.stream, out, capacity), c.result);
        EXPECT_EQ(capacity, c.capacityAfter);
        EXPECT_EQ(out, c.output);
    }
}

}  // namespace
