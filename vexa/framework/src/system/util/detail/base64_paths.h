// The Base64 codec's instruction-set paths. The public functions of base64.h take the fastest path
// this processor runs, chosen once by a CPU check; the entries here name a path explicitly, so
// that every path can be compared with the scalar one, which is the reference.
#pragma once

#include <cstddef>

namespace vexa::system::util::detail {

enum class Base64Path {
    scalar,  // any processor
    ssse3,   // 16 characters per step
    avx2,    // 32 characters per step
};

constexpr Base64Path kBase64Paths[] = {Base64Path::scalar, Base64Path::ssse3, Base64Path::avx2};

const char* base64_path_name(Base64Path path);
bool base64_path_supported(Base64Path path);
// The fastest supported path, found on the first call.
Base64Path fastest_base64_path();

// encode_base64_into and decode_base64_into on the given path, which must be supported.
void encode_base64_on(Base64Path path, const unsigned char* data, size_t length, char* out);
size_t decode_base64_on(Base64Path path, const char* text, size_t length, unsigned char* out);

// The vector part of a path: codes whole blocks from the start and returns the input bytes
// (encode: a multiple of 3) or the groups of four characters (decode) that it took; the scalar
// code does the rest. The decoder writes only within the 3 * `groups` bytes of those groups.
// The scalar path takes nothing.
size_t encode_base64_blocks(Base64Path path, const unsigned char* data, size_t length, char* out);
size_t decode_base64_blocks(Base64Path path, const unsigned char* text, size_t groups,
                            unsigned char* out);

}  // namespace vexa::system::util::detail
