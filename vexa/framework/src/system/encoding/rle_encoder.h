// Streaming run-length encoder: the token form of the run-length byte streams (rle_codec.h)
// without their header, coded in pieces. It carries the escape pair in effect from call to call
// and, in the middle of a stream, leaves the run that reaches the end of the offered input
// unconsumed (it may go on in the next piece), except for its whole 255-byte pieces. So the
// caller's input must hold more than 254 bytes for coding to progress.
#pragma once

#include <cstdint>

#include "system/encoding/i_encoder.h"

namespace vexa::system::encoding {

class RleEncoder : public IEncoder {
public:
    // The two escapes must differ.
    RleEncoder(uint8_t escape, uint8_t other);

    // False, written 0, for no input or no room. A step starts only with at least 6 bytes of
    // room (one switch marker and one run token), so less room from the start takes nothing.
    bool encode(const void* src, size_t srcLen, void* dst, size_t dstLen, StreamPosition position,
                size_t& read, size_t& written) override;
    // 5 plus the exact size of these bytes coded from the pair in effect.
    size_t estimateEncodedSize(const void* src, size_t len) const override;
    // 4 * len + 2: every byte may cost a switch marker and itself.
    size_t estimateEncodedSize(size_t len) const override;
    void reset() override;

private:
    uint8_t initialEscape_;
    uint8_t initialOther_;
    uint8_t escape_;
    uint8_t other_;
};

}  // namespace vexa::system::encoding
