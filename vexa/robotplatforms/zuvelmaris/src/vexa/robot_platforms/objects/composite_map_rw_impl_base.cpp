/*
 * Implements the static helpers that the composite map reader and writer share: the 16-byte file
 * header, strings with a two-byte length prefix read from memory or a stream, exact stream reads
 * and writes, and the run-length compression step. No helper keeps state; callers pass in the
 * buffers, positions and streams. Every failure goes through throwCompositeMapException with a
 * message naming the field or step. The in-memory readers return the position just past what they
 * consumed, so a caller can chain them across a body.
 */
#include "vexa/robot_platforms/objects/composite_map_rw_impl_base.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <stdexcept>

#include "system/encoding/rle_bytes.h"

namespace vexa::robot_platforms::objects {

namespace {

// One field list drives packing, unpacking and the size check below, so the order here is the byte
// order on disk for all three. Adding, reordering or widening a field changes them together. The
// widths add up as 4+2+2+2+2+4 = 16.
constexpr auto kXimbFileHeaderFields = [](auto& header, auto&& field) {
    return field(header.signature, header.headerSize, header.versionA, header.readerVersion,
                 header.versionB, header.sectionCount);
};
// The build fails if the header's packed size stops matching kXimbFileHeaderSize, for example
// after a field changes width.
static_assert(system::detail::packed_size<CompositeMapRwImplBase::XimbFileHeader>(
                  kXimbFileHeaderFields) == CompositeMapRwImplBase::kXimbFileHeaderSize,
              "the header is 16 bytes");

// A string carries a 16-bit length prefix, so 65535 bytes is the longest string that can be
// written.
constexpr std::size_t kXimbMaxStringLength = std::numeric_limits<std::uint16_t>::max();

}  // namespace

const std::uint8_t CompositeMapRwImplBase::s_tXimbSignature[4] = {'X', 'I', 'M', 'B'};

void CompositeMapRwImplBase::exactRead(void* buffer, std::size_t length,
                                       system::io::IStream& stream, const char* message) {
    // A zero length returns before the stream is touched, so an empty string read by
    // deserializeStrFromStream makes no read call.
    if (length == 0) {
        return;
    }
    // A short read counts as failure; a partial read is not retried.
    if (stream.read(buffer, length) != static_cast<int>(length)) {
        throwCompositeMapException(message);
    }
}

void CompositeMapRwImplBase::exactWrite(system::io::IStream& stream, const void* buffer,
                                        std::size_t length, const char* message) {
    // One call moves at most 2^31-1 bytes.
    constexpr std::size_t kMaxTransfer = std::numeric_limits<int>::max();
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    // The buffer is written in chunks no larger than INT_MAX because write returns an int. For
    // example, 3 GiB goes out as 2147483647 bytes and then the remainder. Any short write throws.
    while (length > 0) {
        const std::size_t chunk = std::min(length, kMaxTransfer);
        if (stream.write(bytes, chunk) != static_cast<int>(chunk)) {
            throwCompositeMapException(message);
        }
        bytes += chunk;
        length -= chunk;
    }
}

void CompositeMapRwImplBase::packXimbFileHeader(const XimbFileHeader& header, std::uint8_t* bytes) {
    system::detail::PackedWriter writer(bytes);
    kXimbFileHeaderFields(header, writer);
}

void CompositeMapRwImplBase::unpackXimbFileHeader(XimbFileHeader& header,
                                                  const std::uint8_t* bytes) {
    system::detail::PackedReader reader(bytes);
    kXimbFileHeaderFields(header, reader);
}

// Every field is zeroed, then the four signature bytes are read into the uint32 field with the
// same reader type that unpacks headers. The field therefore holds the value unpackXimbFileHeader
// gives for a file that starts with those bytes.
void CompositeMapRwImplBase::initXimbFileHeader(XimbFileHeader& header) {
    header = XimbFileHeader{};
    system::detail::PackedReader signature(s_tXimbSignature);
    signature(header.signature);
}

// Compares raw bytes, so the caller must supply at least four readable bytes.
bool CompositeMapRwImplBase::checkXimbSignature(const std::uint8_t* bytes) {
    return std::memcmp(bytes, s_tXimbSignature, sizeof s_tXimbSignature) == 0;
}

CompositeMapRwImplBase::CompressType CompositeMapRwImplBase::getCompressType(
    const core::Metadata& metadata) {
    // A missing key, an empty value or "no_compression" all mean no compression. "rle" is the only
    // other accepted value. Anything else, such as "zip", gives CompressTypeUnsupported, which
    // both the compress and decompress steps refuse.
    std::string compression;
    if (!metadata.tryGet("compression", compression) || compression.empty() ||
        compression == "no_compression") {
        return CompressTypeNone;
    }
    return compression == "rle" ? CompressTypeRle : CompressTypeUnsupported;
}

void CompositeMapRwImplBase::serializeStrAppToMem(std::vector<std::uint8_t>& buffer,
                                                  const std::string& text) {
    // The check runs before anything is appended, so a refused string leaves the buffer unchanged.
    // A string of 65536 bytes throws; one of 65535 bytes passes.
    if (text.size() > kXimbMaxStringLength) {
        throwCompositeMapException("Utf8StringTooLong");
    }
    // The layout is a two-byte length followed by the raw bytes, with no terminator.
    appendPacked(
        buffer, [](auto& length, auto&& field) { return field(length); },
        static_cast<std::uint16_t>(text.size()));
    buffer.insert(buffer.end(), text.begin(), text.end());
}

const std::uint8_t* CompositeMapRwImplBase::deserializeStrFromMem(std::string& text,
                                                                  const std::uint8_t* position,
                                                                  const std::uint8_t* end) {
    std::uint16_t length = 0;
    // This throws if fewer than two bytes remain for the length. The next check then makes sure
    // the content fits: a length of 10 with 6 bytes left throws ReadUtf8StringContentFailed.
    position = deserializeNumValFromMem_T(length, position, end, "ReadUtf8StringLenFailed");
    if (static_cast<std::size_t>(end - position) < length) {
        throwCompositeMapException("ReadUtf8StringContentFailed");
    }
    text.assign(reinterpret_cast<const char*>(position), length);
    // The returned position lets the next field be read straight after the string.
    return position + length;
}

void CompositeMapRwImplBase::deserializeStrFromStream(std::string& text,
                                                      system::io::IStream& stream) {
    std::uint8_t lengthBytes[2];
    // The prefix is read into a local array and decoded with the in-memory reader, so both string
    // paths agree on byte order.
    exactRead(lengthBytes, sizeof lengthBytes, stream, "ReadUtf8StringLenFailed");
    std::uint16_t length = 0;
    deserializeNumValFromMem_T(length, lengthBytes, lengthBytes + 2, "ReadUtf8StringLenFailed");
    // The string is sized first and then filled in place. A length of 0 leaves it empty and reads
    // nothing.
    text.resize(length);
    exactRead(&text[0], length, stream, "ReadUtf8StringContentFailed");
}

void CompositeMapRwImplBase::doCompressAppend(CompressType type, std::vector<std::uint8_t>& output,
                                              const std::uint8_t* data, std::size_t length) {
    // CompressTypeNone is refused here as well; callers skip this step for uncompressed bodies.
    if (type != CompressTypeRle) {
        throwCompositeMapException("CompressTypeNotSupported");
    }
    system::encoding::RleStream code;
    // Only std::length_error from the encoder is turned into a CompositeMapException; any other
    // exception passes through unchanged.
    try {
        code = system::encoding::rle_encode(data, length);
    } catch (const std::length_error&) {
        throwCompositeMapException("failed to RLEEncode()");
    }
    // The code is appended after whatever output already holds.
    output.insert(output.end(), code.begin(), code.end());
}

void CompositeMapRwImplBase::doDecompressAppend(CompressType type,
                                                std::vector<std::uint8_t>& output,
                                                const std::uint8_t* data, std::size_t length,
                                                std::uint32_t maxLength) {
    if (type != CompressTypeRle) {
        throwCompositeMapException("DecompressTypeNotSupported");
    }
    // A header may announce up to 4 GiB; the codec refuses more than the bound for files from
    // outside, which ends the read like malformed code.
    if (system::encoding::rle_decode_append(data, length, maxLength, output) !=
        system::encoding::RleDecodeResult::decoded) {
        throwCompositeMapException("failed to RLEDecode()");
    }
}

}  // namespace vexa::robot_platforms::objects
