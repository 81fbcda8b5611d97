#include "system/encoding/rle_codec.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using vexa::system::encoding::detail::RleEncodePath;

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

// The stream as RLEEncode writes it, from the token core on one path: the tokens start with
// `firstRoom` bytes of room, grown by `step` bytes after every stop.
Bytes encodeOn(RleEncodePath path, const Bytes& input, std::uint32_t firstRoom,
               std::uint32_t step) {
    Bytes out = header(static_cast<std::uint32_t>(input.size()));
    out.resize(out.size() + firstRoom);
    vexa::system::encoding::detail::RleEscapePair pair{kEscape, kAlternate};
    std::uint32_t in = 0;
    std::uint32_t pos = 9;
    // RLEEncode's room for a step: a switch marker, a run token and one byte more.
    constexpr std::uint64_t kStepRoom = 7;
    while (!vexa::system::encoding::detail::encode_rle_tokens_on(
        path, input.data(), static_cast<std::uint32_t>(input.size()), out.data(), out.size(),
        kStepRoom, pair, in, pos)) {
        out.resize(out.size() + step);
    }
    out.resize(pos);
    return out;
}

// Every encoder path this processor runs writes `expected` for `input`, in one call and also
// when stopped at every point of the output.
void expectEveryPathEncodes(const Bytes& input, const Bytes& expected) {
    for (const RleEncodePath path : vexa::system::encoding::detail::kRleEncodePaths) {
        if (!vexa::system::encoding::detail::rle_encode_path_supported(path)) {
            continue;
        }
        SCOPED_TRACE(path == RleEncodePath::avx2 ? "AVX2 path" : "baseline path");
        ASSERT_EQ(encodeOn(path, input, static_cast<std::uint32_t>(input.size() * 4 + 16), 0),
                  expected);
        ASSERT_EQ(encodeOn(path, input, 0, 1), expected);
    }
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

// The byte-at-a-time codec that the block-scanning one replaced: its output is the reference.
namespace reference {

Bytes encode(const Bytes& input) {
    Bytes out = header(static_cast<std::uint32_t>(input.size()));
    unsigned char escape = kEscape;
    for (size_t i = 0; i < input.size();) {
        const unsigned char value = input[i++];
        if (value == escape) {
            const unsigned char other = escape == kEscape ? kAlternate : kEscape;
            out.insert(out.end(), {escape, 0, other});
            escape = other;
        }
        unsigned run = 1;
        while (i < input.size() && input[i] == value && run < 255) {
            ++i;
            ++run;
        }
        if (run <= 2) {
            out.insert(out.end(), run, value);
        } else {
            out.insert(out.end(), {escape, static_cast<unsigned char>(run), value});
        }
    }
    return out;
}

// Decodes a stream with a valid header into `out`, which holds exactly the declared length.
void decode(const Bytes& stream, Bytes& out) {
    unsigned char escape = stream[3];
    unsigned char alternate = stream[4];
    size_t produced = 0;
    const auto put = [&](unsigned char value, unsigned count) {
        for (; count > 0 && produced < out.size(); --count) {
            out[produced++] = value;
        }
    };
    for (size_t i = 9; i < stream.size();) {
        if (stream[i] != escape) {
            put(stream[i++], 1);
        } else if (stream.size() - i < 3) {
            break;
        } else if (stream[i + 1] != 0) {
            put(stream[i + 2], stream[i + 1]);
            i += 3;
        } else if (stream[i + 2] == alternate) {
            std::swap(escape, alternate);
            i += 3;
        } else {
            put(escape, 1);
            i += 2;
        }
    }
}

}  // namespace reference

// Literal stretches long enough for the block scans (with escapes and runs of three anywhere in
// them, block edges included), runs around the 255 limit, and lone escape and alternate bytes.
Bytes payload(std::mt19937& rng, size_t size) {
    const unsigned char specials[] = {kEscape, kAlternate, 0x00};
    const unsigned runLengths[] = {1, 2, 3, 4, 17, 254, 255, 256, 258, 600};
    Bytes bytes;
    while (bytes.size() < size) {
        switch (rng() % 4) {
            case 0:
            case 1:
                for (unsigned n = rng() % 200; n > 0; --n) {
                    bytes.push_back(static_cast<unsigned char>(rng()));
                }
                break;
            case 2:
                bytes.insert(bytes.end(), runLengths[rng() % 10],
                             rng() % 2 ? specials[rng() % 3] : static_cast<unsigned char>(rng()));
                break;
            default:
                bytes.push_back(specials[rng() % 3]);
                break;
        }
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

TEST(RleCodecTest, EncodesAndDecodesLikeTheByteAtATimeCodec) {
    std::mt19937 rng(777);
    for (int round = 0; round < 300; ++round) {
        // Short payloads put every kind of token at the edges of the 16- and 64-byte blocks.
        const size_t size = round < 200 ? size_t(round) : rng() % 4000;
        const Bytes input = payload(rng, size);
        SCOPED_TRACE(round);
        const Bytes expected = reference::encode(input);
        ASSERT_EQ(encodeOnce(input), expected);
        ASSERT_NO_FATAL_FAILURE(expectEveryPathEncodes(input, expected));
        ASSERT_EQ(decodeWhole(expected), input);
    }
    // A literal span cut by a full buffer resumes with the same bytes, at every stop point.
    const Bytes input = payload(rng, 1500);
    EXPECT_EQ(encodeResumed(input, 9, 1), reference::encode(input));
}

TEST(RleCodecTest, LiteralStretchesEndWhereTheByteAtATimeEncoderEndsThem) {
    // Distinct adjacent bytes that are neither escape: a literal stretch after a run token with
    // one byte sequence at every offset around the 16-, 32- and 64-byte blocks the encoder
    // copies, followed by a few more literals or by the end of the input. Stopping at every
    // point of the output cuts the stretch at every room too.
    const auto literals = [](size_t count, size_t first) {
        Bytes bytes(count);
        for (size_t i = 0; i < count; ++i) {
            bytes[i] = static_cast<unsigned char>(1 + (first + i) % 100);
        }
        return bytes;
    };
    const struct {
        const char* name;
        Bytes bytes;
    } stops[] = {
        {"escape", {kEscape}},
        {"alternate", {kAlternate}},
        {"run of three", {0xC0, 0xC0, 0xC0}},
        {"equal pair", {0xC0, 0xC0}},
        {"run of escapes", {kEscape, kEscape, kEscape, kEscape}},
    };
    for (const auto& stop : stops) {
        for (size_t offset = 0; offset <= 70; ++offset) {
            for (size_t after : {0, 1, 2, 33}) {
                const Bytes input =
                    concat(concat(concat(Bytes(3, 0xD0), literals(offset, 0)), stop.bytes),
                           literals(after, offset + 1));
                SCOPED_TRACE(testing::Message()
                             << stop.name << " at " << offset << ", " << after << " after");
                const Bytes expected = reference::encode(input);
                ASSERT_EQ(encodeOnce(input), expected);
                ASSERT_EQ(encodeResumed(input, 9, 1), expected);
                ASSERT_NO_FATAL_FAILURE(expectEveryPathEncodes(input, expected));
                ASSERT_EQ(decodeWhole(expected), input);
            }
        }
    }
}

TEST(RleCodecTest, RunsEndWhereTheByteAtATimeEncoderEndsThem) {
    // Runs of every length around the 32- and 64-byte blocks the run scans take and the 255-byte
    // token limit, after a literal or from the start, ended by the end of the input, or by
    // another byte, an escape or a run of another byte with up to two blocks of input after it.
    const struct {
        const char* name;
        Bytes bytes;
    } ends[] = {
        {"end of input", {}},
        {"another byte", {0x01}},
        {"escape", {kEscape}},
        {"another run", Bytes(3, 0x02)},
    };
    Bytes literals(66);
    for (size_t i = 0; i < literals.size(); ++i) {
        literals[i] = static_cast<unsigned char>(0x10 + i);
    }
    for (const auto& end : ends) {
        for (size_t after = 0; after <= (end.bytes.empty() ? 0 : 65); ++after) {
            for (size_t length = 1; length <= 300; ++length) {
                for (const Bytes& before : {Bytes{}, Bytes{0x05}}) {
                    const Bytes input = concat(
                        concat(concat(before, Bytes(length, 0x7F)), end.bytes),
                        Bytes(literals.begin(), literals.begin() + static_cast<long>(after)));
                    SCOPED_TRACE(testing::Message()
                                 << "run of " << length << " after " << before.size() << ", then "
                                 << end.name << " and " << after << " more");
                    const Bytes expected = reference::encode(input);
                    ASSERT_EQ(encodeOnce(input), expected);
                    ASSERT_NO_FATAL_FAILURE(expectEveryPathEncodes(input, expected));
                    ASSERT_EQ(decodeWhole(expected), input);
                }
            }
        }
    }
}

TEST(RleCodecTest, DecodesArbitraryTokensLikeTheByteAtATimeDecoder) {
    std::mt19937 rng(4242);
    const unsigned char alphabet[] = {kEscape, kAlternate, 0x00, 0x01, 0x03, 0xFF};
    for (int round = 0; round < 400; ++round) {
        // Random bytes (long literal spans) mixed with escape, alternate and small counts make
        // runs, switches, lone escapes and tokens cut off by the end.
        Bytes tokens(rng() % 600);
        for (unsigned char& byte : tokens) {
            byte = rng() % 3 == 0 ? alphabet[rng() % 6] : static_cast<unsigned char>(rng());
        }
        // Declared lengths below, around and above what the tokens produce.
        const auto declared = static_cast<std::uint32_t>(rng() % (2 * tokens.size() + 20));
        const Bytes stream = concat(header(declared), tokens);
        SCOPED_TRACE(round);

        Bytes expected(declared, 0xEE);
        reference::decode(stream, expected);
        // Room beyond the declared length, which no token may reach.
        const std::uint32_t spare = rng() % 64;
        Bytes out(declared + spare, 0xEE);
        std::uint32_t capacity = declared + spare;
        ASSERT_EQ(decode(stream, out, capacity), 0);
        ASSERT_EQ(capacity, declared);
        expected.resize(declared + spare, 0xEE);
        ASSERT_EQ(out, expected);
    }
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

// Address space of `bytes`, readable and writable, whose memory is taken only by the pages that
// are touched: an output buffer that truly holds a capacity above 4 GiB, at the cost of the few
// bytes written into it.
class LazyBuffer {
public:
    explicit LazyBuffer(std::uint64_t bytes)
        : bytes_(bytes),
          data_(::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)) {}
    ~LazyBuffer() {
        if (data_ != MAP_FAILED) {
            ::munmap(data_, bytes_);
        }
    }
    LazyBuffer(const LazyBuffer&) = delete;
    LazyBuffer& operator=(const LazyBuffer&) = delete;

    bool mapped() const { return data_ != MAP_FAILED; }
    unsigned char* data() const { return static_cast<unsigned char*>(data_); }

private:
    std::uint64_t bytes_;
    void* data_;
};

// The token core takes its capacity in 64 bits while its positions count in 32: a capacity just
// above 2^32 must act as 2^32 - 1, never wrap to a room of nothing (which left the literal copy
// going round without end). Every path, both step rooms in use, and literal stretches met at the
// first output positions, where a wrapped room is smallest.
TEST(RleCodecTest, CapacitiesAbove32BitsEncodeAsTheLargest32BitOne) {
    constexpr std::uint64_t kLargest32Bit = 0xFFFFFFFFull;
    LazyBuffer output(kLargest32Bit + 9);
    ASSERT_TRUE(output.mapped()) << "4 GiB of address space could not be mapped: "
                                 << std::strerror(errno);
    std::mt19937 rng(4321);
    const Bytes input = concat({0x41, 0x42}, payload(rng, 600));
    const auto length = static_cast<std::uint32_t>(input.size());

    // What one call leaves: its result, positions, escape pair and the bytes it wrote, with the
    // untouched bytes after them (a call writes nothing past its tokens).
    struct Encoded {
        bool done;
        std::uint32_t in;
        std::uint32_t out;
        unsigned char escape;
        Bytes written;
        bool operator==(const Encoded& o) const {
            return done == o.done && in == o.in && out == o.out && escape == o.escape &&
                   written == o.written;
        }
    };
    for (const RleEncodePath path : vexa::system::encoding::detail::kRleEncodePaths) {
        if (!vexa::system::encoding::detail::rle_encode_path_supported(path)) {
            continue;
        }
        for (const std::uint64_t stepRoom : {6u, 7u}) {
            for (const std::uint32_t start : {0u, 1u, 2u, 3u, 9u}) {
                const auto encode = [&](std::uint64_t capacity) {
                    vexa::system::encoding::detail::RleEscapePair pair{kEscape, kAlternate};
                    Encoded result{false, 0, start, 0, {}};
                    result.done = vexa::system::encoding::detail::encode_rle_tokens_on(
                        path, input.data(), length, output.data(), capacity, stepRoom, pair,
                        result.in, result.out);
                    result.escape = pair.escape;
                    result.written.assign(output.data() + start, output.data() + result.out + 64);
                    std::fill(output.data(), output.data() + result.out + 64, 0);
                    return result;
                };
                const Encoded expected = encode(kLargest32Bit);
                ASSERT_TRUE(expected.done);
                ASSERT_EQ(expected.in, length);
                for (std::uint64_t capacity = kLargest32Bit + 1; capacity <= kLargest32Bit + 9;
                     ++capacity) {
                    SCOPED_TRACE((path == RleEncodePath::avx2 ? "AVX2 path" : "baseline path") +
                                 std::string(", step room ") + std::to_string(stepRoom) +
                                 ", from output position " + std::to_string(start) +
                                 ", capacity 2^32 + " +
                                 std::to_string(capacity - kLargest32Bit - 1));
                    ASSERT_EQ(encode(capacity), expected);
                }
            }
        }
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
