#include "system/encoding/base64_encoder.h"

#include <algorithm>

#include "system/util/base64.h"

namespace vexa::system::encoding {

bool Base64Encoder::encode(const void* src, size_t srcLen, void* dst, size_t dstLen,
                           StreamPosition position, size_t& read, size_t& written) {
    size_t n = (position & StreamPositionEnd) != 0 ? srcLen : srcLen - srcLen % 3;
    // The size coded against is this class's own: an estimate that a subclass lowered must not
    // let the coder write beyond the room.
    size_t out = Base64Encoder::estimateEncodedSize(n);
    if (out > dstLen) {
        // Whole groups only, so a cut call never pads.
        n = std::min(n, dstLen / 4 * 3);
        out = n / 3 * 4;
    }
    if (n > 0) {
        if (src == nullptr || dst == nullptr) {
            return false;
        }
        util::encode_base64_into(static_cast<const unsigned char*>(src), n,
                                 static_cast<char*>(dst));
    }
    read = n;
    written = out;
    return true;
}

size_t Base64Encoder::estimateEncodedSize(const void*, size_t len) const {
    return estimateEncodedSize(len);
}

size_t Base64Encoder::estimateEncodedSize(size_t len) const {
    return (len + 2) / 3 * 4;
}

}  // namespace vexa::system::encoding
