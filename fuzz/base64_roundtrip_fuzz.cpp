// Encodes arbitrary bytes to Base64 and decodes them again; both the standard and the URL-safe
// spelling of the text must give the input back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "system/util/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text;
    vexa::system::util::encodeBase64(data, text, static_cast<unsigned int>(size));
    if (size == 0) {
        VEXA_FUZZ_CHECK(text.empty());
        return 0;
    }
    VEXA_FUZZ_CHECK(text.size() == (size + 2) / 3 * 4);
    VEXA_FUZZ_CHECK(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                           "0123456789+/=") == std::string::npos);

    const std::vector<unsigned char> input(data, data + size);
    std::vector<unsigned char> decoded;
    VEXA_FUZZ_CHECK(vexa::system::util::decodeBase64(text, decoded));
    VEXA_FUZZ_CHECK(decoded == input);

    std::string urlSafe = text;
    for (char& c : urlSafe) {
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    }
    VEXA_FUZZ_CHECK(vexa::system::util::decodeBase64(urlSafe, decoded));
    VEXA_FUZZ_CHECK(decoded == input);

    // Unpadded text (as some peers send it) decodes to the same bytes.
    const std::string unpadded = text.substr(0, text.find('='));
    VEXA_FUZZ_CHECK(vexa::system::util::decodeBase64(unpadded, decoded));
    VEXA_FUZZ_CHECK(decoded == input);
    return 0;
}
