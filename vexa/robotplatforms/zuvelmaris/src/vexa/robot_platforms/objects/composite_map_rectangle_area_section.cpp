// Rectangle-area layers: per area its id, the band (start, end, half width) as floats, then, as
// the layer's "version" says, its usage and metadata (version 1), nothing more (below 1), or the
// legacy type, flag and tags (no version). Above version 1 the body is kept as stored. The writer
// writes version 1 entries and says so in the section's "version".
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

// How a layer goes to a file: its stored body when its "version" names a later layout; else its
// areas as version 1 entries, under its own "version" when that reads as 1 and under a recorded
// one otherwise. A later-layout layer that holds areas is refused: its stored body cannot take
// them, and writing the areas alone would lose the body.
enum class RectangleAreaSection { stored, current, recordedVersion };

RectangleAreaSection rectangleAreaSection(const RectangleAreaMapLayer& areas) {
    std::int32_t version = 0;
    if (!areas.metadata().tryGet("version", version)) {
        return RectangleAreaSection::recordedVersion;
    }
    if (version > RectangleAreaMapLayer::Version) {
        if (!areas.areas().empty()) {
            throwCompositeMapException("AreasAddedToRectangleAreaMapOfLaterVersion");
        }
        return RectangleAreaSection::stored;
    }
    return version == RectangleAreaMapLayer::Version ? RectangleAreaSection::current
                                                     : RectangleAreaSection::recordedVersion;
}

// Appends the body of the layer's areas.
auto rectangleAreaSectionBody(CompositeMapWriterImpl& writer, const RectangleAreaMapLayer& areas) {
    return [&writer, &areas](std::vector<std::uint8_t>& body) {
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
            writer.serializeMetadataAppToMem(body, area.metadata);
        }
    };
}

}  // namespace

const std::string CompositeMapReaderImpl::RectangleAreaLayerFactory::LegacyType =
    "vnd.kestova.map-layer/vnd.rectangle-area-map+binary";

void RectangleAreaMapSectionWriter::writeMapSection(system::io::IStream& stream,
                                                    const MapLayer* layer) {
    const auto& areas =
        downCastMapLayer<RectangleAreaMapLayer>(layer, "DownCastToRectangleAreaMapLayerFailed");
    switch (rectangleAreaSection(areas)) {
        case RectangleAreaSection::stored:
            writeStoredSection_(stream, areas.metadata(), areas.rawBody());
            return;
        case RectangleAreaSection::current:
            writeEntriesSection_(stream, areas.metadata(), areas.areas().size(),
                                 rectangleAreaSectionBody(*writer_, areas));
            return;
        case RectangleAreaSection::recordedVersion: {
            // A missing, lower or unreadable "version" would make the reader take these entries
            // for legacy or band-only ones.
            core::Metadata recorded = areas.metadata();
            recorded.set("version", static_cast<std::int32_t>(RectangleAreaMapLayer::Version));
            writeEntriesSection_(stream, recorded, areas.areas().size(),
                                 rectangleAreaSectionBody(*writer_, areas));
            return;
        }
    }
}

std::uint64_t RectangleAreaMapSectionWriter::checkMapSection(const MapLayer* layer) {
    const auto* areas = dynamic_cast<const RectangleAreaMapLayer*>(layer);
    if (areas == nullptr || rectangleAreaSection(*areas) == RectangleAreaSection::stored) {
        return 0;
    }
    return decodedBodyLength_(areas->metadata(), rectangleAreaSectionBody(*writer_, *areas));
}

boost::shared_ptr<MapLayer> CompositeMapReaderImpl::RectangleAreaLayerFactory::createMapLayerByMem(
    core::Metadata& metadata, MapSectionBody& body, CompressType compress) {
    auto layer = adoptSectionMetadata_<RectangleAreaMapLayer>(metadata);
    layer->setId(layer->metadata().get("id"));
    std::int32_t version = 0;
    RectangleAreaLayout layout = RectangleAreaLayout::current;
    std::size_t minEntry = 28 + 2;
    if (!layer->metadata().tryGet("version", version)) {
        layout = RectangleAreaLayout::legacy;
        minEntry = 24 + 9;
        layer->setType(RectangleAreaMapLayer::Type);
        // Upgraded to the current type text, the layer also records the current layout, as a
        // new layer does.
        layer->metadata().set("version", static_cast<std::int32_t>(RectangleAreaMapLayer::Version));
    } else if (version > RectangleAreaMapLayer::Version) {
        // A later layout: kept as stored, so that it goes back to a file unchanged.
        body.moveTo(layer->rawBody());
        return layer;
    } else if (version < RectangleAreaMapLayer::Version) {
        layout = RectangleAreaLayout::bandOnly;
        minEntry = 24;
    }
    const std::uint64_t count =
        takeEntryCount_(*layer, "AreaEntryCountOfRectangleAreaMapNotFoundInMetadata");
    MapBodyReader reader(procBodyInFileMaybeDecompress_(body, compress));
    layer->areas().reserve(reader.holdable(count, minEntry));
    for (std::uint64_t i = 0; i < count; ++i) {
        RectangleArea& area = layer->areas().emplace_back();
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
