// Feeds arbitrary bytes to the run-length decoder. The output buffer is exactly the declared
// length, so a token written past it is a heap overflow under AddressSanitizer. The appending
// decoder must give the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "system/encoding/rle_bytes.h"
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

    // Appended after bytes already there, the stream adds exactly what the codec wrote into the
    // zeroed buffer: no byte of the declared length is left unset.
    std::vector<std::uint8_t> appended = {0x5A};
    VEXA_FUZZ_CHECK(
        vexa::system::encoding::rle_decode_append(data, size, kMaxDecodedLength, appended) ==
        vexa::system::encoding::RleDecodeResult::decoded);
    VEXA_FUZZ_CHECK(appended.size() == std::size_t(declared) + 1 && appended[0] == 0x5A);
    VEXA_FUZZ_CHECK(std::memcmp(appended.data() + 1, output.get(), declared) == 0);
    return 0;
}
