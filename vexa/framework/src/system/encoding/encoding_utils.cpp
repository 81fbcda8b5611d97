/*
 * Codes a whole container with one Begin|End call: encode_whole resets the coder, sizes dst from
 * its estimate for exactly these bytes, and succeeds only when all input was read and no more than
 * that size written, then cuts dst to the written length. The by-value overloads drop the outcome.
 */
#include "system/encoding/encoding_utils.h"

namespace vexa::system::encoding {

namespace {

template <typename Container>
bool encode_whole(const Container& src, IEncoder& coder, Container& dst) {
    coder.reset();
    const size_t size = coder.estimateEncodedSize(src.data(), src.size());
    dst.resize(size);
    size_t read = 0;
    size_t written = 0;
    // Empty input is up to the coder: the AES encryptor refuses it, while the Base64 encoder
    // writes nothing and succeeds.
    if (!coder.encode(src.data(), src.size(), dst.data(), size,
                      StreamPosition(StreamPositionBegin | StreamPositionEnd), read, written)) {
        return false;
    }
    if (read != src.size() || written > size) {
        return false;
    }
    dst.resize(written);
    return true;
}

}  // namespace

bool encode(const std::string& src, IEncoder& coder, std::string& dst) {
    return encode_whole(src, coder, dst);
}

bool encode(const std::vector<uint8_t>& src, IEncoder& coder, std::vector<uint8_t>& dst) {
    return encode_whole(src, coder, dst);
}

std::string encode(const std::string& src, IEncoder& coder) {
    std::string dst;
    encode(src, coder, dst);
    return dst;
}

std::vector<uint8_t> encode(const std::vector<uint8_t>& src, IEncoder& coder) {
    std::vector<uint8_t> dst;
    encode(src, coder, dst);
    return dst;
}

}  // namespace vexa::system::encoding
