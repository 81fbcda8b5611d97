#include "system/encoding/rle_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "system/encoding/rle_codec.h"

namespace vexa::system::encoding {
namespace {

using Bytes = std::vector<std::uint8_t>;

// "RLE", the kit's escape pair, the declared length, then the tokens.
Bytes stream(std::uint32_t declaredLength, const Bytes& tokens) {
    Bytes bytes = {'R', 'L', 'E', kRleEscape, kRleAlternate};
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<std::uint8_t>(declaredLength >> shift));
    }
    bytes.insert(bytes.end(), tokens.begin(), tokens.end());
    return bytes;
}

// One codec call with room for any input (a byte costs at most four).
Bytes encodeInOneCall(const Bytes& input) {
    Bytes out(9 + input.size() * 4 + 16);
    auto capacity = static_cast<std::uint32_t>(out.size());
    unsigned char escape = kRleEscape;
    unsigned char alternate = kRleAlternate;
    std::uint32_t in = 0;
    std::uint32_t pos = 0;
    EXPECT_EQ(RLEEncode(input.data(), static_cast<std::uint32_t>(input.size()), out.data(),
                        &capacity, escape, alternate, in, pos),
              0);
    out.resize(capacity);
    return out;
}

TEST(RleBytesTest, EncodesAsOneCodecCallAndDecodesBack) {
    std::mt19937 random(99);
    Bytes mixed(5000);
    for (std::uint8_t& byte : mixed) {
        byte = static_cast<std::uint8_t>(random() % 5 == 0 ? 0x81 : random());
    }
    // Alternating escapes make the stream four times the input: the buffer must grow.
    Bytes escapes(3001);
    for (std::size_t i = 0; i < escapes.size(); ++i) {
        escapes[i] = i % 2 ? kRleAlternate : kRleEscape;
    }
    for (const Bytes& input : {Bytes{}, Bytes{0x61}, Bytes(1000, 0x2A), mixed, escapes}) {
        SCOPED_TRACE(input.size());
        const RleStream encoded = rle_encode(input.data(), input.size());
        EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), encodeInOneCall(input));

        Bytes decoded{1, 2, 3};
        EXPECT_EQ(rle_decode(encoded.data(), encoded.size(), kMaxRleDecodedLength, decoded),
                  RleDecodeResult::decoded);
        EXPECT_EQ(decoded, input);
    }
}

TEST(RleBytesTest, DecodeResults) {
    const struct {
        const char* name;
        Bytes stream;
        std::uint32_t maxLength;
        RleDecodeResult result;
        Bytes bytes;
    } cases[] = {
        {"not a run-length stream",
         {'R', 'L', 'F', 0x81, 0x7F, 1, 0, 0, 0, 0x61},
         100,
         RleDecodeResult::notRunLength,
         {}},
        {"shorter than the header",
         {'R', 'L', 'E', 0x81, 0x7F, 1, 0, 0},
         100,
         RleDecodeResult::notRunLength,
         {}},
        {"declares more than the maximum",
         stream(101, {0x81, 0x65, 0x61}),
         100,
         RleDecodeResult::tooLong,
         {}},
        {"declares the maximum",
         stream(3, {0x81, 0x03, 0x61}),
         3,
         RleDecodeResult::decoded,
         {0x61, 0x61, 0x61}},
        {"tokens stop short: the rest is zero",
         stream(5, {0x61, 0x62}),
         100,
         RleDecodeResult::decoded,
         {0x61, 0x62, 0, 0, 0}},
        {"tokens run long: cut at the declared length",
         stream(2, {0x81, 0x05, 0x61, 0x62}),
         100,
         RleDecodeResult::decoded,
         {0x61, 0x61}},
        {"declares nothing", stream(0, {0x61}), 100, RleDecodeResult::decoded, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier content must not show through where the tokens stop short.
        Bytes bytes(8, 0xEE);
        EXPECT_EQ(rle_decode(c.stream.data(), c.stream.size(), c.maxLength, bytes), c.result);
        EXPECT_EQ(bytes, c.bytes);
    }
}

// What one codec call decodes the stream to in a zero-filled buffer of the declared length.
Bytes decodeInOneCall(const Bytes& stream) {
    std::uint32_t declared = 0;
    unsigned char probe = 0;
    RLEDecode(stream.data(), static_cast<std::uint32_t>(stream.size()), &probe, &declared);
    Bytes out(declared, 0);
    RLEDecode(stream.data(), static_cast<std::uint32_t>(stream.size()), out.data(), &declared);
    return out;
}

// Appending adds what one codec call decodes into zeroed storage, after the bytes already there,
// for inputs that end short of, run past or garble the declared length: every byte added is one
// the decoder set or a zero where the tokens stop. The capacity is first filled with a marker
// that must not show through.
TEST(RleBytesTest, AppendLeavesNoUnsetByte) {
    const std::uint8_t kUnset = 0xEE;
    std::mt19937 random(5);
    Bytes noise(3000);
    for (std::uint8_t& byte : noise) {
        byte = static_cast<std::uint8_t>(random() % 3 == 0 ? kRleEscape : random());
    }
    Bytes escapes(600);
    for (std::size_t i = 0; i < escapes.size(); ++i) {
        escapes[i] = i % 2 ? kRleAlternate : kRleEscape;
    }
    const RleStream long1 = rle_encode(noise.data(), noise.size());
    const Bytes coded(long1.begin(), long1.end());
    const struct {
        const char* name;
        Bytes stream;
    } cases[] = {
        {"runs and literals", coded},
        {"tokens stop short", stream(5000, Bytes(coded.begin() + 9, coded.end()))},
        {"tokens run long", stream(100, Bytes(coded.begin() + 9, coded.end()))},
        {"a run cut at the declared length", stream(4, {0x81, 0xFF, 0x61})},
        {"an escape triple cut by the end", stream(9, {0x61, 0x81, 0x05})},
        {"a lone escape byte", stream(6, {0x81, 0x00, 0x61, 0x62})},
        {"switch markers", stream(8, {0x81, 0x00, 0x7F, 0x7F, 0x03, 0x81, 0x7F, 0x00, 0x81})},
        {"garbled tokens", stream(4000, noise)},
        {"escapes only", stream(2000, escapes)},
        {"declares nothing", stream(0, {0x61})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes expected = decodeInOneCall(c.stream);
        for (const std::size_t before : {0, 3}) {
            Bytes bytes(8192, kUnset);
            bytes.assign(before, 0x2A);
            ASSERT_EQ(
                rle_decode_append(c.stream.data(), c.stream.size(), kMaxRleDecodedLength, bytes),
                RleDecodeResult::decoded);
            Bytes wanted(before, 0x2A);
            wanted.insert(wanted.end(), expected.begin(), expected.end());
            EXPECT_EQ(bytes, wanted);
        }
    }
}

// A stream the decoder refuses leaves the bytes there as they were.
TEST(RleBytesTest, AppendRefusesAsDecodeDoes) {
    const struct {
        const char* name;
        Bytes stream;
        RleDecodeResult result;
    } cases[] = {
        {"not a run-length stream",
         {'R', 'L', 'F', 0x81, 0x7F, 1, 0, 0, 0, 0x61},
         RleDecodeResult::notRunLength},
        {"shorter than the header", {'R', 'L', 'E', 0x81, 0x7F, 1}, RleDecodeResult::notRunLength},
        {"declares more than the maximum", stream(101, {0x81, 0x65, 0x61}),
         RleDecodeResult::tooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = {1, 2};
        EXPECT_EQ(rle_decode_append(c.stream.data(), c.stream.size(), 100, bytes), c.result);
        EXPECT_EQ(bytes, (Bytes{1, 2}));
    }
}

}  // namespace
}  // namespace vexa::system::encoding
