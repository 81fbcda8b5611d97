// Feeds arbitrary text to the JSON byte-vector reader (Base64 of a run-length stream), as it
// arrives in a string member. std::invalid_argument is the accepted refusal. What the reader
// accepts must survive a write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <json/value.h>

#include "fuzz_support.h"
#include "system/serialization/json_bytes_serializer.h"

namespace {

using ByteSerializer = vexa::system::serialization::json::Serializer<std::vector<std::uint8_t>>;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string raw(reinterpret_cast<const char*>(data), size);
    // The reader stops at the first NUL of the member's text; so does the filter.
    if (vexa::fuzz::declaresCostlyByteVector(raw.c_str())) {
        return 0;
    }
    const Json::Value text(raw);
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ByteSerializer::deserialize(text);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    VEXA_FUZZ_CHECK(bytes.size() <= vexa::fuzz::kLargestFuzzedByteVector);
    const Json::Value written = ByteSerializer::serialize(bytes);
    VEXA_FUZZ_CHECK(written.isString());
    VEXA_FUZZ_CHECK(ByteSerializer::deserialize(written) == bytes);
    return 0;
}
