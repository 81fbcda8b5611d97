// Writes a composite map as a file: the header and file metadata, then one section per layer,
// built by the section writer registered for the layer's type text. A map whose file the reader
// would refuse is refused before a byte is written. The writer keeps its buffers between sections
// and calls, so one instance serves one call at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vexa/robot_platforms/objects/composite_map.h"
#include "vexa/robot_platforms/objects/composite_map_rw_impl_base.h"

namespace vexa::robot_platforms::objects {

class CompositeMapWriterImpl;

class MapSectionWriterBase {
public:
    explicit MapSectionWriterBase(CompositeMapWriterImpl* writer) : writer_(writer) {}
    virtual ~MapSectionWriterBase();

    virtual void writeMapSection(system::io::IStream& stream, const MapLayer* layer) = 0;
    // Refuses what the reader would refuse of the layer's entries and gives the length the reader
    // decodes for its body (0 when the body is stored as is), before a byte of the file is
    // written. A layer of another class passes here and fails when it is written.
    virtual std::uint64_t checkMapSection(const MapLayer* layer) = 0;

protected:
    // The body itself, or its compressed form in the writer's compression buffer.
    const std::vector<std::uint8_t>& procBodyInMemMaybeCompress_(
        const std::vector<std::uint8_t>& body, const core::Metadata& metadata);
    void doWriteMapSection_(system::io::IStream& stream,
                            const std::vector<std::uint8_t>& metadataBytes,
                            const std::vector<std::uint8_t>& storedBody);

    // The section of a kind with entries: the layer metadata with "count" set to `count`, then
    // the body that `buildBody` appends to the (emptied) body buffer, compressed as the metadata
    // asks.
    template <typename BuildBody>
    void writeEntriesSection_(system::io::IStream& stream, const core::Metadata& metadata,
                              std::size_t count, BuildBody&& buildBody);
    // The length of the body that `buildBody` appends when the metadata asks for run-length
    // compression, else 0.
    template <typename BuildBody>
    std::uint64_t decodedBodyLength_(const core::Metadata& metadata, BuildBody&& buildBody);
    // The metadata unchanged and a body exactly as stored, with no compression step.
    void writeStoredSection_(system::io::IStream& stream, const core::Metadata& metadata,
                             const std::vector<std::uint8_t>& storedBody);

    CompositeMapWriterImpl* writer_;
};

// One section writer per layer kind; each only writes its own layer class.
#define VEXA_MAP_SECTION_WRITER_(Name)                                                     \
    class Name : public MapSectionWriterBase {                                             \
    public:                                                                                \
        using MapSectionWriterBase::MapSectionWriterBase;                                  \
        void writeMapSection(system::io::IStream& stream, const MapLayer* layer) override; \
        std::uint64_t checkMapSection(const MapLayer* layer) override;                     \
    }

VEXA_MAP_SECTION_WRITER_(UnknownMapSectionWriter);
VEXA_MAP_SECTION_WRITER_(GridMapSectionWriter);
VEXA_MAP_SECTION_WRITER_(LineMapSectionWriter);
VEXA_MAP_SECTION_WRITER_(PoseMapSectionWriter);
VEXA_MAP_SECTION_WRITER_(PointsMapSectionWriter);
VEXA_MAP_SECTION_WRITER_(ImageFeaturesMapSectionWriter);
VEXA_MAP_SECTION_WRITER_(RectangleAreaMapSectionWriter);
VEXA_MAP_SECTION_WRITER_(PolygonAreaLayerSectionWriter);

#undef VEXA_MAP_SECTION_WRITER_

class CompositeMapWriterImpl : public CompositeMapRwImplBase {
public:
    CompositeMapWriterImpl();
    CompositeMapWriterImpl(const CompositeMapWriterImpl&) = delete;
    CompositeMapWriterImpl& operator=(const CompositeMapWriterImpl&) = delete;

    void saveToStream(system::io::IStream& stream, const CompositeMap& map);
    // Refuses, before a byte is written, a map whose file the reader would refuse or that would
    // lose what it holds: two lines or two poses of one layer under one name, a grid geometry
    // text that is not a number of its field's type, areas added to a rectangle-area layer of a
    // later layout, a run-length body that decodes to more than kMaxDecodedFileBodies, or such
    // bodies that do so together.
    void checkMapBeforeWriting(const CompositeMap& map);

    void serializeMetadataAppToMem(std::vector<std::uint8_t>& buffer,
                                   const core::Metadata& metadata);
    // The block as if `key` held `value`; an absent key goes first. The metadata is not changed.
    void serializeMetadataWithOverwriteKvAppToMem(std::vector<std::uint8_t>& buffer,
                                                  const core::Metadata& metadata,
                                                  const std::string& key, const std::string& value);

    std::vector<std::uint8_t>& metadataBuffer() { return metadataBuffer_; }
    std::vector<std::uint8_t>& bodyBuffer() { return bodyBuffer_; }
    std::vector<std::uint8_t>& compressBuffer() { return compressBuffer_; }

private:
    void doSaveFileHeader_(system::io::IStream& stream, const CompositeMap& map);
    void doSaveMapSection_(system::io::IStream& stream, const MapLayer& layer);
    MapSectionWriterBase& prepareMapSectionWriter_(const core::Metadata& metadata);

    UnknownMapSectionWriter unknownWriter_;
    GridMapSectionWriter gridWriter_;
    LineMapSectionWriter lineWriter_;
    PoseMapSectionWriter poseWriter_;
    PointsMapSectionWriter pointsWriter_;
    ImageFeaturesMapSectionWriter imageFeaturesWriter_;
    RectangleAreaMapSectionWriter rectangleAreaWriter_;
    PolygonAreaLayerSectionWriter polygonAreaWriter_;
    std::unordered_map<std::string, MapSectionWriterBase*> writers_;

    std::vector<std::uint8_t> metadataBuffer_;
    std::vector<std::uint8_t> bodyBuffer_;
    std::vector<std::uint8_t> compressBuffer_;
};

template <typename BuildBody>
void MapSectionWriterBase::writeEntriesSection_(system::io::IStream& stream,
                                                const core::Metadata& metadata, std::size_t count,
                                                BuildBody&& buildBody) {
    std::vector<std::uint8_t>& metadataBytes = writer_->metadataBuffer();
    metadataBytes.clear();
    writer_->serializeMetadataWithOverwriteKvAppToMem(metadataBytes, metadata, "count",
                                                      std::to_string(count));
    std::vector<std::uint8_t>& body = writer_->bodyBuffer();
    body.clear();
    buildBody(body);
    doWriteMapSection_(stream, metadataBytes, procBodyInMemMaybeCompress_(body, metadata));
}

template <typename BuildBody>
std::uint64_t MapSectionWriterBase::decodedBodyLength_(const core::Metadata& metadata,
                                                       BuildBody&& buildBody) {
    if (CompositeMapRwImplBase::getCompressType(metadata) !=
        CompositeMapRwImplBase::CompressTypeRle) {
        return 0;
    }
    std::vector<std::uint8_t>& body = writer_->bodyBuffer();
    body.clear();
    buildBody(body);
    return body.size();
}

// The layer as the class its section writer accepts, or the writer's cast failure.
template <typename Layer>
const Layer& downCastMapLayer(const MapLayer* layer, const char* message) {
    const auto* typed = dynamic_cast<const Layer*>(layer);
    if (typed == nullptr) {
        throwCompositeMapException(message);
    }
    return *typed;
}

// Throws `message` when two entries of a keyed layer carry the same name, which the reader
// refuses: the file holds each entry under its name, whatever its key.
template <typename Entries, typename NameOf>
void refuseSecondName(const Entries& entries, NameOf&& nameOf, const char* message) {
    std::unordered_set<std::string_view> names;
    names.reserve(entries.size());
    for (const auto& entry : entries) {
        if (!names.insert(nameOf(entry.second)).second) {
            throwCompositeMapException(message);
        }
    }
}

}  // namespace vexa::robot_platforms::objects
