/*
 * Implements the reader's load: loadFromStream checks the header with doLoadFileHeader_, then
 * reads each section with doLoadOneMapSection_, which takes the size prefix and section metadata
 * from the stream, gets the body through readXimbSectionBody, and hands both to the factory that
 * prepareMapLayerFactory_ picks. Factories reach back through their reader pointer to share its
 * bodyBuffer_, decompressBuffer_ and decodedBudget_, so sections must be read one after another on
 * one instance. MapBodyReader then walks a body's fields in memory, each read checked against the
 * body's end.
 */
#include "vexa/robot_platforms/objects/composite_map_reader_impl.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <typeinfo>

#include "system/io/memory_read_stream.h"

#include "vexa/robot_platforms/objects/composite_map_layer_factories.h"
#include "vexa/robot_platforms/objects/grid_map_layer.h"
#include "vexa/robot_platforms/objects/image_features_map_layer.h"
#include "vexa/robot_platforms/objects/line_map_layer.h"
#include "vexa/robot_platforms/objects/points_map_layer.h"
#include "vexa/robot_platforms/objects/polygon_area_map_layer.h"
#include "vexa/robot_platforms/objects/pose_map_layer.h"
#include "vexa/robot_platforms/objects/rectangle_area_map_layer.h"

namespace vexa::robot_platforms::objects {

namespace {

// A file whose header asks for a reader version above this is refused.
constexpr std::uint16_t kXimbMaxReaderVersion = 2;
// The layer list grows with the sections that arrive; only this many are reserved up front,
// whatever the header announces.
constexpr std::uint32_t kXimbReservedSections = 64;
// A body from a stream of unknown length grows by this much as its bytes arrive.
constexpr std::size_t kXimbBodyReadStep = 64 * 1024;

// Reads exactly two bytes, then decodes them from memory; both steps report `message` on failure.
void readXimbUint16(std::uint16_t& value, system::io::IStream& stream, const char* message) {
    std::uint8_t bytes[2];
    CompositeMapRwImplBase::exactRead(bytes, sizeof bytes, stream, message);
    CompositeMapRwImplBase::deserializeNumValFromMem_T(value, bytes, bytes + 2, message);
}

// Bytes left in a seekable stream, found by a seek to its end and back; unknown otherwise.
std::uint64_t ximbBytesLeftIn(system::io::IStream& stream) {
    // No length exceeds this value, so a caller's length check can never fail against an unknown
    // amount.
    constexpr std::uint64_t kUnknown = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t position = stream.tell();
    // The way back is a seek taking an int, so a position past INT_MAX, such as 3,000,000,000,
    // could not be restored.
    if (!stream.canSeek() || position > static_cast<std::uint64_t>(INT_MAX)) {
        return kUnknown;
    }
    stream.seek(system::io::SeekTypeEnd, 0);
    const std::uint64_t end = stream.tell();
    stream.seek(system::io::SeekTypeBegin, static_cast<int>(position));
    // Start at 100 and end at 1,100 give 1,000 bytes left; an end before the start, or a seek back
    // that misses, gives unknown.
    return end >= position && stream.tell() == position ? end - position : kUnknown;
}

// The next `length` bytes of a stream over memory where they lie, the stream moved past them;
// null when they are not all there, or for any other kind of stream. Only the plain memory
// stream qualifies: a class derived from it may deliver other bytes than its buffer holds.
const std::uint8_t* ximbBytesInMemory(system::io::IStream& stream, std::uint64_t length) {
    // An exact type match, not a dynamic_cast, so derived streams are excluded.
    if (typeid(stream) != typeid(system::io::MemoryReadStream)) {
        return nullptr;
    }
    auto& memory = static_cast<system::io::MemoryReadStream&>(stream);
    const std::uint64_t position = memory.tell();
    // The first test keeps the subtraction from wrapping, and the last keeps the seek's int in
    // range: with size 1,000, position 900 and length 200, the 200 exceeds the 100 left and null
    // is returned with the stream unmoved.
    if (position > memory.size() || length > memory.size() - position ||
        position + length > static_cast<std::uint64_t>(INT_MAX)) {
        return nullptr;
    }
    // Moving past the bytes lets the next section be read from after them, while the returned
    // pointer reads the stream's own buffer.
    memory.seek(system::io::SeekTypeBegin, static_cast<int>(position + length));
    return memory.buffer() + position;
}

// The next `length` bytes of the stream: in place in a memory stream, or else read into
// `buffer`, each written once. A length beyond what a seekable stream holds fails before
// anything is allocated; from any other stream the buffer grows only as its bytes arrive.
MapSectionBody readXimbSectionBody(std::vector<std::uint8_t>& buffer, std::uint64_t length,
                                   system::io::IStream& stream) {
    // No buffer is given, so moveTo copies these bytes rather than swapping.
    if (const std::uint8_t* bytes = ximbBytesInMemory(stream, length)) {
        return MapSectionBody(bytes, static_cast<std::size_t>(length), nullptr);
    }
    const std::uint64_t left = ximbBytesLeftIn(stream);
    // Fails early only for seekable streams; with an unknown amount the loop below reads until
    // exactRead fails.
    if (length > left) {
        throwCompositeMapException("ReadMapBodyFailed");
    }
    const bool known = left != std::numeric_limits<std::uint64_t>::max();
    // One read call moves at most 2^31-1 bytes.
    const std::size_t step = known ? INT_MAX : kXimbBodyReadStep;
    // A body not taken over by moveTo still sits here from the previous section.
    buffer.clear();
    while (buffer.size() < length) {
        const std::size_t at = buffer.size();
        buffer.resize(at + static_cast<std::size_t>(std::min<std::uint64_t>(length - at, step)));
        CompositeMapRwImplBase::exactRead(buffer.data() + at, buffer.size() - at, stream,
                                          "ReadMapBodyFailed");
    }
    // Passing the buffer lets moveTo swap it out instead of copying.
    return MapSectionBody(buffer.data(), buffer.size(), &buffer);
}

}  // namespace

// After a swap the vector's storage moves with it, so data() still points at the same bytes, now
// owned by `bytes`; bytes in a memory stream are not owned, so they are copied.
void MapSectionBody::moveTo(std::vector<std::uint8_t>& bytes) {
    if (readInto_ != nullptr) {
        // The reader's next section starts a new buffer.
        bytes.swap(*readInto_);
        readInto_->clear();
    } else {
        bytes.assign(data_, data_ + size_);
    }
}

// deserializeStrFromMem advances the position, bounded by end_.
std::string MapBodyReader::string() {
    std::string text;
    position_ = CompositeMapRwImplBase::deserializeStrFromMem(text, position_, end_);
    return text;
}

void MapBodyReader::metadata(core::Metadata& metadata) {
    position_ = CompositeMapReaderImpl::deserializeMetadataFromMem(metadata, position_, end_);
}

const std::uint8_t* MapBodyReader::take(std::size_t length, const char* message) {
    // Compares against the remainder, so position_ is never moved past end_; on failure it stays
    // where it was.
    if (remaining() < length) {
        throwCompositeMapException(message);
    }
    const std::uint8_t* taken = position_;
    position_ += length;
    return taken;
}

std::size_t MapBodyReader::holdable(std::uint64_t count, std::size_t minEntryBytes) const {
    // With count 1,000,000, 300 bytes remaining and minEntryBytes 30, this gives 10. minEntryBytes
    // must not be zero, since it divides.
    return static_cast<std::size_t>(std::min<std::uint64_t>(count, remaining() / minEntryBytes));
}

CompositeMapReaderImpl::MapLayerFactoryBase::~MapLayerFactoryBase() = default;

// Copies name, usage and type from the metadata into the layer's properties; an absent key leaves
// that property as it was.
void CompositeMapReaderImpl::MapLayerFactoryBase::refreshMapLayerProperties_(MapLayer& layer) {
    std::string text;
    if (layer.metadata().tryGet("name", text)) {
        layer.setName(text);
    }
    if (layer.metadata().tryGet("usage", text)) {
        layer.setUsage(text);
    }
    if (layer.metadata().tryGet("type", text)) {
        layer.setType(text);
    }
}

MapBodyReader CompositeMapReaderImpl::MapLayerFactoryBase::procBodyInFileMaybeDecompress_(
    const MapSectionBody& body, CompressType compress) {
    if (compress == CompressTypeNone) {
        return MapBodyReader(body.data(), body.size());
    }
    // The result points into the reader's shared buffer, so it holds only until the next body is
    // decoded there.
    std::vector<std::uint8_t>& decompressed = reader_->decompressBuffer_;
    decompress_(body, compress, decompressed);
    return MapBodyReader(decompressed.data(), decompressed.size());
}

void CompositeMapReaderImpl::MapLayerFactoryBase::takeBodyMaybeDecompress_(
    MapSectionBody& body, CompressType compress, std::vector<std::uint8_t>& bytes) {
    // A stored body is handed over without a copy; code is decoded straight into `bytes`, skipping
    // the shared buffer.
    if (compress == CompressTypeNone) {
        body.moveTo(bytes);
        return;
    }
    decompress_(body, compress, bytes);
}

void CompositeMapReaderImpl::MapLayerFactoryBase::decompress_(const MapSectionBody& body,
                                                              CompressType compress,
                                                              std::vector<std::uint8_t>& bytes) {
    // The decoder appends, so the target is emptied first.
    bytes.clear();
    // Each layer keeps what its body decodes to, so the bound holds for the file as a whole.
    doDecompressAppend(compress, bytes, body.data(), body.size(), reader_->decodedBudget_);
    // With 1,000 left and a body decoding to 600, the file's remaining bodies may decode to at
    // most 400.
    reader_->decodedBudget_ -= static_cast<std::uint32_t>(bytes.size());
}

std::uint64_t CompositeMapReaderImpl::MapLayerFactoryBase::takeEntryCount_(
    MapLayer& layer, const char* missingMessage) {
    // A count that is present but not a number throws boost::bad_lexical_cast.
    unsigned long count = 0;
    if (!tryGetValInMetadata(count, layer.metadata(), "count")) {
        throwCompositeMapException(missingMessage);
    }
    // Removed so that, after loading, the layer's metadata no longer carries it.
    layer.metadata().dict().erase("count");
    return count;
}

// One instance of each factory, created together and each bound to the same reader.
struct CompositeMapReaderImpl::Factories {
    explicit Factories(CompositeMapReaderImpl* reader)
        : unknown(reader),
          grid(reader),
          line(reader),
          pose(reader),
          points(reader),
          imageFeatures(reader),
          rectangleArea(reader),
          polygonArea(reader) {}

    UnknownMapLayerFactory unknown;
    GridMapLayerFactory grid;
    LineMapLayerFactory line;
    PoseMapLayerFactory pose;
    PointsMapLayerFactory points;
    ImageFeaturesMapLayerFactory imageFeatures;
    RectangleAreaLayerFactory rectangleArea;
    PolygonAreaLayerFactory polygonArea;
};

// registry_ is declared after factories_, so factories_ already exists when the addresses are
// taken; the heap object keeps them fixed. Two type texts share the rectangle-area factory, and
// the unknown factory is kept out, being the fallback.
CompositeMapReaderImpl::CompositeMapReaderImpl()
    : factories_(std::make_unique<Factories>(this)),
      registry_{
          {GridMapLayer::Type, &factories_->grid},
          {LineMapLayer::Type, &factories_->line},
          {PoseMapLayer::Type, &factories_->pose},
          {PointsMapLayer::Type, &factories_->points},
          {ImageFeaturesMapLayer::Type, &factories_->imageFeatures},
          {RectangleAreaMapLayer::Type, &factories_->rectangleArea},
          {RectangleAreaLayerFactory::LegacyType, &factories_->rectangleArea},
          {PolygonAreaMapLayer::Type, &factories_->polygonArea},
      } {
    bodyBuffer_.reserve(8192);
    decompressBuffer_.reserve(8192);
}

CompositeMapReaderImpl::~CompositeMapReaderImpl() = default;

boost::shared_ptr<CompositeMap> CompositeMapReaderImpl::loadFromStream(
    system::io::IStream& stream) {
    // Refused before any map is allocated.
    if (!stream.canRead()) {
        throwCompositeMapException("StreamNotReadable");
    }
    auto map = boost::make_shared<CompositeMap>();
    // Reset for each load, so what an earlier file decoded does not count against this one.
    decodedBudget_ = kMaxDecodedFileBodies;
    XimbFileHeader header;
    doLoadFileHeader_(header, *map, stream);
    // A header announcing four billion sections reserves only 64; the loop then fails once the
    // stream runs out of sections.
    map->maps().reserve(std::min(header.sectionCount, kXimbReservedSections));
    for (std::uint32_t i = 0; i < header.sectionCount; ++i) {
        // Layers keep the order of their sections in the file.
        map->maps().push_back(doLoadOneMapSection_(stream));
    }
    return map;
}

void CompositeMapReaderImpl::doLoadFileHeader_(XimbFileHeader& header, CompositeMap& map,
                                               system::io::IStream& stream) {
    // Taken before the signature, so the header's size covers the fixed bytes and the metadata
    // together.
    const std::uint64_t start = stream.tell();
    std::uint8_t headerBytes[kXimbFileHeaderSize];
    exactRead(headerBytes, sizeof headerBytes, stream, "ReadXimbFileHeaderFailed");
    if (!checkXimbSignature(headerBytes)) {
        throwCompositeMapException("XimbFileHeaderWrongSignature");
    }
    unpackXimbFileHeader(header, headerBytes);
    if (header.readerVersion > kXimbMaxReaderVersion) {
        throwCompositeMapException("XimbFileReaderVersionTooLow");
    }
    deserializeMetadataFromStream(map.metadata(), stream);
    const std::uint64_t end = stream.tell();
    // The size must match exactly: metadata ending 52 bytes after the start while the header
    // states 60 throws.
    if (end < start || end - start != header.headerSize) {
        throwCompositeMapException("XimbFileHeaderSizeNotConsistent");
    }
}

boost::shared_ptr<MapLayer> CompositeMapReaderImpl::doLoadOneMapSection_(
    system::io::IStream& stream) {
    // The section size counts its own 4-byte prefix: with 100 stated, the prefix and 26 bytes of
    // metadata consume 30, leaving a 70-byte body.
    const std::uint64_t start = stream.tell();
    std::uint8_t sizeBytes[4];
    exactRead(sizeBytes, sizeof sizeBytes, stream, "ReadMapSectionSizeFailed");
    std::uint32_t sectionSize = 0;
    deserializeNumValFromMem_T(sectionSize, sizeBytes, sizeBytes + 4, "ReadMapSectionSizeFailed");
    core::Metadata metadata;
    deserializeMetadataFromStream(metadata, stream);
    const std::uint64_t position = stream.tell();
    const std::uint64_t consumed = position - start;
    // The first test catches a wrapped subtraction; the second, metadata running past the
    // section's stated end.
    if (position < start || sectionSize < consumed) {
        throwCompositeMapException("CalcMapBodySizeInFileWrong");
    }
    // The body is read whatever its type, so the stream always ends up at the next section.
    MapSectionBody body = readXimbSectionBody(bodyBuffer_, sectionSize - consumed, stream);
    CompressType compress = CompressTypeNone;
    MapLayerFactoryBase& factory = prepareMapLayerFactory_(compress, metadata);
    return factory.createMapLayerByMem(metadata, body, compress);
}

CompositeMapReaderImpl::MapLayerFactoryBase& CompositeMapReaderImpl::prepareMapLayerFactory_(
    CompressType& compress, const core::Metadata& metadata) {
    // An unsupported compression sends even a known type to the unknown factory.
    compress = getCompressType(metadata);
    if (compress == CompressTypeUnsupported) {
        return factories_->unknown;
    }
    std::string type;
    if (!metadata.tryGet("type", type)) {
        return factories_->unknown;
    }
    const auto it = registry_.find(type);
    // The cast gives both branches the base type.
    return it == registry_.end() ? static_cast<MapLayerFactoryBase&>(factories_->unknown)
                                 : *it->second;
}

void CompositeMapReaderImpl::deserializeMetadataFromStream(core::Metadata& metadata,
                                                           system::io::IStream& stream) {
    // The count is 16 bits wide, so at most 65,535 entries; they are added to whatever the
    // metadata already holds.
    std::uint16_t entries = 0;
    readXimbUint16(entries, stream, "ReadMetadataEntryCntFailed");
    std::string key;
    std::string value;
    for (std::uint16_t i = 0; i < entries; ++i) {
        deserializeStrFromStream(key, stream);
        deserializeStrFromStream(value, stream);
        metadata.dict().emplace(key, value);
    }
}

const std::uint8_t* CompositeMapReaderImpl::deserializeMetadataFromMem(core::Metadata& metadata,
                                                                       const std::uint8_t* position,
                                                                       const std::uint8_t* end) {
    std::uint16_t entries = 0;
    // Same layout as the stream form; each field is bounded by `end`, and the position after the
    // last entry is returned for the caller to continue from.
    position = deserializeNumValFromMem_T(entries, position, end, "ReadMetadataEntryCntFailed");
    std::string key;
    std::string value;
    for (std::uint16_t i = 0; i < entries; ++i) {
        position = deserializeStrFromMem(key, position, end);
        position = deserializeStrFromMem(value, position, end);
        metadata.dict().emplace(key, value);
    }
    return position;
}

}  // namespace vexa::robot_platforms::objects
