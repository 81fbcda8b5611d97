/*
 * Wraps the token decoder as a streaming IEncoder: each call decodes what fits, starting from the
 * escape pair left by the previous call, and stores the pair back. reset restores the pair given
 * at construction or by the last reset(escape, other). A Begin position resets first, so a new
 * stream does not inherit the last stream's pair.
 */
#include "system/encoding/rle_decoder.h"

#include "system/encoding/rle_codec.h"

namespace vexa::system::encoding {

RleDecoder::RleDecoder(uint8_t escape, uint8_t other)
    : initialEscape_(escape), initialOther_(other), escape_(escape), other_(other) {}

bool RleDecoder::encode(const void* src, size_t srcLen, void* dst, size_t dstLen,
                        StreamPosition position, size_t& read, size_t& written) {
    // Checked before the Begin reset, so a rejected call leaves the pair as it was.
    if (srcLen == 0 || dstLen == 0 || src == nullptr || dst == nullptr) {
        return false;
    }
    if ((position & StreamPositionBegin) != 0) {
        reset();
    }
    const auto* first = static_cast<const unsigned char*>(src);
    auto* begin = static_cast<unsigned char*>(dst);
    const unsigned char* in = first;
    unsigned char* out = begin;
    detail::RleEscapePair pair{escape_, other_};
    const detail::RleTokensStop stop =
        detail::decode_rle_tokens(in, first + srcLen, out, begin + dstLen, pair);
    // Stored back even on badSwitch, so the switches taken before the bad token stay in effect.
    escape_ = pair.escape;
    other_ = pair.alternate;
    if (stop == detail::RleTokensStop::badSwitch) {
        return false;
    }
    // A cut-off token still returns true, with read short of srcLen; the unread tail starts at
    // that token.
    read = static_cast<size_t>(in - first);
    written = static_cast<size_t>(out - begin);
    return true;
}

size_t RleDecoder::estimateEncodedSize(const void* src, size_t len) const {
    if (src == nullptr) {
        return 0;
    }
    return static_cast<size_t>(
        detail::rle_decoded_size(static_cast<const unsigned char*>(src), len, {escape_, other_}));
}

size_t RleDecoder::estimateEncodedSize(size_t len) const {
    return (len + 2) / 3 * 255;
}

void RleDecoder::reset() {
    escape_ = initialEscape_;
    other_ = initialOther_;
}

void RleDecoder::reset(uint8_t escape, uint8_t other) {
    initialEscape_ = escape;
    initialOther_ = other;
    reset();
}

}  // namespace vexa::system::encoding
