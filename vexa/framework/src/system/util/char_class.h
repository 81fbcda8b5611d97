// Character classes of plain chars. The C functions take an int that must be representable as
// unsigned char; a plain char above 0x7F would be negative and is undefined behaviour there.
#pragma once

#include <cctype>

namespace vexa::system::util {

inline bool is_space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
inline bool is_digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
inline bool is_alpha(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

}  // namespace vexa::system::util
