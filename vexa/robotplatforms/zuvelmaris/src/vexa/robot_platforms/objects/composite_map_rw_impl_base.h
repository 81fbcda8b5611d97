// What the composite map file writer and reader share: the 16-byte header, strings with 16-bit
// lengths, the compression choice and step, and bounded reads of packed records from a body in
// memory. Every failure is a CompositeMapException whose message names the field or step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/metadata.h"
#include "system/detail/packed_fields.h"
#include "system/encoding/rle_bytes.h"
#include "system/io/istream.h"
#include "vexa/robot_platforms/objects/composite_map_exception.h"

namespace vexa::robot_platforms::objects {

namespace detail {

// The number of fields in a field list.
struct PackedFieldCounter {
    template <typename... Fields>
    std::integral_constant<std::size_t, sizeof...(Fields)> operator()(Fields&&...) const {
        return {};
    }
};

template <typename Record, typename FieldList>
constexpr std::size_t packed_field_count_v = decltype(std::declval<const FieldList&>()(
    std::declval<Record&>(), std::declval<PackedFieldCounter&>()))::value;

// The index of the field in which `available` bytes run out.
struct PackedCutField {
    std::size_t available;

    template <typename... Fields>
    std::size_t operator()(Fields&&...) const {
        const std::size_t sizes[] = {
            system::detail::packed_field_size<std::decay_t<Fields>>::value...};
        std::size_t end = 0;
        for (std::size_t i = 0; i < sizeof...(Fields); ++i) {
            end += sizes[i];
            if (end > available) {
                return i;
            }
        }
        return sizeof...(Fields);
    }
};

}  // namespace detail

class CompositeMapRwImplBase {
public:
    enum CompressType : std::int32_t {
        CompressTypeNone = 0,
        CompressTypeRle = 1,
        CompressTypeUnsupported = -1,
    };

    struct XimbFileHeader {
        std::uint32_t signature;
        std::uint16_t headerSize;
        std::uint16_t versionA;
        std::uint16_t readerVersion;
        std::uint16_t versionB;
        std::uint32_t sectionCount;
    };
    static constexpr std::size_t kXimbFileHeaderSize = 16;
    // The header to and from its 16 bytes.
    static void packXimbFileHeader(const XimbFileHeader& header, std::uint8_t* bytes);
    static void unpackXimbFileHeader(XimbFileHeader& header, const std::uint8_t* bytes);

    // What the run-length bodies of one file may decode to, together: the reader refuses a file
    // that asks for more, so the writer never writes one.
    static constexpr std::uint32_t kMaxDecodedFileBodies = system::encoding::kMaxRleDecodedLength;

    // "XIMB" as the first four bytes of a file.
    static const std::uint8_t s_tXimbSignature[4];

    static void exactRead(void* buffer, std::size_t length, system::io::IStream& stream,
                          const char* message);
    static void exactWrite(system::io::IStream& stream, const void* buffer, std::size_t length,
                           const char* message);

    static void initXimbFileHeader(XimbFileHeader& header);
    static bool checkXimbSignature(const std::uint8_t* bytes);
    static CompressType getCompressType(const core::Metadata& metadata);

    static void serializeStrAppToMem(std::vector<std::uint8_t>& buffer, const std::string& text);
    static const std::uint8_t* deserializeStrFromMem(std::string& text,
                                                     const std::uint8_t* position,
                                                     const std::uint8_t* end);
    static void deserializeStrFromStream(std::string& text, system::io::IStream& stream);

    template <typename T>
    static const std::uint8_t* deserializeNumValFromMem_T(T& value, const std::uint8_t* position,
                                                          const std::uint8_t* end,
                                                          const char* message) {
        if (static_cast<std::size_t>(end - position) < sizeof(T)) {
            throwCompositeMapException(message);
        }
        system::detail::PackedReader reader(position);
        reader(value);
        return reader.position();
    }

    // One packed record from [position, end); when the bytes end inside a field, throws that
    // field's message.
    template <typename Record, typename FieldList, std::size_t N>
    static const std::uint8_t* readPackedFromMem(const FieldList& fields, Record& record,
                                                 const std::uint8_t* position,
                                                 const std::uint8_t* end,
                                                 const char* const (&messages)[N]) {
        static_assert(detail::packed_field_count_v<Record, FieldList> == N,
                      "one message per field");
        constexpr std::size_t kSize = system::detail::packed_size_v<Record, FieldList>;
        const auto available = static_cast<std::size_t>(end - position);
        if (available < kSize) {
            throwCompositeMapException(messages[fields(record, detail::PackedCutField{available})]);
        }
        system::detail::PackedReader reader(position);
        fields(record, reader);
        return reader.position();
    }

    template <typename Record, typename FieldList>
    static void appendPacked(std::vector<std::uint8_t>& buffer, const FieldList& fields,
                             const Record& record) {
        const std::size_t at = buffer.size();
        buffer.resize(at + system::detail::packed_size_v<Record, FieldList>);
        system::detail::PackedWriter writer(buffer.data() + at);
        fields(record, writer);
    }

    // Append the run-length code of the data, or the data it encodes, to output. A code that
    // declares more than `maxLength` bytes is refused before anything is allocated for it.
    static void doCompressAppend(CompressType type, std::vector<std::uint8_t>& output,
                                 const std::uint8_t* data, std::size_t length);
    static void doDecompressAppend(CompressType type, std::vector<std::uint8_t>& output,
                                   const std::uint8_t* data, std::size_t length,
                                   std::uint32_t maxLength = kMaxDecodedFileBodies);
};

}  // namespace vexa::robot_platforms::objects
