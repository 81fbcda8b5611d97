// Packed binary records: one field list per record drives both writing and reading.
//
// A field list is a generic lambda that hands the record's fields, in byte order, to one call:
//
//     constexpr auto kLineFields = [](auto& line, auto&& field) {
//         return field(line.startP().x(), line.startP().y(), line.endP().x(), line.endP().y(),
//                      line.id());
//     };
//     static_assert(packed_size<core::Line>(kLineFields) == 20, "20-byte line record");
//
// Writing passes a const record, reading a mutable one, so the list names each field once for
// both. Numbers of 2, 4 or 8 bytes are little-endian (floats keep their bit patterns), one-byte
// numbers and bools are one byte (a bool writes 0 or 1 and reads any non-zero byte as true), and
// PackedPadding<N> is N bytes written as zeros and skipped when read. A field the reader cannot
// store into (a value instead of a reference) fails to compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "system/detail/little_endian.h"

namespace vexa::system::detail {

// N bytes the writer fills with zeros and the reader skips.
template <std::size_t N>
struct PackedPadding {};

template <typename T>
struct packed_field_size : std::integral_constant<std::size_t, sizeof(T)> {
    static_assert(std::is_arithmetic<T>::value &&
                      (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8),
                  "packed fields are numbers of 1, 2, 4 or 8 bytes, or padding");
};

template <std::size_t N>
struct packed_field_size<PackedPadding<N>> : std::integral_constant<std::size_t, N> {};

// The size of a field list, as a type, without touching a record.
struct PackedSizeCounter {
    template <typename... Fields>
    std::integral_constant<std::size_t, (packed_field_size<std::decay_t<Fields>>::value + ... + 0)>
    operator()(Fields&&...) const {
        return {};
    }
};

// Bytes one Record takes under a field list of type FieldList.
template <typename Record, typename FieldList>
constexpr std::size_t packed_size_v = decltype(std::declval<const FieldList&>()(
    std::declval<Record&>(), std::declval<PackedSizeCounter&>()))::value;

// The same from the field list itself, for the static_assert beside it.
template <typename Record, typename FieldList>
constexpr std::size_t packed_size(const FieldList&) {
    return packed_size_v<Record, FieldList>;
}

// Writing cursor: stores fields one after another from `at`; the caller has made room.
class PackedWriter {
public:
    explicit PackedWriter(std::uint8_t* at) : at_(at) {}

    template <typename... Fields>
    void operator()(const Fields&... fields) {
        (put(fields), ...);
    }

    std::uint8_t* position() const { return at_; }

private:
    template <typename T>
    void put(const T& value) {
        if constexpr (sizeof(T) == 1) {
            *at_ = static_cast<std::uint8_t>(value);
        } else {
            write_little_endian(at_, value);
        }
        at_ += packed_field_size<T>::value;
    }
    template <std::size_t N>
    void put(const PackedPadding<N>&) {
        std::memset(at_, 0, N);
        at_ += N;
    }

    std::uint8_t* at_;
};

// Reading cursor: fills fields one after another from `at`; the caller has checked that the
// bytes are there.
class PackedReader {
public:
    explicit PackedReader(const std::uint8_t* at) : at_(at) {}

    template <typename... Fields>
    void operator()(Fields&&... fields) {
        (get(std::forward<Fields>(fields)), ...);
    }

    const std::uint8_t* position() const { return at_; }

private:
    template <typename T>
    void get(T& value) {
        static_assert(!std::is_const<T>::value, "a packed field is read into a reference");
        if constexpr (std::is_same<T, bool>::value) {
            value = *at_ != 0;
        } else if constexpr (sizeof(T) == 1) {
            value = static_cast<T>(*at_);
        } else {
            value = read_little_endian<T>(at_);
        }
        at_ += packed_field_size<T>::value;
    }
    template <std::size_t N>
    void get(PackedPadding<N>) {
        at_ += N;
    }

    const std::uint8_t* at_;
};

// The records one after another, packed_size bytes each.
template <typename Record, typename FieldList>
std::vector<std::uint8_t> pack_records(const FieldList& fields, const Record* records,
                                       std::size_t count) {
    constexpr std::size_t kSize = packed_size_v<Record, FieldList>;
    std::vector<std::uint8_t> bytes(count * kSize);
    PackedWriter writer(bytes.data());
    for (std::size_t i = 0; i < count; ++i) {
        fields(records[i], writer);
    }
    return bytes;
}

template <typename Record, typename FieldList>
std::vector<std::uint8_t> pack_records(const FieldList& fields,
                                       const std::vector<Record>& records) {
    return pack_records(fields, records.data(), records.size());
}

// One record as its packed_size bytes, for a record that travels alone (a stream's header).
template <typename Record, typename FieldList>
std::array<std::uint8_t, packed_size_v<Record, FieldList>> pack_record(const FieldList& fields,
                                                                       const Record& record) {
    std::array<std::uint8_t, packed_size_v<Record, FieldList>> bytes{};
    PackedWriter writer(bytes.data());
    fields(record, writer);
    return bytes;
}

// One record from the packed_size bytes at `bytes`.
template <typename Record, typename FieldList>
Record unpack_record(const FieldList& fields, const std::uint8_t* bytes) {
    Record record{};
    PackedReader reader(bytes);
    fields(record, reader);
    return record;
}

// Every whole record in `bytes`; a trailing partial record is left out (callers that refuse one
// check the size first). The count comes from the bytes, so allocation is bounded by them.
template <typename Record, typename FieldList>
std::vector<Record> unpack_records(const FieldList& fields,
                                   const std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t kSize = packed_size_v<Record, FieldList>;
    std::vector<Record> records(bytes.size() / kSize);
    PackedReader reader(bytes.data());
    for (Record& record : records) {
        fields(record, reader);
    }
    return records;
}

}  // namespace vexa::system::detail
