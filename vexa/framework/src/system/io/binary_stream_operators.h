// The binary forms of primitives, strings and byte vectors on an IStream: little-endian bytes as
// they lie in memory, strings and byte vectors as a 32-bit count followed by the bytes. Every
// transfer must be complete; a short one throws std::runtime_error.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "system/io/istream.h"

namespace vexa::system::io {

namespace detail {

template <typename T, typename... Ts>
constexpr bool isOneOf = (std::is_same_v<T, Ts> || ...);

template <typename T>
constexpr bool isBinaryPrimitive =
    isOneOf<T, char, unsigned char, signed char, unsigned short, short, unsigned int, int,
            unsigned long, long, float, double>;

}  // namespace detail

template <typename T, std::enable_if_t<detail::isBinaryPrimitive<T>, int> = 0>
IStream& operator<<(IStream& stream, const T& value) {
    stream.exactWrite(&value, sizeof(T));
    return stream;
}

template <typename T, std::enable_if_t<detail::isBinaryPrimitive<T>, int> = 0>
IStream& operator>>(IStream& stream, T& value) {
    stream.exactRead(&value, sizeof(T));
    return stream;
}

// A template so that pointers and numbers do not convert to bool silently.
template <typename T, std::enable_if_t<std::is_same_v<T, bool>, int> = 0>
IStream& operator<<(IStream& stream, const T& value) {
    const uint8_t byte = value ? 1 : 0;
    stream.exactWrite(&byte, 1);
    return stream;
}

// Any non-zero byte reads as true.
template <typename T, std::enable_if_t<std::is_same_v<T, bool>, int> = 0>
IStream& operator>>(IStream& stream, T& value) {
    uint8_t byte = 0;
    stream.exactRead(&byte, 1);
    value = byte != 0;
    return stream;
}

IStream& operator<<(IStream& stream, const std::string& value);
IStream& operator>>(IStream& stream, std::string& value);
IStream& operator<<(IStream& stream, const std::vector<uint8_t>& value);
IStream& operator>>(IStream& stream, std::vector<uint8_t>& value);

}  // namespace vexa::system::io
