#include "system/serialization/json_bytes_serializer.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include <json/value.h>

#include "system/encoding/rle_codec.h"
#include "system/util/base64.h"

namespace vexa::system::serialization::json {

namespace {

constexpr unsigned char kRleEscape = 0x81;
constexpr unsigned char kRleAlternate = 0x7F;
constexpr std::uint32_t kRleInitialSlack = 16;
constexpr std::uint32_t kRleGrowth = 64;

// Largest byte count whose Base64 text still has a 32-bit length.
constexpr std::uint64_t kMaxBase64Input = std::numeric_limits<std::uint32_t>::max() / 4 * 3;

}  // namespace

Json::Value Serializer<std::vector<std::uint8_t>>::serialize(
    const std::vector<std::uint8_t>& value) {
    if (value.empty()) {
        return Json::Value("");
    }
    if (value.size() > std::numeric_limits<std::uint32_t>::max() - kRleInitialSlack) {
        throw std::length_error("byte vector too long for its JSON form");
    }
    const auto inputLength = static_cast<std::uint32_t>(value.size());
    std::vector<unsigned char> encoded(inputLength + kRleInitialSlack);
    unsigned char escape = kRleEscape;
    unsigned char alternate = kRleAlternate;
    std::uint32_t inputPosition = 0;
    std::uint32_t outputPosition = 0;
    std::uint32_t capacity = static_cast<std::uint32_t>(encoded.size());
    while (RLEEncode(value.data(), inputLength, encoded.data(), &capacity, escape, alternate,
                     inputPosition, outputPosition) != 0) {
        if (encoded.size() + kRleGrowth > kMaxBase64Input) {
            throw std::length_error("byte vector too long for its JSON form");
        }
        encoded.resize(encoded.size() + kRleGrowth);
        capacity = static_cast<std::uint32_t>(encoded.size());
    }
    if (capacity > kMaxBase64Input) {
        throw std::length_error("byte vector too long for its JSON form");
    }
    std::string text;
    zu::system::util::encodeBase64(encoded.data(), text, capacity);
    return Json::Value(text);
}

std::vector<std::uint8_t> Serializer<std::vector<std::uint8_t>>::deserialize(
    const Json::Value& value) {
    if (!value.isString()) {
        throw std::invalid_argument("value");
    }
    const char* text = value.asCString();
    const std::size_t textLength = std::strlen(text);
    if (textLength == 0) {
        return {};
    }
    std::vector<unsigned char> stream;
    if (!zu::system::util::decodeBase64(text, textLength, stream) ||
        stream.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::invalid_argument("value");
    }
    const auto streamLength = static_cast<std::uint32_t>(stream.size());
    // Asking with no room reads only the header: it tells the declared length, which is checked
    // before anything of that size is allocated.
    unsigned char probe = 0;
    std::uint32_t declaredLength = 0;
    const int probed = RLEDecode(stream.data(), streamLength, &probe, &declaredLength);
    if (probed == 0) {
        return {};
    }
    if (probed != 1 || declaredLength > kMaxJsonByteVectorLength) {
        throw std::invalid_argument("value");
    }
    // Zero-filled, so a stream whose tokens end early leaves zeros where they stop.
    std::vector<std::uint8_t> bytes(declaredLength);
    std::uint32_t capacity = declaredLength;
    if (RLEDecode(stream.data(), streamLength, bytes.data(), &capacity) != 0) {
        throw std::invalid_argument("value");
    }
    return bytes;
}

}  // namespace vexa::system::serialization::json
