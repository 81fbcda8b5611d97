// Streaming Base64 decoder. Takes the standard and the URL-safe alphabets alike and reads every
// other character as six zero bits. In the middle of a stream it decodes whole groups of four;
// the call that carries End also takes a last group of two or three characters. Padding counts
// only in the last group of a call.
#pragma once

#include "system/encoding/i_encoder.h"

namespace vexa::system::encoding {

class Base64Decoder : public IEncoder, public StatelessEncoder {
public:
    // False, counts untouched, when there is no whole group to decode (no text, or fewer than
    // four characters in the middle of a stream) or less than 3 bytes of room.
    bool encode(const void* src, size_t srcLen, void* dst, size_t dstLen, StreamPosition position,
                size_t& read, size_t& written) override;
    // The exact decoded size of these characters (0 for no text).
    size_t estimateEncodedSize(const void* src, size_t len) const override;
    // ((len + 2) / 4) * 3
    size_t estimateEncodedSize(size_t len) const override;
    void reset() override {}
};

}  // namespace vexa::system::encoding
