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

}  // namespace vexa::system::util

// The codec's original namespace; callers written against it keep compiling.
namespace zu::system::util {
using vexa::system::util::decodeBase64;
using vexa::system::util::encodeBase64;
}  // namespace zu::system::util
