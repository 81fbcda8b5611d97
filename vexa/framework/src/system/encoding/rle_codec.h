// Run-length codec for byte payloads with long runs (map cells): a 9-byte header followed by
// tokens. Byte vectors in JSON and compressed map layers carry this stream. The encoder can stop
// when its output is full and resume from the caller-held state after the buffer has grown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The header that opens every run-length stream; the tokens follow from byte 9.
#pragma pack(push, 1)
struct RleFileHeader {
    unsigned char signature[3];  // "RLE"
    unsigned char escape;
    unsigned char alternate;
    std::uint32_t decodedLength;  // little-endian
};
#pragma pack(pop)
static_assert(sizeof(RleFileHeader) == 9, "the run-length header is 9 bytes on the wire");

// Encodes `input[inputPosition..inputLength)` into `output` from `outputPosition` on. A fresh
// encoding starts with both positions 0 and writes the header first (the first call needs room
// for it). Returns 0 when all input is encoded (*capacity becomes the stream length), or -1 when
// the output is full (the state holds the progress: grow the buffer, raise *capacity and call
// again with the same state). Escape and alternate must differ.
int RLEEncode(const unsigned char* input, std::uint32_t inputLength, unsigned char* output,
              std::uint32_t* capacity, unsigned char& escape, unsigned char& alternate,
              std::uint32_t& inputPosition, std::uint32_t& outputPosition);

// Decodes a whole stream. Returns 0 on success (*capacity becomes the decoded length from the
// header; bytes no token produced keep their previous content), 1 when *capacity is below the
// decoded length (nothing written, *capacity becomes the needed length), 2 when the input is not
// a run-length stream (shorter than the header or without the "RLE" signature).
int RLEDecode(const unsigned char* input, std::uint32_t inputLength, unsigned char* output,
              std::uint32_t* capacity);

// The token core under the whole-stream functions above, for the streaming coders that carry the
// escape pair from call to call and bring no header.
namespace vexa::system::encoding::detail {

// The escape in effect and the other one; every switch marker swaps them.
struct RleEscapePair {
    unsigned char escape;
    unsigned char alternate;
};

// Writes the tokens of input[in..length) into output[out..capacity). A step (a literal byte, a
// run piece of at most 255 bytes, each maybe after a switch marker) starts only while at least
// `stepRoom` bytes of room are left; stepRoom must be at least 6, the most one step writes. As
// positions count in 32 bits, a capacity above 2^32 - 1 acts as 2^32 - 1.
// Advances `in` and `out`, leaves the pair in effect in `pair` and returns whether all input was
// coded. Bytes are coded exactly as in one whole call, wherever a call stops.
bool encode_rle_tokens(const unsigned char* input, std::uint32_t length, unsigned char* output,
                       std::uint64_t capacity, std::uint64_t stepRoom, RleEscapePair& pair,
                       std::uint32_t& in, std::uint32_t& out);

// The encoder's instruction-set paths. encode_rle_tokens takes the fastest this processor runs,
// chosen once by a CPU check; naming one lets every path be held to the same bytes.
enum class RleEncodePath {
    baseline,  // the build's own instruction set
    avx2,      // 32 bytes a step where the processor has AVX2
};

constexpr RleEncodePath kRleEncodePaths[] = {RleEncodePath::baseline, RleEncodePath::avx2};

bool rle_encode_path_supported(RleEncodePath path);
RleEncodePath fastest_rle_encode_path();

// encode_rle_tokens on the given path, which must be supported.
bool encode_rle_tokens_on(RleEncodePath path, const unsigned char* input, std::uint32_t length,
                          unsigned char* output, std::uint64_t capacity, std::uint64_t stepRoom,
                          RleEscapePair& pair, std::uint32_t& in, std::uint32_t& out);

// The bytes encode_rle_tokens writes for the whole input from `pair`, with no stop.
std::uint64_t rle_tokens_size(const unsigned char* input, std::size_t length, RleEscapePair pair);

enum class RleTokensStop {
    inputUsed,   // all input decoded, or an incomplete token left at its end
    outputFull,  // the next token's bytes do not fit
    badSwitch,   // escape, 0, x with x not the other escape
};

// Decodes tokens from `in` into `out` and stops before a token that is cut off by the end of the
// input or whose bytes do not fit (switch markers are taken also with no room). Advances `in` and
// `out` past what was decoded and keeps `pair` current; on badSwitch `in` stands on that token.
RleTokensStop decode_rle_tokens(const unsigned char*& in, const unsigned char* inEnd,
                                unsigned char*& out, unsigned char* outEnd, RleEscapePair& pair);

// Appends what the tokens of a whole stream (the bytes after its header) decode to onto `bytes`,
// exactly as RLEDecode writes them, until the tokens end or `bytes` holds `end` bytes. Appends
// only: bytes the tokens do not reach are not added. Reserve the capacity first.
void append_rle_stream_tokens(const unsigned char* input, std::size_t length, RleEscapePair pair,
                              std::vector<std::uint8_t>& bytes, std::size_t end);

// The bytes the tokens decode to from `pair`: a run its count, a literal one; a switch marker
// swaps the pair whatever its last byte. A token cut off at the end adds its count when it has
// one.
std::uint64_t rle_decoded_size(const unsigned char* input, std::size_t length, RleEscapePair pair);

}  // namespace vexa::system::encoding::detail
