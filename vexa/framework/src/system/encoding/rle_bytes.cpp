#include "system/encoding/rle_bytes.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <stdexcept>

#include "system/encoding/rle_codec.h"

namespace vexa::system::encoding {

namespace {

constexpr std::uint64_t kMaxStreamLength = std::numeric_limits<std::uint32_t>::max();
// Most payloads shrink, so the first buffer is the input's size and a little for the header.
constexpr std::uint64_t kInitialSlack = 16;
// Escape bytes cost up to four bytes each; a stream that outgrows its buffer resumes in one half
// as large again, so that a long payload of escapes is not copied over and over.
constexpr std::uint64_t kMinGrowth = 64;

}  // namespace

RleStream rle_encode(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxStreamLength - kInitialSlack) {
        throw std::length_error("run-length input longer than 4 GiB");
    }
    const auto inputLength = static_cast<std::uint32_t>(size);
    RleStream stream(size + kInitialSlack);
    unsigned char escape = kRleEscape;
    unsigned char alternate = kRleAlternate;
    std::uint32_t inputPosition = 0;
    std::uint32_t outputPosition = 0;
    auto capacity = static_cast<std::uint32_t>(stream.size());
    while (RLEEncode(data, inputLength, stream.data(), &capacity, escape, alternate, inputPosition,
                     outputPosition) != 0) {
        if (stream.size() == kMaxStreamLength) {
            throw std::length_error("run-length stream longer than 4 GiB");
        }
        const std::uint64_t grown =
            std::min(stream.size() + std::max<std::uint64_t>(kMinGrowth, stream.size() / 2),
                     kMaxStreamLength);
        stream.resize(grown);
        capacity = static_cast<std::uint32_t>(grown);
    }
    stream.resize(capacity);
    return stream;
}

RleDecodeResult rle_decode(const std::uint8_t* stream, std::size_t size, std::uint32_t maxLength,
                           std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    return rle_decode_append(stream, size, maxLength, bytes);
}

RleDecodeResult rle_decode_append(const std::uint8_t* stream, std::size_t size,
                                  std::uint32_t maxLength, std::vector<std::uint8_t>& bytes) {
    if (size > kMaxStreamLength) {
        return RleDecodeResult::notRunLength;
    }
    // Asking with no room reads only the header: it tells the declared length, which is checked
    // before anything of that size is allocated.
    unsigned char probe = 0;
    std::uint32_t declaredLength = 0;
    const int probed = RLEDecode(stream, static_cast<std::uint32_t>(size), &probe, &declaredLength);
    if (probed == 0) {
        return RleDecodeResult::decoded;
    }
    if (probed != 1) {
        return RleDecodeResult::notRunLength;
    }
    if (declaredLength > maxLength) {
        return RleDecodeResult::tooLong;
    }
    const std::size_t end = bytes.size() + declaredLength;
    bytes.reserve(end);
    detail::append_rle_stream_tokens(
        stream + sizeof(RleFileHeader), size - sizeof(RleFileHeader),
        {stream[offsetof(RleFileHeader, escape)], stream[offsetof(RleFileHeader, alternate)]},
        bytes, end);
    // Zeros where the tokens stop short of the declared length.
    bytes.resize(end);
    return RleDecodeResult::decoded;
}

}  // namespace vexa::system::encoding
