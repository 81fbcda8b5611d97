// Feeds arbitrary bytes to the run-length decoder. The output buffer is exactly the declared
// length, so a token written past it is a heap overflow under AddressSanitizer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz_support.h"
#include "system/encoding/rle_codec.h"

namespace {

// Streams from the network may declare up to 4 GiB; decoding them for real is the caller's
// decision (the JSON reader caps it), so the harness stays below the fuzzer's malloc limit.
constexpr std::uint32_t kMaxDecodedLength = 1u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto length = static_cast<std::uint32_t>(size);
    const bool isStream = size >= sizeof(RleFileHeader) && std::memcmp(data, "RLE", 3) == 0;

    // No room: only the header may be looked at.
    std::uint32_t declared = 0;
    unsigned char probe = 0xA5;
    const int probed = RLEDecode(data, length, &probe, &declared);
    if (!isStream) {
        VEXA_FUZZ_CHECK(probed == 2);
        return 0;
    }
    VEXA_FUZZ_CHECK(probed == 0 || probed == 1);
    VEXA_FUZZ_CHECK(probe == 0xA5);
    if (probed == 0) {
        VEXA_FUZZ_CHECK(declared == 0);
        return 0;
    }
    if (declared > kMaxDecodedLength) {
        return 0;
    }

    // One byte short of the declared length must be refused without writing.
    if (declared > 0) {
        std::unique_ptr<unsigned char[]> small(new unsigned char[declared - 1]);
        std::uint32_t capacity = declared - 1;
        VEXA_FUZZ_CHECK(RLEDecode(data, length, small.get(), &capacity) == 1);
        VEXA_FUZZ_CHECK(capacity == declared);
    }

    std::unique_ptr<unsigned char[]> output(new unsigned char[declared]);
    std::memset(output.get(), 0, declared);
    std::uint32_t capacity = declared;
    VEXA_FUZZ_CHECK(RLEDecode(data, length, output.get(), &capacity) == 0);
    VEXA_FUZZ_CHECK(capacity == declared);
    return 0;
}
