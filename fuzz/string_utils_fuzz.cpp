// Feeds arbitrary bytes to the text helpers that read outside input: UTF-8 to wide text, split,
// and the hexadecimal and uuid readers. Properties checked alongside the sanitizers: valid code
// points only, a stable UTF-8 round trip, and split/join giving the text back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_support.h"
#include "system/util/string_utils.h"

namespace util = vexa::system::util;

namespace {

bool is_code_point(wchar_t c) {
    const auto cp = static_cast<std::uint32_t>(c);
    return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

void checkUtf8(const std::string& text) {
    std::wstring wide = L"stale";
    // The raw pointer form reads the exact bytes, so an over-read past the length is reported.
    const std::vector<char> exact(text.begin(), text.end());
    VEXA_FUZZ_CHECK(util::utf8_to_wcs(wide, exact.data(), exact.size()));
    VEXA_FUZZ_CHECK(wide.size() <= text.size());
    for (wchar_t c : wide) {
        VEXA_FUZZ_CHECK(is_code_point(c));
    }
    std::string narrow;
    VEXA_FUZZ_CHECK(util::wcs_to_utf8(narrow, wide));
    std::wstring again;
    VEXA_FUZZ_CHECK(util::utf8_to_wcs(again, narrow));
    VEXA_FUZZ_CHECK(again == wide);
}

void checkSplit(const std::string& text, char separator, std::size_t maxCount, bool merge) {
    const std::vector<std::string> parts = util::split(text, separator, maxCount, merge);
    VEXA_FUZZ_CHECK(maxCount == 0 || parts.size() <= maxCount);
    std::size_t total = 0;
    for (const std::string& part : parts) {
        total += part.size();
    }
    VEXA_FUZZ_CHECK(total <= text.size());
    if (!merge) {
        // A separator at the very end adds no empty last element, so the join may lack it.
        const std::string joined = util::join(parts, separator);
        VEXA_FUZZ_CHECK(joined == text || joined + separator == text);
    }
    util::split_trim(text, separator, maxCount, merge);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const char separator = provider.ConsumeIntegral<char>();
    const std::size_t maxCount = provider.ConsumeIntegralInRange<std::size_t>(0, 8);
    const bool merge = provider.ConsumeBool();
    const std::string text = provider.ConsumeRemainingBytesAsString();

    checkUtf8(text);
    checkSplit(text, separator, maxCount, merge);

    const std::string bytes = util::hexStringToString(text);
    VEXA_FUZZ_CHECK(bytes.empty() || bytes.size() * 2 == text.size());
    if (!bytes.empty()) {
        VEXA_FUZZ_CHECK(util::hexStringToString(util::stringToHexString(bytes)) == bytes);
    }
    std::vector<unsigned char> uuid;
    if (util::try_parse_uuid(text, uuid)) {
        VEXA_FUZZ_CHECK(uuid.size() == 16);
        // Only hexadecimal digits and dashes make a uuid text.
        VEXA_FUZZ_CHECK(text.find_first_not_of("0123456789abcdefABCDEF-") == std::string::npos);
    }
    return 0;
}
