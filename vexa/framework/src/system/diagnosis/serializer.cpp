/*
 * Gives bool, strings, byte vectors and log records their diagnosis binary form. Strings and byte
 * vectors are a uint32 count followed by that many bytes, with no terminator. A log record is its
 * source string, its level as one byte and its message string, read back in the order they were
 * written.
 */
#include "system/diagnosis/serializer.h"

#include "system/io/bounded_read.h"

namespace vexa::system::diagnosis::serialization {

void Serializer<bool>::read(io::IStream& stream, bool& value) {
    uint8_t byte = 0;
    stream.read(&byte, 1);
    // Any nonzero byte reads as true; the writer puts 1 or 0.
    value = byte != 0;
}

void Serializer<bool>::write(io::IStream& stream, const bool& value) {
    const uint8_t byte = value ? 1 : 0;
    stream.write(&byte, 1);
}

void Serializer<std::string>::read(io::IStream& stream, std::string& value) {
    uint32_t count = 0;
    Serializer<uint32_t>::read(stream, count);
    // The characters land in a local string first and replace value only once the read returns.
    std::string delivered;
    io::detail::read_counted_bytes(stream, delivered, count, false);
    value = std::move(delivered);
}

void Serializer<std::string>::write(io::IStream& stream, const std::string& value) {
    const auto count = static_cast<uint32_t>(value.size());
    Serializer<uint32_t>::write(stream, count);
    stream.write(value.data(), count);
}

void Serializer<std::vector<uint8_t>>::read(io::IStream& stream, std::vector<uint8_t>& value) {
    uint32_t count = 0;
    Serializer<uint32_t>::read(stream, count);
    io::detail::read_counted_bytes(stream, value, count, false);
}

void Serializer<std::vector<uint8_t>>::write(io::IStream& stream,
                                             const std::vector<uint8_t>& value) {
    const auto count = static_cast<uint32_t>(value.size());
    Serializer<uint32_t>::write(stream, count);
    // An empty vector writes only its 4-byte count, since its data() may be null.
    if (count != 0) {
        stream.write(value.data(), count);
    }
}

void Serializer<util::diagnosis::LogData>::read(io::IStream& stream,
                                                util::diagnosis::LogData& value) {
    Serializer<std::string>::read(stream, value.logSource);
    uint8_t level = 0;
    Serializer<uint8_t>::read(stream, level);
    value.logLevel = level;
    Serializer<std::string>::read(stream, value.logMessage);
}

void Serializer<util::diagnosis::LogData>::write(io::IStream& stream,
                                                 const util::diagnosis::LogData& value) {
    Serializer<std::string>::write(stream, value.logSource);
    // The level travels as one byte, so only levels 0 to 255 come back unchanged.
    Serializer<uint8_t>::write(stream, static_cast<uint8_t>(value.logLevel));
    Serializer<std::string>::write(stream, value.logMessage);
}

}  // namespace vexa::system::diagnosis::serialization
