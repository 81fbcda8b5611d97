#include "system/util/base64.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

#include "system/util/detail/base64_paths.h"

namespace vexa::system::util {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two characters of every 12-bit value: a group of 3 bytes is two lookups, with no branch
// per byte.
using CharPair = std::array<char, 2>;

constexpr std::array<CharPair, 4096> make_pair_table() {
    std::array<CharPair, 4096> table{};
    for (int i = 0; i < 4096; ++i) {
        table[i] = {kAlphabet[i >> 6], kAlphabet[i & 0x3F]};
    }
    return table;
}

constexpr std::array<CharPair, 4096> kPairTable = make_pair_table();

// Both the standard and the URL-safe alphabets decode; anything else, padding included, is 0.
constexpr std::array<uint8_t, 256> make_sextet_table() {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 26; ++i) {
        table['A' + i] = static_cast<uint8_t>(i);
        table['a' + i] = static_cast<uint8_t>(26 + i);
    }
    for (int i = 0; i < 10; ++i) {
        table['0' + i] = static_cast<uint8_t>(52 + i);
    }
    table['+'] = table['-'] = table['.'] = 62;
    table['/'] = table['_'] = table[','] = 63;
    return table;
}

constexpr std::array<uint8_t, 256> kSextetTable = make_sextet_table();

// The sextet of each character already shifted to its place in a group's 24 bits, one table per
// place: a group of four characters is four lookups and three ORs.
using ShiftedTable = std::array<uint32_t, 256>;

constexpr ShiftedTable make_shifted_table(int shift) {
    ShiftedTable table{};
    for (int c = 0; c < 256; ++c) {
        table[c] = uint32_t{kSextetTable[c]} << shift;
    }
    return table;
}

constexpr ShiftedTable kFirst = make_shifted_table(18);
constexpr ShiftedTable kSecond = make_shifted_table(12);
constexpr ShiftedTable kThird = make_shifted_table(6);
constexpr ShiftedTable kFourth = make_shifted_table(0);

uint32_t group_bits(const unsigned char* group) {
    return kFirst[group[0]] | kSecond[group[1]] | kThird[group[2]] | kFourth[group[3]];
}

void put_pair(char* out, uint32_t twelveBits) {
    std::memcpy(out, kPairTable[twelveBits].data(), 2);
}

void encode_base64_scalar(const unsigned char* data, size_t length, char* out) {
    char* o = out;
    size_t i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Six bytes at a time from one 8-byte load (two bytes past them must exist).
    for (; i + 8 <= length; i += 6, o += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, 8);
        const uint64_t bits = __builtin_bswap64(word);
        put_pair(o, static_cast<uint32_t>(bits >> 52));
        put_pair(o + 2, static_cast<uint32_t>(bits >> 40) & 0xFFF);
        put_pair(o + 4, static_cast<uint32_t>(bits >> 28) & 0xFFF);
        put_pair(o + 6, static_cast<uint32_t>(bits >> 16) & 0xFFF);
    }
#endif
    for (; i + 3 <= length; i += 3, o += 4) {
        const uint32_t group =
            (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        put_pair(o, group >> 12);
        put_pair(o + 2, group & 0xFFF);
    }
    const size_t rest = length - i;
    if (rest > 0) {
        uint32_t group = uint32_t{data[i]} << 16;
        if (rest == 2) {
            group |= uint32_t{data[i + 1]} << 8;
        }
        put_pair(o, group >> 12);
        o[2] = rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        o[3] = '=';
    }
}

}  // namespace

void encode_base64_into(const unsigned char* data, size_t length, char* out) {
    detail::encode_base64_on(detail::fastest_base64_path(), data, length, out);
}

void encodeBase64(const unsigned char* data, std::string& out, unsigned int length) {
    if (data == nullptr || length == 0) {
        return;
    }
    uint64_t encodedSize = (static_cast<uint64_t>(length) + 2) / 3 * 4;
    if (encodedSize > std::numeric_limits<uint32_t>::max()) {
        return;
    }
    out.resize(static_cast<size_t>(encodedSize));
    encode_base64_into(data, length, &out[0]);
}

namespace {

// Whole groups of four, then the bytes of the last, partial or padded, group.
struct Base64Shape {
    size_t fullGroups;
    size_t tailBytes;
};

Base64Shape base64_shape(const char* text, size_t length) {
    Base64Shape shape{length / 4, 0};
    switch (length % 4) {
        case 0:
            if (length > 0 && text[length - 1] == '=') {
                --shape.fullGroups;
                shape.tailBytes = text[length - 2] == '=' ? 1 : 2;
            }
            break;
        case 3:
            shape.tailBytes = 2;
            break;
        case 2:
            shape.tailBytes = 1;
            break;
        default:
            break;
    }
    return shape;
}

}  // namespace

size_t decoded_base64_size(const char* text, size_t length) {
    if (text == nullptr) {
        return 0;
    }
    const Base64Shape shape = base64_shape(text, length);
    return shape.fullGroups * 3 + shape.tailBytes;
}

namespace {

// Decodes `fullGroups` groups of four characters from `group`, then the tail's bytes.
void decode_base64_scalar(const unsigned char* group, size_t fullGroups, size_t tailBytes,
                          unsigned char* out) {
    unsigned char* o = out;
    size_t g = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Two groups at a time, stored as one 8-byte word: its last two bytes are scratch that the
    // next group overwrites, so at least one more group must follow.
    for (; g + 2 < fullGroups; g += 2, group += 8, o += 6) {
        const uint64_t bits = uint64_t{group_bits(group)} << 40 | uint64_t{group_bits(group + 4)}
                                                                      << 16;
        const uint64_t word = __builtin_bswap64(bits);
        std::memcpy(o, &word, 8);
    }
#endif
    for (; g < fullGroups; ++g, group += 4, o += 3) {
        const uint32_t bits = group_bits(group);
        o[0] = static_cast<unsigned char>(bits >> 16);
        o[1] = static_cast<unsigned char>(bits >> 8);
        o[2] = static_cast<unsigned char>(bits);
    }
    if (tailBytes > 0) {
        uint32_t bits = kFirst[group[0]] | kSecond[group[1]];
        if (tailBytes == 2) {
            bits |= kThird[group[2]];
        }
        o[0] = static_cast<unsigned char>(bits >> 16);
        if (tailBytes == 2) {
            o[1] = static_cast<unsigned char>(bits >> 8);
        }
    }
}

}  // namespace

size_t decode_base64_into(const char* text, size_t length, unsigned char* out) {
    return detail::decode_base64_on(detail::fastest_base64_path(), text, length, out);
}

namespace detail {

// The vector blocks take the bulk from the start; the scalar code finishes what they leave.
void encode_base64_on(Base64Path path, const unsigned char* data, size_t length, char* out) {
    const size_t taken = encode_base64_blocks(path, data, length, out);
    encode_base64_scalar(data + taken, length - taken, out + taken / 3 * 4);
}

size_t decode_base64_on(Base64Path path, const char* text, size_t length, unsigned char* out) {
    if (text == nullptr) {
        return 0;
    }
    const Base64Shape shape = base64_shape(text, length);
    const auto* group = reinterpret_cast<const unsigned char*>(text);
    const size_t taken = decode_base64_blocks(path, group, shape.fullGroups, out);
    decode_base64_scalar(group + taken * 4, shape.fullGroups - taken, shape.tailBytes,
                         out + taken * 3);
    return shape.fullGroups * 3 + shape.tailBytes;
}

}  // namespace detail

bool decodeBase64(const char* text, size_t length, std::vector<unsigned char>& bytes) {
    if (text == nullptr || length == 0) {
        bytes.clear();
        return false;
    }
    // Every byte is written below, so a vector that already has the size is not filled first.
    bytes.resize(decoded_base64_size(text, length));
    decode_base64_into(text, length, bytes.data());
    return true;
}

bool decodeBase64(const std::string& text, std::vector<unsigned char>& bytes) {
    return decodeBase64(text.data(), text.size(), bytes);
}

}  // namespace vexa::system::util
