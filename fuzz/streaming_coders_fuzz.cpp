// The streaming coders in pieces of fuzzed input length and output room, every buffer allocated
// at its exact size so that a write past it is a heap overflow. Run-length and Base64 bytes coded
// in pieces must equal the whole-stream codecs and decode back; AES in pieces must equal one call
// and decrypt back. The decoders also take arbitrary bytes in pieces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_support.h"
#include "system/encoding/aes_encryptor.h"
#include "system/encoding/base64_decoder.h"
#include "system/encoding/base64_encoder.h"
#include "system/encoding/rle_bytes.h"
#include "system/encoding/rle_decoder.h"
#include "system/encoding/rle_encoder.h"
#include "system/util/base64.h"

namespace {

namespace encoding = vexa::system::encoding;
using Bytes = std::vector<std::uint8_t>;

// Far more calls than any coding needs: every call that has input and room makes progress
// within a few calls.
constexpr int kMaxCalls = 1 << 20;

// Codes `input` in pieces: each call is offered the unconsumed rest up to a fuzzed point and a
// fuzzed room (at least `minRoom`), in a buffer of exactly that size. A call that takes nothing
// is offered more input and more room next time. False when the coder refuses. With
// `endMayStall` a last call that takes nothing with room for any token ends the coding (a
// decoder leaves a token cut off by the end of arbitrary input).
bool codeInPieces(encoding::IEncoder& coder, const Bytes& input, FuzzedDataProvider& provider,
                  std::size_t minPiece, std::size_t minRoom, Bytes& output,
                  bool endMayStall = false) {
    output.clear();
    std::size_t consumed = 0;
    std::size_t offered = 0;
    std::size_t extraRoom = 0;
    bool first = true;
    for (int calls = 0; calls < kMaxCalls; ++calls) {
        offered = std::min(input.size(), std::max(offered, consumed) + minPiece +
                                             provider.ConsumeIntegralInRange<std::size_t>(0, 600));
        const bool last = offered == input.size();
        const std::size_t roomSize =
            minRoom + extraRoom + provider.ConsumeIntegralInRange<std::size_t>(0, 300);
        std::vector<std::uint8_t> room(roomSize);
        const int position =
            (first ? encoding::StreamPositionBegin : encoding::StreamPositionBody) |
            (last ? encoding::StreamPositionEnd : 0);
        // Exact copies, so that a read past the offered input is caught too.
        const Bytes piece(input.begin() + static_cast<std::ptrdiff_t>(consumed),
                          input.begin() + static_cast<std::ptrdiff_t>(offered));
        std::size_t read = 0;
        std::size_t written = 0;
        if (!coder.encode(piece.data(), piece.size(), room.data(), room.size(),
                          encoding::StreamPosition(position), read, written)) {
            return false;
        }
        VEXA_FUZZ_CHECK(read <= piece.size());
        VEXA_FUZZ_CHECK(written <= room.size());
        first = false;
        consumed += read;
        output.insert(output.end(), room.begin(),
                      room.begin() + static_cast<std::ptrdiff_t>(written));
        extraRoom = read == 0 && written == 0 ? extraRoom + 64 : 0;
        if (last && (consumed == input.size() || (endMayStall && read == 0 && written == 0))) {
            return true;
        }
    }
    VEXA_FUZZ_CHECK(false && "no progress");
    return false;
}

void runLength(FuzzedDataProvider& provider) {
    const Bytes input =
        provider.ConsumeBytes<std::uint8_t>(provider.ConsumeIntegralInRange<std::size_t>(1, 4096));
    if (input.empty()) {
        return;
    }
    const encoding::RleStream stream = encoding::rle_encode(input.data(), input.size());
    const Bytes tokens(stream.begin() + 9, stream.end());
    encoding::RleEncoder encoder(encoding::kRleEscape, encoding::kRleAlternate);
    Bytes coded;
    // More than one run's 254 held-back bytes must be offered for the encoder to progress.
    VEXA_FUZZ_CHECK(codeInPieces(encoder, input, provider, 255, 6, coded));
    VEXA_FUZZ_CHECK(coded == tokens);
    encoding::RleDecoder decoder(encoding::kRleEscape, encoding::kRleAlternate);
    Bytes decoded;
    VEXA_FUZZ_CHECK(codeInPieces(decoder, tokens, provider, 1, 255, decoded));
    VEXA_FUZZ_CHECK(decoded == input);
}

void base64(FuzzedDataProvider& provider) {
    const Bytes input =
        provider.ConsumeBytes<std::uint8_t>(provider.ConsumeIntegralInRange<std::size_t>(1, 4096));
    if (input.empty()) {
        return;
    }
    std::string whole;
    vexa::system::util::encodeBase64(input.data(), whole, static_cast<unsigned>(input.size()));
    encoding::Base64Encoder encoder;
    Bytes text;
    VEXA_FUZZ_CHECK(codeInPieces(encoder, input, provider, 3, 4, text));
    VEXA_FUZZ_CHECK(std::string(text.begin(), text.end()) == whole);
    encoding::Base64Decoder decoder;
    Bytes decoded;
    VEXA_FUZZ_CHECK(codeInPieces(decoder, text, provider, 4, 3, decoded));
    VEXA_FUZZ_CHECK(decoded == input);
}

void aes(FuzzedDataProvider& provider) {
    const Bytes key = provider.ConsumeBytes<std::uint8_t>(16);
    if (key.size() != 16) {
        return;
    }
    const Bytes plain =
        provider.ConsumeBytes<std::uint8_t>(provider.ConsumeIntegralInRange<std::size_t>(1, 2048));
    if (plain.empty()) {
        return;
    }
    const auto encrypt = encoding::AesMode(encoding::AesModeIv | encoding::AesModeEncrypt);
    const auto decrypt = encoding::AesMode(encoding::AesModeIv | encoding::AesModeDecrypt);
    encoding::AesEncryptor encryptor(key, encrypt, 16);
    Bytes whole(encryptor.estimateEncodedSize(plain.size()));
    std::size_t read = 0;
    std::size_t written = 0;
    VEXA_FUZZ_CHECK(encryptor.encode(
        plain.data(), plain.size(), whole.data(), whole.size(),
        encoding::StreamPosition(encoding::StreamPositionBegin | encoding::StreamPositionEnd), read,
        written));
    VEXA_FUZZ_CHECK(read == plain.size() && written == whole.size());
    Bytes pieces;
    VEXA_FUZZ_CHECK(codeInPieces(encryptor, plain, provider, 1, 16, pieces));
    VEXA_FUZZ_CHECK(pieces == whole);
    encoding::AesEncryptor decryptor(key, decrypt, 16);
    Bytes back;
    VEXA_FUZZ_CHECK(codeInPieces(decryptor, whole, provider, 1, 16, back));
    Bytes padded = plain;
    padded.resize(whole.size(), 0);
    VEXA_FUZZ_CHECK(back == padded);
}

// Arbitrary bytes to the decoders: refusals are fine, overruns and stalls are not.
void arbitrary(FuzzedDataProvider& provider) {
    const Bytes input =
        provider.ConsumeBytes<std::uint8_t>(provider.ConsumeIntegralInRange<std::size_t>(1, 4096));
    if (input.empty()) {
        return;
    }
    const auto escape = provider.ConsumeIntegral<std::uint8_t>();
    const auto other = static_cast<std::uint8_t>(escape == 0x7F ? 0x80 : 0x7F);
    encoding::RleDecoder decoder(escape, other);
    // One byte more than the tokens need, so that input that decodes to nothing still has room.
    Bytes whole(decoder.estimateEncodedSize(input.data(), input.size()) + 1);
    std::size_t read = 0;
    std::size_t written = 0;
    const bool wholeDecoded = decoder.encode(
        input.data(), input.size(), whole.data(), whole.size(),
        encoding::StreamPosition(encoding::StreamPositionBegin | encoding::StreamPositionEnd), read,
        written);
    Bytes output;
    const bool piecesDecoded = codeInPieces(decoder, input, provider, 1, 255, output, true);
    // The same tokens decode to the same bytes however the input is cut.
    VEXA_FUZZ_CHECK(wholeDecoded == piecesDecoded);
    if (wholeDecoded) {
        VEXA_FUZZ_CHECK(written + 1 == whole.size() || read < input.size());
        whole.resize(written);
        VEXA_FUZZ_CHECK(output == whole);
    }
    encoding::Base64Decoder base64Decoder;
    codeInPieces(base64Decoder, input, provider, 4, 3, output, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    switch (provider.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            runLength(provider);
            break;
        case 1:
            base64(provider);
            break;
        case 2:
            aes(provider);
            break;
        default:
            arbitrary(provider);
            break;
    }
    return 0;
}
