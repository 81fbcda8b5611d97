// The diagnosis record stream format shared by its writer and reader. A stream is the header
// ("STMS", version 1 as uint32) followed by records: a uint32 body length (not counting the five
// bytes of this record header), a uint8 stream id and the body. Stream id 0 is a description
// that announces a stream's id, topic and type name before its first data record; a data
// record's body is a uint64 timestamp followed by the value in the diagnosis binary form. All
// numbers are little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <typeindex>

#include "system/detail/packed_fields.h"
#include "system/io/istream.h"

namespace vexa::system::diagnosis {

// Bit flags of one write; callers pass 0 for none.
using MessageWriteFlags = uint32_t;
constexpr MessageWriteFlags MessageWriteFlagNone = 0;
// To the metadata stream instead of the message stream.
constexpr MessageWriteFlags MessageWriteFlagMetadata = 1;

namespace detail {

constexpr uint32_t kMessageStreamVersion = 1;
constexpr size_t kMessageStreamHeaderSize = 8;

// The header that opens a stream; a default one is what the writer writes.
struct StreamHeader {
    char signature[4] = {'S', 'T', 'M', 'S'};
    uint32_t version = kMessageStreamVersion;
};
constexpr auto kStreamHeaderFields = [](auto& header, auto&& field) {
    return field(header.signature[0], header.signature[1], header.signature[2], header.signature[3],
                 header.version);
};
static_assert(system::detail::packed_size<StreamHeader>(kStreamHeaderFields) ==
                  kMessageStreamHeaderSize,
              "an 8-byte stream header");

// The header before each record's body.
struct RecordHeader {
    uint32_t length = 0;
    uint8_t streamId = 0;
};
constexpr auto kRecordHeaderFields = [](auto& header, auto&& field) {
    return field(header.length, header.streamId);
};
constexpr size_t kRecordHeaderSize = 5;
static_assert(system::detail::packed_size<RecordHeader>(kRecordHeaderFields) == kRecordHeaderSize,
              "a 5-byte record header");
// A data record's body starts with its timestamp.
constexpr uint32_t kMessageTimestampSize = 8;
// Id, and the two length fields of the topic and the type name.
constexpr uint32_t kStreamDescriptionMinSize = 9;

struct StreamDescription {
    uint8_t id = 0;
    std::string topic;
    std::string typeName;
};

// "u8" to "u64", "s8" to "s64" and "string" for the integers and std::string; any other type its
// demangled name without "class ", "struct ", "enum " and blanks ("vexa::core::Pose").
std::string getTypeName(const std::type_index& type);

}  // namespace detail

namespace serialization {

template <typename T>
class Serializer;

// The id byte, then the topic and the type name, each a uint32 length and the characters.
template <>
class Serializer<diagnosis::detail::StreamDescription> {
public:
    static void read(io::IStream& stream, diagnosis::detail::StreamDescription& value);
    static void write(io::IStream& stream, const diagnosis::detail::StreamDescription& value);
};

}  // namespace serialization

}  // namespace vexa::system::diagnosis
