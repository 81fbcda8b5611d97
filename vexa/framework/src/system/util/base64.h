// Base64 text of byte vectors inside JSON. The decoder is lenient: it takes the standard and the
// URL-safe alphabets alike and reads every other character as zero.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vexa::system::util {

// Standard alphabet with "=" padding. Null or empty input, or input whose encoded size does not
// fit in 32 bits, leaves `out` untouched.
void encodeBase64(const unsigned char* data, std::string& out, unsigned int length);
// False only for null or empty text. A single character left over after the last group of four
// cannot carry a byte and is ignored.
bool decodeBase64(const char* text, size_t length, std::vector<unsigned char>& bytes);
bool decodeBase64(const std::string& text, std::vector<unsigned char>& bytes);

// The pieces under the two codecs above, for coders that write into a caller's buffer.
// Writes the ((length + 2) / 3) * 4 characters of `length` bytes, "=" padded, to `out`.
void encode_base64_into(const unsigned char* data, size_t length, char* out);
// The bytes that `length` characters decode to: padding in the last group of four is counted
// off, a last group of two or three characters gives one or two bytes, a single one none.
size_t decoded_base64_size(const char* text, size_t length);
// Decodes `length` characters into `out`, which holds decoded_base64_size(text, length) bytes;
// returns that size.
size_t decode_base64_into(const char* text, size_t length, unsigned char* out);

}  // namespace vexa::system::util

// The codec's original namespace; callers written against it keep compiling.
namespace zu::system::util {
using vexa::system::util::decodeBase64;
using vexa::system::util::encodeBase64;
}  // namespace zu::system::util
