// Feeds arbitrary text to the lenient Base64 decoder. The text is the fuzzer's own buffer of
// exactly `size` bytes, without a terminator, so any read past the length is reported.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "system/util/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    std::vector<unsigned char> bytes{1, 2, 3};
    const bool decoded = vexa::system::util::decodeBase64(text, size, bytes);
    VEXA_FUZZ_CHECK(decoded == (size != 0));
    if (!decoded) {
        VEXA_FUZZ_CHECK(bytes.empty());
        return 0;
    }
    // Three bytes per group of four; a tail of two or three characters carries one or two more.
    VEXA_FUZZ_CHECK(bytes.size() <= size / 4 * 3 + 2);
    VEXA_FUZZ_CHECK(bytes.size() + 3 >= size / 4 * 3);

    // What the decoder produced must survive the strict encoder and come back unchanged.
    if (!bytes.empty()) {
        std::string reencoded;
        vexa::system::util::encodeBase64(bytes.data(), reencoded,
                                         static_cast<unsigned int>(bytes.size()));
        std::vector<unsigned char> again;
        VEXA_FUZZ_CHECK(vexa::system::util::decodeBase64(reencoded, again));
        VEXA_FUZZ_CHECK(again == bytes);
    }
    return 0;
}
