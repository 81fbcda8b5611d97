#include "system/util/base64.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zu::system::util {
namespace {

std::vector<unsigned char> bytesOf(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

std::string encoded(const std::vector<unsigned char>& bytes) {
    std::string out;
    encodeBase64(bytes.data(), out, static_cast<unsigned int>(bytes.size()));
    return out;
}

TEST(Base64Test, EncodesWithPaddingForEveryTailLength) {
    const struct {
        std::vector<unsigned char> bytes;
        std::string text;
    } cases[] = {
        {bytesOf("h"), "aA=="},       {bytesOf("he"), "aGU="},
        {bytesOf("hel"), "aGVs"},     {bytesOf("hello, world!"), "aGVsbG8sIHdvcmxkIQ=="},
        {{0xFB, 0xFF, 0xBF}, "+/+/"}, {{0x00}, "AA=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encoded(c.bytes), c.text);
    }
}

TEST(Base64Test, EncodingNothingLeavesTheOutputUntouched) {
    const unsigned char byte = 'x';
    std::string out = "previous";
    encodeBase64(nullptr, out, 1);
    encodeBase64(&byte, out, 0);
    EXPECT_EQ(out, "previous");
}

TEST(Base64Test, DecodesPaddedUnpaddedAndLenientTexts) {
    const struct {
        std::string text;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"aGVs", bytesOf("hel")},
        {"aGU=", bytesOf("he")},
        {"aA==", bytesOf("h")},
        {"aGU", bytesOf("he")},
        {"aA", bytesOf("h")},
        {"aGVsbG8sIHdvcmxkIQ==", bytesOf("hello, world!")},
        // The URL-safe and the comma/dot alphabets read like "+" and "/".
        {"-_-_", {0xFB, 0xFF, 0xBF}},
        {".,.,", {0xFB, 0xFF, 0xBF}},
        // Characters outside every alphabet count as zero, as "A" does.
        {"aGV*", bytesOf("he@")},
        {"aG\nA", {0x68, 0x60, 0x00}},
        // A single character after the last group cannot carry a byte and is ignored.
        {"aGVsb", bytesOf("hel")},
        {"a", {}},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> bytes;
        EXPECT_TRUE(decodeBase64(c.text, bytes)) << c.text;
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
}

TEST(Base64Test, DecodingNothingFailsAndClearsTheResult) {
    std::vector<unsigned char> bytes{1, 2, 3};
    EXPECT_FALSE(decodeBase64(std::string(), bytes));
    EXPECT_TRUE(bytes.empty());

    bytes = {1};
    EXPECT_FALSE(decodeBase64(nullptr, 4, bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST(Base64Test, DecodingReversesEncodingForAllByteValuesAndLengths) {
    std::vector<unsigned char> all;
    for (int i = 0; i < 256; ++i) {
        all.push_back(static_cast<unsigned char>(i));
    }
    for (size_t length = 1; length <= all.size(); ++length) {
        std::vector<unsigned char> original(all.begin(), all.begin() + length);
        std::vector<unsigned char> decoded;
        ASSERT_TRUE(decodeBase64(encoded(original), decoded));
        ASSERT_EQ(decoded, original) << "length " << length;
    }
}

}  // namespace
}  // namespace zu::system::util
