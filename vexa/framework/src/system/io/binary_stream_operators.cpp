/*
 * Writes and reads strings and byte vectors as a 32-bit count followed by the body, with one pair
 * of templates serving both container types.
 */
#include "system/io/binary_stream_operators.h"

#include "system/io/bounded_read.h"

namespace vexa::system::io {

namespace {

template <typename ByteContainer>
void write_counted(IStream& stream, const ByteContainer& value) {
    const auto count = static_cast<uint32_t>(value.size());
    stream << count;
    if (count != 0) {
        // The whole value: a body too long for one transfer fails instead of being cut.
        stream.exactWrite(value.data(), value.size());
    }
}

template <typename ByteContainer>
void read_counted(IStream& stream, ByteContainer& value) {
    uint32_t count = 0;
    stream >> count;
    // The count comes from the stream, so the target is filled through the chunked bounded reader
    // in exact mode: a short body throws instead of leaving partial data.
    detail::read_counted_bytes(stream, value, count, true);
}

}  // namespace

IStream& operator<<(IStream& stream, const std::string& value) {
    write_counted(stream, value);
    return stream;
}

IStream& operator>>(IStream& stream, std::string& value) {
    read_counted(stream, value);
    return stream;
}

IStream& operator<<(IStream& stream, const std::vector<uint8_t>& value) {
    write_counted(stream, value);
    return stream;
}

IStream& operator>>(IStream& stream, std::vector<uint8_t>& value) {
    read_counted(stream, value);
    return stream;
}

}  // namespace vexa::system::io
