// Streaming run-length decoder for the token form that RleEncoder writes. It carries the escape
// pair from call to call and leaves a token cut off at the end of the input, or one whose bytes
// do not fit, unconsumed; so it needs no End call.
#pragma once

#include <cstdint>

#include "system/encoding/i_encoder.h"

namespace vexa::system::encoding {

class RleDecoder : public IEncoder {
public:
    RleDecoder(uint8_t escape, uint8_t other);

    // False, counts untouched, for no input, no room, or a switch marker whose last byte is not
    // the other escape (the output may then hold bytes decoded before it).
    bool encode(const void* src, size_t srcLen, void* dst, size_t dstLen, StreamPosition position,
                size_t& read, size_t& written) override;
    // The exact decoded size of these tokens from the pair in effect.
    size_t estimateEncodedSize(const void* src, size_t len) const override;
    // ((len + 2) / 3) * 255: every token may be a full run.
    size_t estimateEncodedSize(size_t len) const override;
    void reset() override;
    // A new initial pair, also in effect from now on.
    virtual void reset(uint8_t escape, uint8_t other);

private:
    uint8_t initialEscape_;
    uint8_t initialOther_;
    uint8_t escape_;
    uint8_t other_;
};

}  // namespace vexa::system::encoding
