// Streaming Base64 encoder (standard alphabet, "=" padding). Stateless: in the middle of a stream
// it codes whole groups of three bytes only; the call that carries End pads the last group.
#pragma once

#include "system/encoding/i_encoder.h"

namespace vexa::system::encoding {

class Base64Encoder : public IEncoder, public StatelessEncoder {
public:
    // Codes as many whole groups as fit into dstLen (none with less than 4 bytes of room: true,
    // read and written 0). False only for a null source with a length.
    bool encode(const void* src, size_t srcLen, void* dst, size_t dstLen, StreamPosition position,
                size_t& read, size_t& written) override;
    size_t estimateEncodedSize(const void* src, size_t len) const override;
    // ((len + 2) / 3) * 4
    size_t estimateEncodedSize(size_t len) const override;
    void reset() override {}
};

}  // namespace vexa::system::encoding
