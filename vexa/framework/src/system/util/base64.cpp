#include "system/util/base64.h"

#include <array>
#include <cstdint>
#include <limits>

namespace zu::system::util {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Both the standard and the URL-safe alphabets decode; anything else, padding included, is 0.
constexpr std::array<uint8_t, 256> makeDecodeTable() {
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

constexpr std::array<uint8_t, 256> kDecodeTable = makeDecodeTable();

uint32_t sextet(char c) {
    return kDecodeTable[static_cast<unsigned char>(c)];
}

}  // namespace

void encodeBase64(const unsigned char* data, std::string& out, unsigned int length) {
    if (data == nullptr || length == 0) {
        return;
    }
    uint64_t encodedSize = (static_cast<uint64_t>(length) + 2) / 3 * 4;
    if (encodedSize > std::numeric_limits<uint32_t>::max()) {
        return;
    }
    out.resize(static_cast<size_t>(encodedSize));
    size_t o = 0;
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t group = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        out[o++] = kAlphabet[(group >> 18) & 0x3F];
        out[o++] = kAlphabet[(group >> 12) & 0x3F];
        out[o++] = kAlphabet[(group >> 6) & 0x3F];
        out[o++] = kAlphabet[group & 0x3F];
    }
    size_t rest = length - i;
    if (rest > 0) {
        uint32_t group = uint32_t{data[i]} << 16;
        if (rest == 2) {
            group |= uint32_t{data[i + 1]} << 8;
        }
        out[o++] = kAlphabet[(group >> 18) & 0x3F];
        out[o++] = kAlphabet[(group >> 12) & 0x3F];
        out[o++] = rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        out[o++] = '=';
    }
}

bool decodeBase64(const char* text, size_t length, std::vector<unsigned char>& bytes) {
    bytes.clear();
    if (text == nullptr || length == 0) {
        return false;
    }
    size_t fullGroups = length / 4;
    size_t tailBytes = 0;
    switch (length % 4) {
        case 0:
            if (text[length - 1] == '=') {
                --fullGroups;
                tailBytes = text[length - 2] == '=' ? 1 : 2;
            }
            break;
        case 3:
            tailBytes = 2;
            break;
        case 2:
            tailBytes = 1;
            break;
        default:
            break;
    }
    bytes.resize(fullGroups * 3 + tailBytes);

    size_t o = 0;
    const char* group = text;
    for (size_t g = 0; g < fullGroups; ++g, group += 4) {
        uint32_t bits = (sextet(group[0]) << 18) | (sextet(group[1]) << 12) |
                        (sextet(group[2]) << 6) | sextet(group[3]);
        bytes[o++] = static_cast<unsigned char>(bits >> 16);
        bytes[o++] = static_cast<unsigned char>(bits >> 8);
        bytes[o++] = static_cast<unsigned char>(bits);
    }
    if (tailBytes > 0) {
        uint32_t bits = (sextet(group[0]) << 18) | (sextet(group[1]) << 12);
        if (tailBytes == 2) {
            bits |= sextet(group[2]) << 6;
        }
        bytes[o++] = static_cast<unsigned char>(bits >> 16);
        if (tailBytes == 2) {
            bytes[o++] = static_cast<unsigned char>(bits >> 8);
        }
    }
    return true;
}

bool decodeBase64(const std::string& text, std::vector<unsigned char>& bytes) {
    return decodeBase64(text.data(), text.size(), bytes);
}

}  // namespace zu::system::util
