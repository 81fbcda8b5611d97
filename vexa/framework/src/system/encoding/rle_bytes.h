// Whole byte payloads through the run-length codec: the grow-and-resume loop around the encoder
// and a decoder that checks the declared length before it allocates. The JSON byte-vector form,
// composite map layers and the encoder streams all use these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "system/detail/default_init_allocator.h"

namespace vexa::system::encoding {

// The escape pair every run-length stream written by the kit starts with.
constexpr unsigned char kRleEscape = 0x81;
constexpr unsigned char kRleAlternate = 0x7F;

// A header may declare up to 4 GiB; a stream from outside (JSON text, map files) must not make a
// reader allocate more than this.
constexpr std::uint32_t kMaxRleDecodedLength = 256u * 1024u * 1024u;

// A whole run-length stream, header included. Not zero-filled while it is being written.
using RleStream = std::vector<std::uint8_t, system::detail::DefaultInitAllocator<std::uint8_t>>;

// Encodes `size` bytes with kRleEscape and kRleAlternate. Throws std::length_error when the input
// or the stream would not have a 32-bit length.
RleStream rle_encode(const std::uint8_t* data, std::size_t size);

enum class RleDecodeResult {
    decoded,
    notRunLength,  // shorter than the header, without the "RLE" signature, or over 4 GiB
    tooLong,       // declares more than the given maximum
};

// Decodes a whole stream into `bytes`, which gets exactly the declared length: zeros where the
// tokens stop short, tokens beyond it dropped. On failure `bytes` is left empty.
RleDecodeResult rle_decode(const std::uint8_t* stream, std::size_t size, std::uint32_t maxLength,
                           std::vector<std::uint8_t>& bytes);

// Decodes a whole stream onto the end of `bytes`, which grows by exactly the declared length, as
// rle_decode fills it. Every byte added is set once: the decoder appends into capacity reserved
// up front, then zeros are added where the tokens stop short. On failure `bytes` is unchanged.
RleDecodeResult rle_decode_append(const std::uint8_t* stream, std::size_t size,
                                  std::uint32_t maxLength, std::vector<std::uint8_t>& bytes);

}  // namespace vexa::system::encoding
