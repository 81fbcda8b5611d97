// Expected bytes of composite map files, field by field: strings with 16-bit lengths, metadata
// blocks, sections and whole files, and the streams to write them to and read them from.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "support/byte_builder.h"
#include "system/exception_base.h"
#include "system/io/memory_read_stream.h"
#include "system/io/memory_write_stream.h"
#include "vexa/robot_platforms/objects/composite_map.h"
#include "vexa/robot_platforms/objects/composite_map_reader.h"
#include "vexa/robot_platforms/objects/composite_map_writer.h"

namespace vexa::robot_platforms::test {

using MapFileEntries = std::vector<std::pair<std::string, std::string>>;

class MapFileBytes {
public:
    MapFileBytes& str(const std::string& text) {
        builder_.add(static_cast<std::uint16_t>(text.size())).raw(text);
        return *this;
    }
    // The entries in the order given (a writer puts them in key order).
    MapFileBytes& metadata(const MapFileEntries& entries) {
        builder_.add(static_cast<std::uint16_t>(entries.size()));
        for (const auto& [key, value] : entries) {
            str(key).str(value);
        }
        return *this;
    }
    template <typename T>
    MapFileBytes& add(T value) {
        builder_.add(value);
        return *this;
    }
    MapFileBytes& bytes(const std::vector<std::uint8_t>& data) {
        builder_.raw(std::string(data.begin(), data.end()));
        return *this;
    }
    // 32-bit floats one after another.
    MapFileBytes& floats(std::initializer_list<float> values) {
        for (const float value : values) {
            builder_.add(value);
        }
        return *this;
    }
    const std::vector<std::uint8_t>& bytes() const { return builder_.bytes(); }

private:
    vexa::test::ByteBuilder builder_;
};

// One section: its size, the layer metadata and the body as stored.
inline std::vector<std::uint8_t> mapSectionBytes(const MapFileEntries& metadata,
                                                 const std::vector<std::uint8_t>& body) {
    MapFileBytes block;
    block.metadata(metadata);
    MapFileBytes section;
    section.add(static_cast<std::uint32_t>(4 + block.bytes().size() + body.size()))
        .bytes(block.bytes())
        .bytes(body);
    return section.bytes();
}

// A whole file: header (all three version words `version`), file metadata, sections.
inline std::vector<std::uint8_t> mapFileBytes(
    const MapFileEntries& metadata, const std::vector<std::vector<std::uint8_t>>& sections,
    std::uint16_t version = 1) {
    MapFileBytes block;
    block.metadata(metadata);
    MapFileBytes file;
    file.bytes({'X', 'I', 'M', 'B'})
        .add(static_cast<std::uint16_t>(16 + block.bytes().size()))
        .add(version)
        .add(version)
        .add(version)
        .add(static_cast<std::uint32_t>(sections.size()))
        .bytes(block.bytes());
    for (const std::vector<std::uint8_t>& section : sections) {
        file.bytes(section);
    }
    return file.bytes();
}

// What the writer puts out for the map.
inline std::vector<std::uint8_t> writtenMapBytes(const objects::CompositeMap& map) {
    system::io::MemoryWriteStream stream;
    objects::CompositeMapWriter().saveStream(stream, map);
    return std::vector<std::uint8_t>(stream.buffer(), stream.buffer() + stream.size());
}

inline boost::shared_ptr<objects::CompositeMap> readMapBytes(
    const std::vector<std::uint8_t>& bytes) {
    system::io::MemoryReadStream stream(
        bytes, system::io::MemoryReadStream::MemoryReadStreamFlagReference);
    return objects::CompositeMapReader().loadStream(stream);
}

// The message of the failure that reading the bytes ends with, or "" when it succeeds.
inline std::string mapReadFailure(const std::vector<std::uint8_t>& bytes) {
    system::io::MemoryReadStream stream(
        bytes, system::io::MemoryReadStream::MemoryReadStreamFlagReference);
    try {
        objects::CompositeMapReader().loadStream(stream);
    } catch (const system::detail::ExceptionBase& failure) {
        return failure.getMessage();
    } catch (const std::exception& failure) {
        return failure.what();
    }
    return std::string();
}

}  // namespace vexa::robot_platforms::test
