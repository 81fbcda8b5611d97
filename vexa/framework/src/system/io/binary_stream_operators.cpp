#include "system/io/binary_stream_operators.h"

#include "system/io/bounded_read.h"

namespace vexa::system::io {

namespace {

template <typename ByteContainer>
void writeCounted(IStream& stream, const ByteContainer& value) {
    const auto count = static_cast<uint32_t>(value.size());
    stream << count;
    if (count != 0) {
        // The whole value: a body too long for one transfer fails instead of being cut.
        stream.exactWrite(value.data(), value.size());
    }
}

template <typename ByteContainer>
void readCounted(IStream& stream, ByteContainer& value) {
    uint32_t count = 0;
    stream >> count;
    detail::readCountedBytes(stream, value, count, true);
}

}  // namespace

IStream& operator<<(IStream& stream, const std::string& value) {
    writeCounted(stream, value);
    return stream;
}

IStream& operator>>(IStream& stream, std::string& value) {
    readCounted(stream, value);
    return stream;
}

IStream& operator<<(IStream& stream, const std::vector<uint8_t>& value) {
    writeCounted(stream, value);
    return stream;
}

IStream& operator>>(IStream& stream, std::vector<uint8_t>& value) {
    readCounted(stream, value);
    return stream;
}

}  // namespace vexa::system::io
