/*
 * Decodes Base64 text for the streaming coder interface, sizing the output with
 * util::decoded_base64_size and decoding with util::decode_base64_into; nothing is kept between
 * calls. encode takes whole quads mid-stream and everything at End, then cuts the characters to
 * what fits the room.
 */
#include "system/encoding/base64_decoder.h"

#include <algorithm>

#include "system/util/base64.h"

namespace vexa::system::encoding {

bool Base64Decoder::encode(const void* src, size_t srcLen, void* dst, size_t dstLen,
                           StreamPosition position, size_t& read, size_t& written) {
    // srcLen 10 mid-stream takes 8 characters; at End all 10.
    size_t n = (position & StreamPositionEnd) != 0 ? srcLen : srcLen - srcLen % 4;
    if (n == 0 || src == nullptr) {
        return false;
    }
    const auto* text = static_cast<const char*>(src);
    size_t out = util::decoded_base64_size(text, n);
    if (out > dstLen) {
        // Whole quads that give whole 3-byte units within the room.
        n = std::min(n, dstLen / 3 * 4);
        if (n == 0) {
            return false;
        }
        out = util::decoded_base64_size(text, n);
    }
    if (out > 0 && dst == nullptr) {
        return false;
    }
    util::decode_base64_into(text, n, static_cast<unsigned char*>(dst));
    read = n;
    written = out;
    return true;
}

size_t Base64Decoder::estimateEncodedSize(const void* src, size_t len) const {
    if (src == nullptr || len == 0) {
        return 0;
    }
    return util::decoded_base64_size(static_cast<const char*>(src), len);
}

size_t Base64Decoder::estimateEncodedSize(size_t len) const {
    // An upper bound: 6 characters give 6.
    return (len + 2) / 4 * 3;
}

}  // namespace vexa::system::encoding
