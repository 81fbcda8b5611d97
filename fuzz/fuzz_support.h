// Helpers shared by the fuzz targets: a failed property aborts so that libFuzzer records the
// input, the same way a sanitizer report does.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "system/detail/little_endian.h"
#include "system/serialization/json_bytes_serializer.h"
#include "system/util/base64.h"

#define VEXA_FUZZ_CHECK(condition)                                                                \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (false)

namespace vexa::fuzz {

// The JSON byte-vector reader accepts declared lengths up to its 256 MiB cap and zero-fills
// them: a dozen characters cost a quarter of a gigabyte and ~0.1 s. That is the documented
// bound, not a fault, but once the fuzzer finds it nearly every input does it. Inputs whose
// text declares a length between this and the cap are skipped; the code path is the same one
// smaller lengths take, and lengths above the cap (refused) are still fed.
constexpr std::uint32_t kLargestFuzzedByteVector = 1u << 20;

inline bool declaresCostlyByteVector(const std::string& text) {
    std::vector<unsigned char> stream;
    if (!vexa::system::util::decodeBase64(text.c_str(), text.size(), stream) || stream.size() < 9) {
        return false;
    }
    const auto declared =
        vexa::system::detail::read_little_endian<std::uint32_t>(stream.data() + 5);
    return declared > kLargestFuzzedByteVector &&
           declared <= vexa::system::serialization::json::kMaxJsonByteVectorLength;
}

}  // namespace vexa::fuzz
