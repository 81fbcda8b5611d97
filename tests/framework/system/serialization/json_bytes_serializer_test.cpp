/*
 * Tests the JSON form of a byte vector: a Base64 string holding a run-length stream whose header
 * is "RLE", an escape byte, an alternate byte and a little-endian 32-bit declared length.
 * Hand-built streams feed the reader input the writer never makes. Reader failures must throw
 * std::invalid_argument with the message "value".
 */
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "system/serialization/json_bytes_serializer.h"
#include "system/util/base64.h"

namespace vexa::system::serialization::json {
namespace {

using ByteVector = std::vector<std::uint8_t>;

// The JSON string carrying a hand-made run-length stream, so that tests can feed the reader
// streams the writer never produces.
Json::Value rleText(const ByteVector& stream) {
    std::string text;
    // The encoder takes the length as unsigned int, hence the cast.
    vexa::system::util::encodeBase64(stream.data(), text, static_cast<unsigned int>(stream.size()));
    return Json::Value(text);
}

// "RLE", escape 0x81, alternate 0x7F, the declared length, then the tokens.
ByteVector rleStream(std::uint32_t declaredLength, const ByteVector& tokens) {
    ByteVector stream = {'R', 'L', 'E', 0x81, 0x7F};
    // Appends the declared length low byte first, so 5 gives 05 00 00 00.
    for (int shift = 0; shift < 32; shift += 8) {
        stream.push_back(static_cast<std::uint8_t>(declaredLength >> shift));
    }
    for (std::uint8_t token : tokens) {
        stream.push_back(token);
    }
    return stream;
}

ByteVector roundTrip(const ByteVector& bytes) {
    return Serializer<ByteVector>::deserialize(Serializer<ByteVector>::serialize(bytes));
}

// Passes only if the call throws std::invalid_argument whose what() is exactly "value"; a normal
// return fails the test.
template <typename Call>
void expectInvalidValue(Call call) {
    try {
        call();
        FAIL() << "expected std::invalid_argument";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "value");
    }
}

TEST(JsonByteVectorTest, EmptyVectorIsEmptyText) {
    EXPECT_EQ(Serializer<ByteVector>::serialize({}), Json::Value(""));
    EXPECT_TRUE(Serializer<ByteVector>::deserialize(Json::Value("")).empty());
}

TEST(JsonByteVectorTest, RoundTripsPayloadsOfEveryShape) {
    ByteVector mixed(1000);
    for (std::size_t i = 0; i < mixed.size(); ++i) {
        // Multiplying by 7919 and reducing mod 251 scatters the values, e.g. i = 1 gives 138, so
        // the input has few runs.
        mixed[i] = static_cast<std::uint8_t>(i * 7919 % 251);
    }
    // Alternating escape and alternate bytes switch escapes on every byte, so the stream is
    // four times the input and the writer must grow its buffer many times.
    ByteVector escapes(999);
    for (std::size_t i = 0; i < escapes.size(); ++i) {
        escapes[i] = i % 2 ? 0x7F : 0x81;
    }
    for (const ByteVector& bytes :
         {ByteVector{0x61}, ByteVector{0x81}, ByteVector(1000, 0x2A), mixed, escapes}) {
        EXPECT_EQ(roundTrip(bytes), bytes);
    }
}

TEST(JsonByteVectorTest, LongRunsCompress) {
    const ByteVector run(1000, 0x2A);
    std::string raw;
    vexa::system::util::encodeBase64(run.data(), raw, 1000);
    const std::string text = Serializer<ByteVector>::serialize(run).asString();
    // The run-length text must be under a tenth of the plain Base64 of the same 1000 bytes.
    EXPECT_LT(text.size() * 10, raw.size());
}

// Besides non-strings, the list holds texts that do not decode to a usable stream, the last being
// a header whose length has only two of its four bytes.
TEST(JsonByteVectorTest, NonStringOrUndecodableThrowsValue) {
    for (const Json::Value& value :
         {Json::Value(), Json::Value(5), Json::Value(Json::arrayValue), Json::Value("UkxF"),
          Json::Value("bm90IHJ1bi1sZW5ndGg="), rleText({'R', 'L', 'E', 0x81, 0x7F, 1, 0})}) {
        expectInvalidValue([&] { Serializer<ByteVector>::deserialize(value); });
    }
}

TEST(JsonByteVectorTest, DeclaredLengthAboveLimitIsRefusedBeforeAllocating) {
    expectInvalidValue([] {
        // A declared length of 0xFFFFFFFF is refused from the header alone, whatever tokens
        // follow.
        Serializer<ByteVector>::deserialize(rleText(rleStream(0xFFFFFFFFu, {0x81, 0xFF, 0x00})));
    });
    expectInvalidValue([] {
        // One above kMaxJsonByteVectorLength is refused even with no tokens.
        Serializer<ByteVector>::deserialize(rleText(rleStream(kMaxJsonByteVectorLength + 1, {})));
    });
}

TEST(JsonByteVectorTest, DecodesToExactlyTheDeclaredLength) {
    // Escape 0x81 opens a triple of escape, count and byte, so 0x81 0x05 0x61 is five 0x61 bytes,
    // here cut to the declared 3.
    const struct {
        const char* name;
        ByteVector stream;
        ByteVector expected;
    } cases[] = {
        {"tokens stop short: the rest is zero", rleStream(5, {0x61, 0x62}),
         ByteVector{0x61, 0x62, 0, 0, 0}},
        {"tokens run long: cut at the length", rleStream(3, {0x81, 0x05, 0x61}),
         ByteVector{0x61, 0x61, 0x61}},
        {"escape, 0, non-alternate is a literal escape", rleStream(2, {0x81, 0x00, 0x41}),
         ByteVector{0x81, 0x41}},
        {"triple cut off by the end: ignored", rleStream(3, {0x61, 0x81, 0x05}),
         ByteVector{0x61, 0, 0}},
        {"declared zero", rleStream(0, {0x61}), ByteVector{}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Serializer<ByteVector>::deserialize(rleText(c.stream)), c.expected) << c.name;
    }
}

TEST(JsonByteVectorTest, TextIsTakenUpToItsFirstNul) {
    const std::string text = Serializer<ByteVector>::serialize(ByteVector{1, 2, 3}).asString();
    // Giving the length keeps the embedded NUL in the string; the reader stops there and ignores
    // the tail.
    const Json::Value withTail(text + std::string("\0garbage", 8));
    EXPECT_EQ(Serializer<ByteVector>::deserialize(withTail), (ByteVector{1, 2, 3}));
}

}  // namespace
}  // namespace vexa::system::serialization::json
