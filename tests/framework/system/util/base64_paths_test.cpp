#include "system/util/detail/base64_paths.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "system/util/base64.h"

namespace vexa::system::util::detail {
namespace {

using Bytes = std::vector<unsigned char>;
using Text = std::vector<char>;

// Every length up to 200 puts each tail after each number of whole vector blocks (12 and 24 bytes
// in, 16 and 32 characters out) and next to the bounds where the blocks hand over to the scalar
// code; the longer ones repeat that after many blocks.
std::vector<size_t> lengthsAroundBlocks() {
    std::vector<size_t> lengths;
    for (size_t length = 0; length <= 200; ++length) {
        lengths.push_back(length);
    }
    for (size_t length : {1021, 1022, 1023, 1024, 1025, 1026, 1027, 4093, 4094, 4095, 4096}) {
        lengths.push_back(length);
    }
    return lengths;
}

constexpr size_t kGuardBand = 64;
constexpr unsigned char kUnwritten = 0xA5;

// What `code` writes into `size` bytes, made twice: into exactly that room, where a sanitizer sees
// any access beyond it, and into a room filled with a marker and followed by a guard band. The
// two must agree (so every byte was written) and the guard band must stay untouched.
template <typename Out, typename Code>
std::vector<Out> writtenBy(size_t size, Code code) {
    std::vector<Out> exact(size);
    code(exact.data());
    std::vector<Out> guarded(size + kGuardBand, static_cast<Out>(kUnwritten));
    code(guarded.data());
    EXPECT_TRUE(std::all_of(guarded.begin() + static_cast<std::ptrdiff_t>(size), guarded.end(),
                            [](Out c) { return c == static_cast<Out>(kUnwritten); }))
        << "written beyond the " << size << " bytes of the result";
    guarded.resize(size);
    EXPECT_EQ(guarded, exact) << "a byte of the result was left unwritten";
    return exact;
}

Text encodedOn(Base64Path path, const Bytes& bytes) {
    return writtenBy<char>((bytes.size() + 2) / 3 * 4, [&](char* out) {
        encode_base64_on(path, bytes.data(), bytes.size(), out);
    });
}

struct Decoded {
    size_t size;
    Bytes bytes;
};

Decoded decodedOn(Base64Path path, const Text& text) {
    Decoded decoded{0, {}};
    decoded.bytes = writtenBy<unsigned char>(
        decoded_base64_size(text.data(), text.size()), [&](unsigned char* out) {
            decoded.size = decode_base64_on(path, text.data(), text.size(), out);
        });
    return decoded;
}

// Every vector path against the scalar one; a path that the processor lacks is skipped.
class Base64VectorPathTest : public ::testing::TestWithParam<Base64Path> {
protected:
    void SetUp() override {
        if (!base64_path_supported(GetParam())) {
            GTEST_SKIP() << base64_path_name(GetParam()) << " is not available on this processor";
        }
    }
};

TEST_P(Base64VectorPathTest, EncodesEveryLengthAsTheScalarPathDoes) {
    std::mt19937 rng(4711);
    for (size_t length : lengthsAroundBlocks()) {
        Bytes random(length);
        for (unsigned char& byte : random) {
            byte = static_cast<unsigned char>(rng());
        }
        // All ones give "/" and all zeros "A", the two ends of the alphabet.
        for (const Bytes& bytes : {random, Bytes(length, 0xFF), Bytes(length, 0x00)}) {
            ASSERT_EQ(encodedOn(GetParam(), bytes), encodedOn(Base64Path::scalar, bytes))
                << "length " << length << ", first byte " << (length > 0 ? int{bytes[0]} : -1);
        }
    }
}

TEST_P(Base64VectorPathTest, EncodesEverySextetToItsCharacter) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // The alphabet, shifted by one character per copy, so that every sextet reaches every place
    // of a group and of a block.
    std::string expected;
    for (size_t shift = 0; shift < 8; ++shift) {
        expected += alphabet.substr(shift) + alphabet.substr(0, shift);
    }
    Bytes bytes(expected.size() / 4 * 3);
    decode_base64_on(Base64Path::scalar, expected.data(), expected.size(), bytes.data());
    const Text text = encodedOn(GetParam(), bytes);
    EXPECT_EQ(std::string(text.begin(), text.end()), expected);
}

TEST_P(Base64VectorPathTest, DecodesEveryLengthAndPaddingAsTheScalarPathDoes) {
    const std::string characters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/-_.,";
    std::mt19937 rng(1234);
    for (size_t length : lengthsAroundBlocks()) {
        Text text(length);
        for (char& c : text) {
            c = characters[rng() % characters.size()];
        }
        // Unpadded, and with one and two "=" at the end, which leave two or one byte in the last
        // group.
        for (size_t padding = 0; padding <= std::min<size_t>(2, length); ++padding) {
            std::fill(text.end() - static_cast<std::ptrdiff_t>(padding), text.end(), '=');
            const Decoded decoded = decodedOn(GetParam(), text);
            const Decoded reference = decodedOn(Base64Path::scalar, text);
            ASSERT_EQ(decoded.size, reference.size)
                << "length " << length << ", " << padding << " =";
            ASSERT_EQ(decoded.bytes, reference.bytes)
                << "length " << length << ", " << padding << " =";
        }
    }
}

TEST_P(Base64VectorPathTest, ReadsEveryByteValueAtEveryPositionAsTheScalarPathDoes) {
    // The decoder refuses no character: a byte outside the alphabets, padding and line breaks
    // included, counts as zero wherever it stands, and the other alphabets' symbols as theirs.
    std::mt19937 rng(99);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t length : {16, 32, 44, 47, 64, 100}) {
        Text valid(length);
        for (char& c : valid) {
            c = alphabet[rng() % alphabet.size()];
        }
        for (size_t position = 0; position < length; ++position) {
            for (int value = 0; value < 256; ++value) {
                Text text = valid;
                text[position] = static_cast<char>(value);
                const Decoded decoded = decodedOn(GetParam(), text);
                const Decoded reference = decodedOn(Base64Path::scalar, text);
                ASSERT_EQ(decoded.size, reference.size)
                    << "byte " << value << " at " << position << " of " << length;
                ASSERT_EQ(decoded.bytes, reference.bytes)
                    << "byte " << value << " at " << position << " of " << length;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, Base64VectorPathTest,
                         ::testing::Values(Base64Path::ssse3, Base64Path::avx2),
                         [](const ::testing::TestParamInfo<Base64Path>& info) {
                             return std::string(base64_path_name(info.param));
                         });

TEST(Base64PathTest, TheCodecRunsTheFastestPathThatTheProcessorHas) {
    const Base64Path fastest = fastest_base64_path();
    EXPECT_TRUE(base64_path_supported(fastest));
    for (Base64Path path : kBase64Paths) {
        if (path > fastest) {
            EXPECT_FALSE(base64_path_supported(path)) << base64_path_name(path);
        }
    }
    EXPECT_TRUE(base64_path_supported(Base64Path::scalar));
}

}  // namespace
}  // namespace vexa::system::util::detail
