#include "system/encoding/rle_encoder.h"

#include <algorithm>
#include <limits>

#include "system/encoding/rle_codec.h"

namespace vexa::system::encoding {

namespace {

constexpr size_t kRleMaxPiece = 255;
// A step of the token core writes at most a switch marker and a run token.
constexpr std::uint64_t kRleStepRoom = 6;
// The token core counts in 32 bits; longer input or room is taken in several calls.
constexpr size_t kRleMaxCall = std::numeric_limits<std::uint32_t>::max();

// Where the unfinished run at the end of the input starts to be held back: its whole 255-byte
// pieces are coded now, the rest waits for the bytes that may follow.
size_t rle_held_back_from(const unsigned char* input, size_t length) {
    size_t runStart = length - 1;
    while (runStart > 0 && input[runStart - 1] == input[length - 1]) {
        --runStart;
    }
    return length - (length - runStart) % kRleMaxPiece;
}

}  // namespace

RleEncoder::RleEncoder(uint8_t escape, uint8_t other)
    : initialEscape_(escape), initialOther_(other), escape_(escape), other_(other) {}

bool RleEncoder::encode(const void* src, size_t srcLen, void* dst, size_t dstLen,
                        StreamPosition position, size_t& read, size_t& written) {
    if ((position & StreamPositionBegin) != 0) {
        reset();
    }
    if (srcLen == 0 || dstLen == 0 || src == nullptr || dst == nullptr) {
        written = 0;
        return false;
    }
    const auto* input = static_cast<const unsigned char*>(src);
    const size_t offered = std::min(srcLen, kRleMaxCall);
    // Input beyond what one call takes follows, so the last run may go on as in a Body call.
    const bool last = (position & StreamPositionEnd) != 0 && offered == srcLen;
    const size_t limit = last ? offered : rle_held_back_from(input, offered);
    detail::RleEscapePair pair{escape_, other_};
    std::uint32_t in = 0;
    std::uint32_t out = 0;
    detail::encode_rle_tokens(input, static_cast<std::uint32_t>(limit),
                              static_cast<unsigned char*>(dst), std::min(dstLen, kRleMaxCall),
                              kRleStepRoom, pair, in, out);
    escape_ = pair.escape;
    other_ = pair.alternate;
    read = in;
    written = out;
    return true;
}

size_t RleEncoder::estimateEncodedSize(const void* src, size_t len) const {
    if (src == nullptr) {
        return 5;
    }
    return 5 + static_cast<size_t>(detail::rle_tokens_size(static_cast<const unsigned char*>(src),
                                                           len, {escape_, other_}));
}

size_t RleEncoder::estimateEncodedSize(size_t len) const {
    return 4 * len + 2;
}

void RleEncoder::reset() {
    escape_ = initialEscape_;
    other_ = initialOther_;
}

}  // namespace vexa::system::encoding
