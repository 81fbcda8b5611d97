/*
 * Turns a byte vector into JSON text and back. Writing run-length encodes the bytes and then
 * applies Base64; reading decodes the Base64 and then runs a capped run-length decode. An empty
 * vector and empty text stand for each other, and a failed step of reading throws.
 */
#include "system/serialization/json_bytes_serializer.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include <json/value.h>

#include "system/encoding/rle_bytes.h"
#include "system/util/base64.h"

namespace vexa::system::serialization::json {

namespace {

// Largest byte count whose Base64 text still has a 32-bit length.
constexpr std::uint64_t kMaxBase64Input = std::numeric_limits<std::uint32_t>::max() / 4 * 3;

}  // namespace

Json::Value Serializer<std::vector<std::uint8_t>>::serialize(
    const std::vector<std::uint8_t>& value) {
    if (value.empty()) {
        return Json::Value("");
    }
    const encoding::RleStream stream = encoding::rle_encode(value.data(), value.size());
    // Keeps the Base64 length within 32 bits: 3221225469 bytes make 1073741823 groups of three,
    // which is 4294967292 characters.
    if (stream.size() > kMaxBase64Input) {
        throw std::length_error("byte vector too long for its JSON form");
    }
    std::string text;
    system::util::encodeBase64(stream.data(), text, static_cast<unsigned int>(stream.size()));
    return Json::Value(text);
}

std::vector<std::uint8_t> Serializer<std::vector<std::uint8_t>>::deserialize(
    const Json::Value& value) {
    if (!value.isString()) {
        throw std::invalid_argument("value");
    }
    const char* text = value.asCString();
    const std::size_t textLength = std::strlen(text);
    // Empty text skips decoding and gives no bytes, matching what the writer emits for an empty
    // vector.
    if (textLength == 0) {
        return {};
    }
    std::vector<unsigned char> stream;
    if (!system::util::decodeBase64(text, textLength, stream)) {
        throw std::invalid_argument("value");
    }
    std::vector<std::uint8_t> bytes;
    // The cap bounds what text from outside can make the decoder allocate; any result other than
    // decoded throws.
    if (encoding::rle_decode(stream.data(), stream.size(), kMaxJsonByteVectorLength, bytes) !=
        encoding::RleDecodeResult::decoded) {
        throw std::invalid_argument("value");
    }
    return bytes;
}

}  // namespace vexa::system::serialization::json
