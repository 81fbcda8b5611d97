// Run-length codec for byte payloads with long runs (map cells): a 9-byte header followed by
// tokens. Byte vectors in JSON and compressed map layers carry this stream. The encoder can stop
// when its output is full and resume from the caller-held state after the buffer has grown.
#pragma once

#include <cstdint>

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
