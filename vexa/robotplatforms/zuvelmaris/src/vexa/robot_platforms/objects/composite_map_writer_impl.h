// Writes a composite map as a file: the header and file metadata, then one section per layer,
// built by the section writer registered for the layer's type text. The writer keeps its buffers
// between sections and calls, so one instance serves one call at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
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

    CompositeMapWriterImpl* writer_;
};

// One section writer per layer kind; each only writes its own layer class.
#define VEXA_MAP_SECTION_WRITER_(Name)                                                     \
    class Name : public MapSectionWriterBase {                                             \
    public:                                                                                \
        using MapSectionWriterBase::MapSectionWriterBase;                                  \
        void writeMapSection(system::io::IStream& stream, const MapLayer* layer) override; \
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

// The layer as the class its section writer accepts, or the writer's cast failure.
template <typename Layer>
const Layer& downCastMapLayer(const MapLayer* layer, const char* message) {
    const auto* typed = dynamic_cast<const Layer*>(layer);
    if (typed == nullptr) {
        throwCompositeMapException(message);
    }
    return *typed;
}

}  // namespace vexa::robot_platforms::objects
