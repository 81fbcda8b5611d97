// Rectangle-area layers: per area its id, the band (start, end, half width) as floats, then, as
// the layer's "version" says, its usage and metadata (version 1), nothing more (below 1), or the
// legacy type, flag and tags (no version).
#include <Eigen/Core>

#include "features/artifact_provider/artifact_usage.h"
#include "vexa/robot_platforms/objects/composite_map_layer_factories.h"
#include "vexa/robot_platforms/objects/composite_map_writer_impl.h"
#include "vexa/robot_platforms/objects/rectangle_area_map_layer.h"

namespace vexa::robot_platforms::objects {

namespace {

using features::artifact_provider::ArtifactUsage;
using features::artifact_provider::RectangleArea;

struct RectangleAreaSectionEntry {
    std::uint32_t id = 0;
    float startX = 0;
    float startY = 0;
    float endX = 0;
    float endY = 0;
    float halfWidth = 0;
    std::uint32_t usage = 0;
    std::uint32_t legacyType = 0;
    std::uint32_t legacyFlag = 0;
    std::uint8_t legacyTagCount = 0;
};

// The band that every layout starts with, then the layout's own fields.
template <typename Entry, typename Field, typename... Rest>
auto rectangleAreaSectionBand(Entry& entry, Field&& field, Rest&... rest) {
    return field(entry.id, entry.startX, entry.startY, entry.endX, entry.endY, entry.halfWidth,
                 rest...);
}
constexpr auto kRectangleAreaSectionBandFields = [](auto& entry, auto&& field) {
    return rectangleAreaSectionBand(entry, field);
};
constexpr auto kRectangleAreaSectionFields = [](auto& entry, auto&& field) {
    return rectangleAreaSectionBand(entry, field, entry.usage);
};
constexpr auto kLegacyRectangleAreaSectionFields = [](auto& entry, auto&& field) {
    return rectangleAreaSectionBand(entry, field, entry.legacyType, entry.legacyFlag,
                                    entry.legacyTagCount);
};
static_assert(system::detail::packed_size<RectangleAreaSectionEntry>(kRectangleAreaSectionFields) ==
                  28,
              "28 fixed bytes before the metadata");

#define VEXA_RECTANGLE_AREA_BAND_MESSAGES_                                            \
    "ReadAreaIdOfRectangleAreaEntryFailed", "ReadAreaXInRectangleAreaEntryFailed",    \
        "ReadAreaYInRectangleAreaEntryFailed", "ReadAreaWInRectangleAreaEntryFailed", \
        "ReadAreaHInRectangleAreaEntryFailed", "ReadAreaHInRectangleAreaEntryFailed"
const char* const kRectangleAreaSectionBandMessages[] = {VEXA_RECTANGLE_AREA_BAND_MESSAGES_};
const char* const kRectangleAreaSectionMessages[] = {VEXA_RECTANGLE_AREA_BAND_MESSAGES_,
                                                     "ReadTypeOfRectangleAreaEntryFailed"};
const char* const kLegacyRectangleAreaSectionMessages[] = {
    VEXA_RECTANGLE_AREA_BAND_MESSAGES_, "ReadTypeOfRectangleAreaEntryFailed",
    "ReadFlagInRectangleAreaEntryFailed", "ReadTagCntOfRectangleAreaEntryFailed"};
#undef VEXA_RECTANGLE_AREA_BAND_MESSAGES_

const char* const kRectangleAreaTypeKey = "rectangle_area_type";
// Legacy types 1 to 3 were schedule areas; every other type reads as a maintenance area.
constexpr std::uint32_t kLastLegacyScheduleAreaType = 3;

enum class RectangleAreaLayout { legacy, bandOnly, current };

}  // namespace

const std::string CompositeMapReaderImpl::RectangleAreaLayerFactory::LegacyType =
    "vnd.kestova.map-layer/vnd.rectangle-area-map+binary";

void RectangleAreaMapSectionWriter::writeMapSection(system::io::IStream& stream,
                                                    const MapLayer* layer) {
    const auto& areas =
        downCastMapLayer<RectangleAreaMapLayer>(layer, "DownCastToRectangleAreaMapLayerFailed");
    writeEntriesSection_(stream, areas.metadata(), areas.areas().size(), [&](auto& body) {
        for (const RectangleArea& area : areas.areas()) {
            RectangleAreaSectionEntry entry;
            entry.id = area.id;
            entry.startX = area.rect.start().x();
            entry.startY = area.rect.start().y();
            entry.endX = area.rect.end().x();
            entry.endY = area.rect.end().y();
            entry.halfWidth = area.rect.halfWidth();
            entry.usage = static_cast<std::uint32_t>(area.usage);
            CompositeMapRwImplBase::appendPacked(body, kRectangleAreaSectionFields, entry);
            writer_->serializeMetadataAppToMem(body, area.metadata);
        }
    });
}

boost::shared_ptr<MapLayer> CompositeMapReaderImpl::RectangleAreaLayerFactory::createMapLayerByMem(
    core::Metadata& metadata, std::vector<std::uint8_t>& body, CompressType compress) {
    auto layer = adoptSectionMetadata_<RectangleAreaMapLayer>(metadata);
    layer->setId(layer->metadata().get("id"));
    std::int32_t version = 0;
    RectangleAreaLayout layout = RectangleAreaLayout::current;
    std::size_t minEntry = 28 + 2;
    if (!layer->metadata().tryGet("version", version)) {
        layout = RectangleAreaLayout::legacy;
        minEntry = 24 + 9;
        layer->setType(RectangleAreaMapLayer::Type);
        // Upgraded to the current type text, the layer also records the layout it will be
        // written in, or a file written from it would read back as legacy entries.
        layer->metadata().set("version", static_cast<std::int32_t>(RectangleAreaMapLayer::Version));
    } else if (version > RectangleAreaMapLayer::Version) {
        return layer;
    } else if (version < RectangleAreaMapLayer::Version) {
        layout = RectangleAreaLayout::bandOnly;
        minEntry = 24;
    }
    const std::uint64_t count =
        takeEntryCount_(*layer, "AreaEntryCountOfRectangleAreaMapNotFoundInMetadata");
    MapBodyReader reader(procBodyInFileMaybeDecompress_(body, compress));
    reader.checkCount(count, minEntry, "ReadAreaIdOfRectangleAreaEntryFailed");
    layer->areas().resize(static_cast<std::size_t>(count));
    for (RectangleArea& area : layer->areas()) {
        RectangleAreaSectionEntry entry;
        switch (layout) {
            case RectangleAreaLayout::current:
                reader.record(kRectangleAreaSectionFields, entry, kRectangleAreaSectionMessages);
                break;
            case RectangleAreaLayout::bandOnly:
                reader.record(kRectangleAreaSectionBandFields, entry,
                              kRectangleAreaSectionBandMessages);
                break;
            case RectangleAreaLayout::legacy:
                reader.record(kLegacyRectangleAreaSectionFields, entry,
                              kLegacyRectangleAreaSectionMessages);
                break;
        }
        area.id = entry.id;
        area.rect.start() = Eigen::Vector2f(entry.startX, entry.startY);
        area.rect.end() = Eigen::Vector2f(entry.endX, entry.endY);
        area.rect.halfWidth() = entry.halfWidth;
        area.rect.reset();
        if (layout == RectangleAreaLayout::current) {
            area.usage = static_cast<ArtifactUsage>(entry.usage);
            reader.metadata(area.metadata);
        } else if (layout == RectangleAreaLayout::legacy) {
            area.metadata.set(kRectangleAreaTypeKey, entry.legacyType);
            if (entry.legacyType >= 1 && entry.legacyType <= kLastLegacyScheduleAreaType) {
                area.usage = features::artifact_provider::ArtifactUsageScheduleArea;
            }
            for (std::uint8_t tag = 0; tag < entry.legacyTagCount; ++tag) {
                reader.string();
            }
        }
    }
    return layer;
}

}  // namespace vexa::robot_platforms::objects
