// The kit's byte-payload codecs against a peer doing the same job, in one process: the run-length
// codec against memcpy of the same bytes (the encoder also on each of its paths), Base64 against
// OpenSSL's EVP block functions (through the path the codec chooses, then through each
// instruction-set path this processor runs). Each repetition times the kit and the peer back to
// back (alternating which goes first), so that load from other processes hits both sides of a pair;
// the table shows the median of the paired ratios (peer time / kit time: above 1 the kit is faster)
// with the lower and upper quartiles.
//
//   codec_compare_bench [--size=BYTES] [--reps=N] [--sample-ms=MS] [--only=TEXT]
//
// --sample-ms is the least time of one timed sample (default 5; 0 times single calls), --only
// keeps the rows whose name contains TEXT.
//
// Both sides write into buffers allocated and touched before timing, so allocation is measured
// for neither; the JSON rows run the byte-vector form end to end and include its allocations.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <json/value.h>
#include <openssl/evp.h>

#include "bench_support.h"
#include "system/encoding/rle_codec.h"
#include "system/serialization/json_bytes_serializer.h"
#include "system/util/base64.h"
#include "system/util/detail/base64_paths.h"

namespace {

using vexa::bench::argument;
using vexa::bench::Comparison;
using vexa::bench::keep;
using vexa::bench::text_argument;

using Bytes = std::vector<std::uint8_t>;
using vexa::system::util::detail::Base64Path;

// An occupancy grid: runs of 1 to 400 cells of a few cell values (free, unknown, occupied,
// inflated), as a map layer has them.
// One call with room for any input (a byte costs at most four), so the encoder never stops.
std::uint32_t rleEncodeInto(const Bytes& input, Bytes& output) {
    auto capacity = static_cast<std::uint32_t>(output.size());
    unsigned char escape = 0x81;
    unsigned char alternate = 0x7F;
    std::uint32_t inputPosition = 0;
    std::uint32_t outputPosition = 0;
    if (RLEEncode(input.data(), static_cast<std::uint32_t>(input.size()), output.data(), &capacity,
                  escape, alternate, inputPosition, outputPosition) != 0) {
        std::fprintf(stderr, "run-length encoder stopped with ample room\n");
        std::exit(1);
    }
    return capacity;
}

// The tokens of the same stream (after its header) on one path of the encoder.
std::uint32_t rleTokensInto(vexa::system::encoding::detail::RleEncodePath path, const Bytes& input,
                            Bytes& output) {
    vexa::system::encoding::detail::RleEscapePair pair{0x81, 0x7F};
    std::uint32_t inputPosition = 0;
    std::uint32_t outputPosition = 0;
    // RLEEncode's room for a step.
    constexpr std::uint64_t kStepRoom = 7;
    if (!vexa::system::encoding::detail::encode_rle_tokens_on(
            path, input.data(), static_cast<std::uint32_t>(input.size()), output.data(),
            output.size(), kStepRoom, pair, inputPosition, outputPosition)) {
        std::fprintf(stderr, "run-length encoder stopped with ample room\n");
        std::exit(1);
    }
    return outputPosition;
}

Bytes rleStream(const Bytes& input) {
    Bytes output(input.size() * 4 + 16);
    output.resize(rleEncodeInto(input, output));
    return output;
}

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "wrong result: %s\n", what);
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t size = argument(argc, argv, "--size=", 4u << 20);
    const auto reps = static_cast<int>(argument(argc, argv, "--reps=", 21));
    const double sampleSeconds =
        static_cast<double>(argument(argc, argv, "--sample-ms=", 5)) / 1000.0;
    if (size == 0 || size > (64u << 20) || reps < 1) {
        std::fprintf(
            stderr,
            "usage: %s [--size=BYTES (1..64 MiB)] [--reps=N] [--sample-ms=MS] [--only=TEXT]\n",
            argv[0]);
        return 2;
    }

    const Bytes mapLike = vexa::bench::map_like_bytes(size);
    const Bytes random = vexa::bench::random_bytes(size);
    const Bytes mapStream = rleStream(mapLike);
    const Bytes randomStream = rleStream(random);
    std::string base64Text;
    vexa::system::util::encodeBase64(random.data(), base64Text, static_cast<unsigned>(size));
    const Json::Value mapJson =
        vexa::system::serialization::json::Serializer<std::vector<std::uint8_t>>::serialize(
            mapLike);

    // Output buffers, allocated and touched once.
    Bytes kitOut(size * 4 + 16, 1);
    Bytes peerOut(size * 4 + 16, 1);
    std::string kitText = base64Text;
    Bytes kitBytes(random);

    // The kit must produce the right bytes before its speed means anything.
    {
        std::uint32_t capacity = static_cast<std::uint32_t>(kitOut.size());
        require(RLEDecode(mapStream.data(), static_cast<std::uint32_t>(mapStream.size()),
                          kitOut.data(), &capacity) == 0 &&
                    std::equal(mapLike.begin(), mapLike.end(), kitOut.begin()),
                "run-length round trip of the map-like bytes");
        capacity = static_cast<std::uint32_t>(kitOut.size());
        require(RLEDecode(randomStream.data(), static_cast<std::uint32_t>(randomStream.size()),
                          kitOut.data(), &capacity) == 0 &&
                    std::equal(random.begin(), random.end(), kitOut.begin()),
                "run-length round trip of the random bytes");
        const int encodedLength =
            EVP_EncodeBlock(peerOut.data(), random.data(), static_cast<int>(size));
        require(base64Text.size() == static_cast<std::size_t>(encodedLength) &&
                    std::memcmp(base64Text.data(), peerOut.data(), base64Text.size()) == 0,
                "Base64 text equals the peer's");
        require(vexa::system::util::decodeBase64(base64Text, kitBytes) && kitBytes == random,
                "Base64 round trip");
        for (const Base64Path path : vexa::system::util::detail::kBase64Paths) {
            if (vexa::system::util::detail::base64_path_supported(path)) {
                std::string text(base64Text.size(), ' ');
                vexa::system::util::detail::encode_base64_on(path, random.data(), size, &text[0]);
                Bytes bytes(size);
                vexa::system::util::detail::decode_base64_on(path, text.data(), text.size(),
                                                             bytes.data());
                require(text == base64Text && bytes == random, "Base64 round trip on each path");
            }
        }
        for (const auto path : vexa::system::encoding::detail::kRleEncodePaths) {
            if (vexa::system::encoding::detail::rle_encode_path_supported(path)) {
                for (const Bytes* input : {&mapLike, &random}) {
                    const Bytes stream = rleStream(*input);
                    Bytes tokens(input->size() * 4 + 16);
                    tokens.resize(rleTokensInto(path, *input, tokens));
                    require(
                        std::equal(stream.begin() + 9, stream.end(), tokens.begin(), tokens.end()),
                        "run-length tokens on each path");
                }
            }
        }
        require(
            vexa::system::serialization::json::Serializer<std::vector<std::uint8_t>>::deserialize(
                mapJson) == mapLike,
            "JSON byte-vector round trip");
    }

    const auto memcpyOf = [&](const Bytes& source) {
        return [&peerOut, &source] {
            std::memcpy(peerOut.data(), source.data(), source.size());
            keep(peerOut.data());
        };
    };
    const auto rleDecodeOf = [&](const Bytes& stream) {
        return [&kitOut, &stream] {
            auto capacity = static_cast<std::uint32_t>(kitOut.size());
            RLEDecode(stream.data(), static_cast<std::uint32_t>(stream.size()), kitOut.data(),
                      &capacity);
            keep(kitOut.data());
        };
    };
    const auto rleEncodeOf = [&](const Bytes& input) {
        return [&kitOut, &input] {
            rleEncodeInto(input, kitOut);
            keep(kitOut.data());
        };
    };

    const auto opensslEncode = [&] {
        EVP_EncodeBlock(peerOut.data(), random.data(), static_cast<int>(size));
        keep(peerOut.data());
    };
    const auto opensslDecode = [&] {
        EVP_DecodeBlock(peerOut.data(), reinterpret_cast<const unsigned char*>(base64Text.data()),
                        static_cast<int>(base64Text.size()));
        keep(peerOut.data());
    };

    std::vector<Comparison> comparisons;
    comparisons.push_back(
        {"rle decode, random", "memcpy", size, rleDecodeOf(randomStream), memcpyOf(random)});
    comparisons.push_back(
        {"rle decode, map-like", "memcpy", size, rleDecodeOf(mapStream), memcpyOf(mapLike)});
    comparisons.push_back(
        {"rle encode, map-like", "memcpy", size, rleEncodeOf(mapLike), memcpyOf(mapLike)});
    comparisons.push_back(
        {"rle encode, random", "memcpy", size, rleEncodeOf(random), memcpyOf(random)});
    // Each path of the run-length encoder that this processor runs; the rows above take the
    // fastest.
    for (const auto path : vexa::system::encoding::detail::kRleEncodePaths) {
        if (!vexa::system::encoding::detail::rle_encode_path_supported(path)) {
            continue;
        }
        const std::string pathName =
            path == vexa::system::encoding::detail::RleEncodePath::avx2 ? "avx2" : "baseline";
        for (const auto& [kind, input] :
             {std::pair<const char*, const Bytes*>{"map-like", &mapLike},
              std::pair<const char*, const Bytes*>{"random", &random}}) {
            comparisons.push_back({std::string("rle encode ") + pathName + ", " + kind, "memcpy",
                                   size,
                                   [&kitOut, path, input = input] {
                                       rleTokensInto(path, *input, kitOut);
                                       keep(kitOut.data());
                                   },
                                   memcpyOf(*input)});
        }
    }
    comparisons.push_back({"base64 encode", "EVP_EncodeBlock", size,
                           [&] {
                               vexa::system::util::encodeBase64(random.data(), kitText,
                                                                static_cast<unsigned>(size));
                               keep(kitText.data());
                           },
                           opensslEncode});
    comparisons.push_back({"base64 decode", "EVP_DecodeBlock", size,
                           [&] {
                               vexa::system::util::decodeBase64(base64Text, kitBytes);
                               keep(kitBytes.data());
                           },
                           opensslDecode});
    // Each path of the codec that this processor runs; the rows above take the fastest.
    for (const Base64Path path : vexa::system::util::detail::kBase64Paths) {
        if (!vexa::system::util::detail::base64_path_supported(path)) {
            continue;
        }
        const std::string pathName = vexa::system::util::detail::base64_path_name(path);
        comparisons.push_back({"base64 encode, " + pathName, "EVP_EncodeBlock", size,
                               [&, path] {
                                   vexa::system::util::detail::encode_base64_on(path, random.data(),
                                                                                size, &kitText[0]);
                                   keep(kitText.data());
                               },
                               opensslEncode});
        comparisons.push_back({"base64 decode, " + pathName, "EVP_DecodeBlock", size,
                               [&, path] {
                                   vexa::system::util::detail::decode_base64_on(
                                       path, base64Text.data(), base64Text.size(), kitBytes.data());
                                   keep(kitBytes.data());
                               },
                               opensslDecode});
    }
    comparisons.push_back({"json bytes write, map-like", "memcpy", size,
                           [&] {
                               const Json::Value json =
                                   vexa::system::serialization::json::Serializer<
                                       std::vector<std::uint8_t>>::serialize(mapLike);
                               keep(&json);
                           },
                           memcpyOf(mapLike)});
    comparisons.push_back({"json bytes read, map-like", "memcpy", size,
                           [&] {
                               const std::vector<std::uint8_t> bytes =
                                   vexa::system::serialization::json::Serializer<
                                       std::vector<std::uint8_t>>::deserialize(mapJson);
                               keep(bytes.data());
                           },
                           memcpyOf(mapLike)});

    std::printf(
        "payload %zu bytes, %d interleaved repetitions, samples of at least %.0f ms; map-like "
        "stream %zu bytes\n\n",
        size, reps, sampleSeconds * 1000.0, mapStream.size());
    vexa::bench::run_comparisons(std::move(comparisons), text_argument(argc, argv, "--only=", ""),
                                 reps, sampleSeconds);
    return 0;
}
