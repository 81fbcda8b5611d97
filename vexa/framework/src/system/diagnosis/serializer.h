// Binary record form of diagnosis data (record streams, packed lidar lists). Each value is moved
// with single read/write calls whose counts are not checked: a short transfer goes unnoticed and
// leaves the target as it was, so callers detect the stream's end themselves.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "system/io/istream.h"
#include "system/util/diagnosis/log_data.h"

namespace vexa::system::diagnosis::serialization {

template <typename T>
class Serializer;

namespace detail {

// Marks each element of a list or map; the byte 0x00 ends the sequence.
constexpr uint8_t kSequenceElementMark = 0x1E;
constexpr uint8_t kSequenceEnd = 0x00;

template <typename T>
class PrimitiveSerializer {
public:
    static void read(io::IStream& stream, T& value) {
        T delivered{};
        if (stream.read(&delivered, sizeof(T)) == static_cast<int>(sizeof(T))) {
            value = delivered;
        }
    }
    static void write(io::IStream& stream, const T& value) { stream.write(&value, sizeof(T)); }
};

template <typename Vector, typename Scalar, int N>
class FixedVectorSerializer {
public:
    static void read(io::IStream& stream, Vector& value) {
        for (int i = 0; i < N; ++i) {
            Serializer<Scalar>::read(stream, value[i]);
        }
    }
    static void write(io::IStream& stream, const Vector& value) {
        for (int i = 0; i < N; ++i) {
            Serializer<Scalar>::write(stream, value[i]);
        }
    }
};

}  // namespace detail

// clang-format off
template <> class Serializer<unsigned char> : public detail::PrimitiveSerializer<unsigned char> {};
template <> class Serializer<signed char> : public detail::PrimitiveSerializer<signed char> {};
template <> class Serializer<unsigned short> : public detail::PrimitiveSerializer<unsigned short> {};
template <> class Serializer<short> : public detail::PrimitiveSerializer<short> {};
template <> class Serializer<unsigned int> : public detail::PrimitiveSerializer<unsigned int> {};
template <> class Serializer<int> : public detail::PrimitiveSerializer<int> {};
template <> class Serializer<unsigned long> : public detail::PrimitiveSerializer<unsigned long> {};
template <> class Serializer<long> : public detail::PrimitiveSerializer<long> {};
template <> class Serializer<float> : public detail::PrimitiveSerializer<float> {};
template <> class Serializer<double> : public detail::PrimitiveSerializer<double> {};

template <> class Serializer<Eigen::Vector3f> : public detail::FixedVectorSerializer<Eigen::Vector3f, float, 3> {};
template <> class Serializer<Eigen::Vector2f> : public detail::FixedVectorSerializer<Eigen::Vector2f, float, 2> {};
template <> class Serializer<Eigen::Vector2i> : public detail::FixedVectorSerializer<Eigen::Vector2i, int, 2> {};
// clang-format on

// One byte, 1 or 0; any non-zero byte reads as true, a missing byte as false.
template <>
class Serializer<bool> {
public:
    static void read(io::IStream& stream, bool& value);
    static void write(io::IStream& stream, const bool& value);
};

// A 32-bit count, then the bytes. Bytes the stream does not deliver read as '\0' (for counts
// above 64 KiB the string ends at the last byte delivered instead).
template <>
class Serializer<std::string> {
public:
    static void read(io::IStream& stream, std::string& value);
    static void write(io::IStream& stream, const std::string& value);
};

// A 32-bit count, then the bytes; same short-read rule as strings.
template <>
class Serializer<std::vector<uint8_t>> {
public:
    static void read(io::IStream& stream, std::vector<uint8_t>& value);
    static void write(io::IStream& stream, const std::vector<uint8_t>& value);
};

// Source, the level's low byte, message; the byte reads back widened to the 32-bit level.
template <>
class Serializer<util::diagnosis::LogData> {
public:
    static void read(io::IStream& stream, util::diagnosis::LogData& value);
    static void write(io::IStream& stream, const util::diagnosis::LogData& value);
};

// A 32-bit element count, then each element.
template <typename T>
class Serializer<std::vector<T>> {
public:
    static void write(io::IStream& stream, const std::vector<T>& value) {
        Serializer<uint32_t>::write(stream, static_cast<uint32_t>(value.size()));
        for (const T& element : value) {
            Serializer<T>::write(stream, element);
        }
    }
};

// No count: each element follows a mark byte, and an end byte closes the list.
template <typename T>
class Serializer<std::list<T>> {
public:
    static void write(io::IStream& stream, const std::list<T>& value) {
        for (const T& element : value) {
            Serializer<uint8_t>::write(stream, detail::kSequenceElementMark);
            Serializer<T>::write(stream, element);
        }
        Serializer<uint8_t>::write(stream, detail::kSequenceEnd);
    }
};

// Entries in key order, framed like a list.
template <typename K, typename V>
class Serializer<std::map<K, V>> {
public:
    static void write(io::IStream& stream, const std::map<K, V>& value) {
        for (const auto& entry : value) {
            Serializer<uint8_t>::write(stream, detail::kSequenceElementMark);
            Serializer<K>::write(stream, entry.first);
            Serializer<V>::write(stream, entry.second);
        }
        Serializer<uint8_t>::write(stream, detail::kSequenceEnd);
    }
};

}  // namespace vexa::system::diagnosis::serialization
