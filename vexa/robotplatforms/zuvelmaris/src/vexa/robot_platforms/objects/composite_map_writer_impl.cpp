/*
 * Writes a composite map as an XIMB file: a 16-byte header and the file's metadata, then one
 * section per layer in map order. Each layer is routed by its metadata "type" to one of the
 * section writers built in the constructor; unknownWriter_ takes layers whose type is missing or
 * unrecognised. The section writers point back to this impl and borrow its shared metadata and
 * compression buffers, clearing them before each use. checkMapBeforeWriting asks every section
 * writer for its decoded body size first, so a map whose run-length bodies exceed the decode bound
 * is refused before the header is written.
 */
#include "vexa/robot_platforms/objects/composite_map_writer_impl.h"

#include <limits>

#include "vexa/robot_platforms/objects/grid_map_layer.h"
#include "vexa/robot_platforms/objects/image_features_map_layer.h"
#include "vexa/robot_platforms/objects/line_map_layer.h"
#include "vexa/robot_platforms/objects/points_map_layer.h"
#include "vexa/robot_platforms/objects/polygon_area_map_layer.h"
#include "vexa/robot_platforms/objects/pose_map_layer.h"
#include "vexa/robot_platforms/objects/rectangle_area_map_layer.h"

namespace vexa::robot_platforms::objects {

namespace {

// These limits come from the field widths on disk: the metadata entry count and header size are
// 16-bit, and the section count and section size are 32-bit.
constexpr std::size_t kXimbMaxMetadataEntries = std::numeric_limits<std::uint16_t>::max();
constexpr std::uint64_t kXimbMaxSectionCount = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t kXimbMaxSectionSize = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kXimbMaxHeaderSize = std::numeric_limits<std::uint16_t>::max();

// A one-field list lets a count go through the same packer as other records. Its width comes from
// the Count type, so the caller's cast chooses the number of bytes.
constexpr auto kXimbCountFields = [](auto& count, auto&& field) { return field(count); };

template <typename Count>
void appendXimbCount(std::vector<std::uint8_t>& buffer, Count count) {
    CompositeMapRwImplBase::appendPacked(buffer, kXimbCountFields, count);
}

}  // namespace

MapSectionWriterBase::~MapSectionWriterBase() = default;

// Returns either the caller's body or the impl's shared compression buffer. That result stays
// valid only until the next call that clears compressBuffer.
const std::vector<std::uint8_t>& MapSectionWriterBase::procBodyInMemMaybeCompress_(
    const std::vector<std::uint8_t>& body, const core::Metadata& metadata) {
    const CompositeMapRwImplBase::CompressType type =
        CompositeMapRwImplBase::getCompressType(metadata);
    // CompressTypeUnsupported goes on to doCompressAppend, which throws CompressTypeNotSupported.
    if (type == CompositeMapRwImplBase::CompressTypeNone) {
        return body;
    }
    std::vector<std::uint8_t>& compressed = writer_->compressBuffer();
    compressed.clear();
    CompositeMapRwImplBase::doCompressAppend(type, compressed, body.data(), body.size());
    return compressed;
}

void MapSectionWriterBase::doWriteMapSection_(system::io::IStream& stream,
                                              const std::vector<std::uint8_t>& metadataBytes,
                                              const std::vector<std::uint8_t>& storedBody) {
    // The size counts its own four bytes: 20 bytes of metadata and a 100-byte body give 124. The
    // sum is taken in 64 bits, so it cannot wrap before the check.
    const std::uint64_t sectionSize =
        4 + static_cast<std::uint64_t>(metadataBytes.size()) + storedBody.size();
    if (sectionSize > kXimbMaxSectionSize) {
        throwCompositeMapException("MapSectionSizeTooLarge");
    }
    std::uint8_t sizeBytes[4];
    system::detail::PackedWriter sizeWriter(sizeBytes);
    sizeWriter(static_cast<std::uint32_t>(sectionSize));
    // A section is laid out as the size, then the metadata, then the stored body.
    CompositeMapRwImplBase::exactWrite(stream, sizeBytes, sizeof sizeBytes,
                                       "WriteMapSectionSizeFailed");
    CompositeMapRwImplBase::exactWrite(stream, metadataBytes.data(), metadataBytes.size(),
                                       "WriteMapSectionMetadataFailed");
    CompositeMapRwImplBase::exactWrite(stream, storedBody.data(), storedBody.size(),
                                       "WriteMapBodyFailed");
}

void MapSectionWriterBase::writeStoredSection_(system::io::IStream& stream,
                                               const core::Metadata& metadata,
                                               const std::vector<std::uint8_t>& storedBody) {
    // This buffer is shared with doSaveFileHeader_ and every section, so it is cleared before each
    // use.
    std::vector<std::uint8_t>& metadataBytes = writer_->metadataBuffer();
    metadataBytes.clear();
    writer_->serializeMetadataAppToMem(metadataBytes, metadata);
    doWriteMapSection_(stream, metadataBytes, storedBody);
}

// unknownWriter_ is deliberately left out of writers_; prepareMapSectionWriter_ returns it as the
// fallback.
CompositeMapWriterImpl::CompositeMapWriterImpl()
    : unknownWriter_(this),
      gridWriter_(this),
      lineWriter_(this),
      poseWriter_(this),
      pointsWriter_(this),
      imageFeaturesWriter_(this),
      rectangleAreaWriter_(this),
      polygonAreaWriter_(this),
      writers_{
          {GridMapLayer::Type, &gridWriter_},
          {LineMapLayer::Type, &lineWriter_},
          {PoseMapLayer::Type, &poseWriter_},
          {PointsMapLayer::Type, &pointsWriter_},
          {ImageFeaturesMapLayer::Type, &imageFeaturesWriter_},
          {RectangleAreaMapLayer::Type, &rectangleAreaWriter_},
          {PolygonAreaMapLayer::Type, &polygonAreaWriter_},
      } {
    // These buffers live with the impl and are reused across sections and saves, so the reserved
    // capacity carries over.
    metadataBuffer_.reserve(1024);
    bodyBuffer_.reserve(8192);
    compressBuffer_.reserve(8192);
}

void CompositeMapWriterImpl::saveToStream(system::io::IStream& stream, const CompositeMap& map) {
    // Checked first, so nothing is attempted on a stream that cannot be written.
    if (!stream.canWrite()) {
        throwCompositeMapException("StreamNotWriteable");
    }
    // The checks run before the header, so a refused map writes no bytes through this call.
    checkMapBeforeWriting(map);
    doSaveFileHeader_(stream, map);
    for (const boost::shared_ptr<MapLayer>& layer : map.maps()) {
        // A null layer throws only when its turn comes, after the header and any earlier sections
        // have been written; the pre-write check skips it.
        if (!layer) {
            // An empty entry has no kind: it goes where a layer without "type" goes.
            throwCompositeMapException("DownCastToUnknownMapLayerFailed");
        }
        doSaveMapSection_(stream, *layer);
    }
}

void CompositeMapWriterImpl::checkMapBeforeWriting(const CompositeMap& map) {
    // The total is kept in 64 bits. Because it is checked after each addition, it stays at most
    // twice the 32-bit bound and cannot wrap. For example, two bodies that each use 60% of the
    // bound both pass the per-body check, but the second addition throws
    // RunLengthMapBodiesTooLarge.
    std::uint64_t decoded = 0;
    for (const boost::shared_ptr<MapLayer>& layer : map.maps()) {
        if (!layer) {
            continue;  // refused in its turn
        }
        // This uses the same lookup as doSaveMapSection_, so the writer that is checked is the one
        // that later writes. The unknown writer reports 0.
        const std::uint64_t body =
            prepareMapSectionWriter_(layer->metadata()).checkMapSection(layer.get());
        if (body > kMaxDecodedFileBodies) {
            throwCompositeMapException("RunLengthMapBodyTooLarge");
        }
        decoded += body;
        if (decoded > kMaxDecodedFileBodies) {
            throwCompositeMapException("RunLengthMapBodiesTooLarge");
        }
    }
}

void CompositeMapWriterImpl::doSaveFileHeader_(system::io::IStream& stream,
                                               const CompositeMap& map) {
    XimbFileHeader header;
    initXimbFileHeader(header);
    // A multi-floor map gets 2 in all three version fields; any other map gets 1.
    const std::uint16_t version = map.isMultiFloorMap() ? 2 : 1;
    header.versionA = version;
    header.readerVersion = version;
    header.versionB = version;
    // The count is checked before it is narrowed to 32 bits.
    if (map.maps().size() > kXimbMaxSectionCount) {
        throwCompositeMapException("TooManyMapSections");
    }
    header.sectionCount = static_cast<std::uint32_t>(map.maps().size());
    metadataBuffer_.clear();
    serializeMetadataAppToMem(metadataBuffer_, map.metadata());
    // headerSize covers the 16 header bytes plus the metadata: 100 metadata bytes give 116, and
    // more than 65519 metadata bytes are refused.
    if (kXimbFileHeaderSize + metadataBuffer_.size() > kXimbMaxHeaderSize) {
        throwCompositeMapException("XimbFileHeaderSizeTooLarge");
    }
    header.headerSize = static_cast<std::uint16_t>(kXimbFileHeaderSize + metadataBuffer_.size());
    std::uint8_t headerBytes[kXimbFileHeaderSize];
    packXimbFileHeader(header, headerBytes);
    exactWrite(stream, headerBytes, sizeof headerBytes, "WriteXimbFileHeaderFailed");
    exactWrite(stream, metadataBuffer_.data(), metadataBuffer_.size(),
               "WriteXimbFileHeadMetadataFailed");
}

void CompositeMapWriterImpl::doSaveMapSection_(system::io::IStream& stream, const MapLayer& layer) {
    prepareMapSectionWriter_(layer.metadata()).writeMapSection(stream, &layer);
}

MapSectionWriterBase& CompositeMapWriterImpl::prepareMapSectionWriter_(
    const core::Metadata& metadata) {
    std::string type;
    // A layer with no "type" key goes to the unknown writer, as does a type that is not in
    // writers_.
    if (!metadata.tryGet("type", type)) {
        return unknownWriter_;
    }
    const auto it = writers_.find(type);
    return it == writers_.end() ? static_cast<MapSectionWriterBase&>(unknownWriter_) : *it->second;
}

void CompositeMapWriterImpl::serializeMetadataAppToMem(std::vector<std::uint8_t>& buffer,
                                                       const core::Metadata& metadata) {
    const core::Metadata::Dictionary& dict = metadata.dict();
    if (dict.size() > kXimbMaxMetadataEntries) {
        throwCompositeMapException("MetadataTooManyEntries");
    }
    // A 16-bit entry count comes first, then each key and value as a length-prefixed string, in
    // the dictionary's iteration order.
    appendXimbCount(buffer, static_cast<std::uint16_t>(dict.size()));
    for (const auto& [key, value] : dict) {
        serializeStrAppToMem(buffer, key);
        serializeStrAppToMem(buffer, value);
    }
}

void CompositeMapWriterImpl::serializeMetadataWithOverwriteKvAppToMem(
    std::vector<std::uint8_t>& buffer, const core::Metadata& metadata, const std::string& key,
    const std::string& value) {
    const core::Metadata::Dictionary& dict = metadata.dict();
    // An absent key adds one entry, which is written before all the others. A present key keeps
    // its place with the new value. For example, {a, b} with key c gives a count of 3 and the
    // order c, a, b.
    const bool present = dict.count(key) != 0;
    const std::size_t entries = dict.size() + (present ? 0 : 1);
    if (entries > kXimbMaxMetadataEntries) {
        throwCompositeMapException("MetadataTooManyEntries");
    }
    appendXimbCount(buffer, static_cast<std::uint16_t>(entries));
    if (!present) {
        serializeStrAppToMem(buffer, key);
        serializeStrAppToMem(buffer, value);
    }
    for (const auto& entry : dict) {
        serializeStrAppToMem(buffer, entry.first);
        serializeStrAppToMem(buffer, entry.first == key ? value : entry.second);
    }
}

}  // namespace vexa::robot_platforms::objects
