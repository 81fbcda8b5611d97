// Little-endian packing of fixed-size numbers: the packed records inside byte-vector strings
// (through the field lists of packed_fields.h), run-length headers and binary forms. Floats keep
// their exact bit patterns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vexa::system::detail {

template <typename T>
using same_size_uint_t =
    std::conditional_t<sizeof(T) == 8, std::uint64_t,
                       std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint16_t>>;

// Stores `value` in the sizeof(T) bytes at `bytes`.
template <typename T>
void write_little_endian(std::uint8_t* bytes, T value) {
    static_assert(sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8,
                  "packed fields are 2, 4 or 8 bytes");
    same_size_uint_t<T> bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (std::size_t i = 0; i < sizeof bits; ++i) {
        bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
}

template <typename T>
T read_little_endian(const std::uint8_t* bytes) {
    static_assert(sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8,
                  "packed fields are 2, 4 or 8 bytes");
    same_size_uint_t<T> bits = 0;
    for (std::size_t i = sizeof bits; i-- > 0;) {
        bits = static_cast<same_size_uint_t<T>>(bits << 8 | bytes[i]);
    }
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace vexa::system::detail
