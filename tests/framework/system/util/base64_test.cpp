#include "system/util/base64.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vexa::system::util {
namespace {

std::vector<unsigned char> bytesOf(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

std::string encoded(const std::vector<unsigned char>& bytes) {
    std::string out;
    // encodeBase64 takes the length as unsigned int.
    encodeBase64(bytes.data(), out, static_cast<unsigned int>(bytes.size()));
    return out;
}

// The character-at-a-time codec that the table-driven one replaced: its output is the reference.
namespace reference {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string encode(const std::vector<unsigned char>& bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // 3 in every group except the last, which may hold 1 or 2.
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        // First byte in the top bits of a 24-bit group; missing bytes stay zero.
        uint32_t group = uint32_t{bytes[i]} << 16;
        if (n > 1) {
            group |= uint32_t{bytes[i + 1]} << 8;
        }
        if (n > 2) {
            group |= bytes[i + 2];
        }
        for (size_t c = 0; c < 4; ++c) {
            // Character c takes sextet c from the top, and only n + 1 characters carry bits; e.g.
            // n = 1 gives two characters and '=='.
            text += c <= n ? kAlphabet[(group >> (18 - 6 * c)) & 0x3F] : '=';
        }
    }
    return text;
}

uint32_t sextet(char c) {
    // Searches just the 64 alphabet characters, not the terminating null.
    const char* at = std::char_traits<char>::find(kAlphabet, 64, c);
    if (at != nullptr) {
        return static_cast<uint32_t>(at - kAlphabet);
    }
    // '-' and '.' read as 62, '_' and ',' as 63, anything else as 0.
    return c == '-' || c == '.' ? 62 : c == '_' || c == ',' ? 63 : 0;
}

std::vector<unsigned char> decode(const std::string& text) {
    size_t groups = text.size() / 4;
    // Bytes in a trailing partial group: 3 leftover characters give 2, 2 give 1, and 1 gives none.
    size_t tail = text.size() % 4 == 3 ? 2 : text.size() % 4 == 2 ? 1 : 0;
    // In a padded text the last whole group is the partial one: one '=' leaves 2 bytes, two leave
    // 1. Only called with non-empty text.
    if (text.size() % 4 == 0 && text.back() == '=') {
        --groups;
        tail = text[text.size() - 2] == '=' ? 1 : 2;
    }
    std::vector<unsigned char> bytes;
    // The extra pass at g == groups handles the tail and adds nothing when tail is 0.
    for (size_t g = 0; g <= groups; ++g) {
        const size_t count = g < groups ? 3 : tail;
        uint32_t bits = 0;
        for (size_t c = 0; c < 4; ++c) {
            bits =
                bits << 6 | (4 * g + c < text.size() && c <= count ? sextet(text[4 * g + c]) : 0);
        }
        for (size_t b = 0; b < count; ++b) {
            // Byte b is taken from bit 16 - 8b up; e.g. 'aA' packs to 0x680000 and gives the
            // single byte 0x68.
            bytes.push_back(static_cast<unsigned char>(bits >> (16 - 8 * b)));
        }
    }
    return bytes;
}

}  // namespace reference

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
    // A null pointer or a zero length must leave out as it was, not clear it.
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

TEST(Base64Test, EncodesAndDecodesLikeTheCharacterAtATimeCodec) {
    std::mt19937 rng(31337);
    // Padding, line breaks, stray and URL-safe characters anywhere, also inside the text.
    const std::string lenient = "=\n*-_.,+/Az09";
    for (int round = 0; round < 500; ++round) {
        // Every length up to 100 puts each tail after each number of 6- and 8-character steps.
        const size_t size = round < 100 ? size_t(round) : rng() % 3000;
        std::vector<unsigned char> bytes(size);
        for (unsigned char& byte : bytes) {
            byte = static_cast<unsigned char>(rng());
        }
        std::string text(size, ' ');
        for (char& c : text) {
            c = rng() % 4 == 0 ? lenient[rng() % lenient.size()] : static_cast<char>(rng());
        }
        SCOPED_TRACE(round);
        // Size 0 is skipped because decoding nothing fails.
        if (size > 0) {
            ASSERT_EQ(encoded(bytes), reference::encode(bytes));
            // Filled beforehand, so the check also shows old contents are replaced.
            std::vector<unsigned char> decoded{7, 7, 7, 7, 7, 7, 7, 7};
            ASSERT_TRUE(decodeBase64(text, decoded));
            ASSERT_EQ(decoded, reference::decode(text));
        }
    }
}

TEST(Base64Test, DecodingNothingFailsAndClearsTheResult) {
    std::vector<unsigned char> bytes{1, 2, 3};
    // Fails but still clears what bytes held.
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
    // Lengths 1 to 256 over bytes 0 to 255 cover every tail and every byte value.
    for (size_t length = 1; length <= all.size(); ++length) {
        std::vector<unsigned char> original(all.begin(), all.begin() + length);
        std::vector<unsigned char> decoded;
        ASSERT_TRUE(decodeBase64(encoded(original), decoded));
        ASSERT_EQ(decoded, original) << "length " << length;
    }
}

}  // namespace
}  // namespace vexa::system::util
