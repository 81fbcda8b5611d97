// Line layers: per line its name, its two ends as floats and its metadata, in name order.
#include "vexa/robot_platforms/objects/composite_map_layer_factories.h"
#include "vexa/robot_platforms/objects/composite_map_writer_impl.h"
#include "vexa/robot_platforms/objects/line_map_layer.h"

namespace vexa::robot_platforms::objects {

namespace {

struct LineSectionEnds {
    float startX = 0;
    float startY = 0;
    float endX = 0;
    float endY = 0;
};
constexpr auto kLineSectionEndsFields = [](auto& ends, auto&& field) {
    return field(ends.startX, ends.startY, ends.endX, ends.endY);
};
const char* const kLineSectionEndsMessages[] = {"ReadStartXOfLineFailed", "ReadStartYOfLineFailed",
                                                "ReadEndXOfLineFailed", "ReadEndYOfLineFailed"};
// An empty name, the ends and an empty metadata block.
constexpr std::size_t kMinLineSectionEntry = 2 + 16 + 2;

}  // namespace

void LineMapSectionWriter::writeMapSection(system::io::IStream& stream, const MapLayer* layer) {
    const auto& lines = downCastMapLayer<LineMapLayer>(layer, "DownCastToLineMapLayerFailed");
    writeEntriesSection_(stream, lines.metadata(), lines.lines().size(), [&](auto& body) {
        for (const auto& entry : lines.lines()) {
            const Line& line = entry.second;
            CompositeMapRwImplBase::serializeStrAppToMem(body, line.name);
            const LineSectionEnds ends{
                static_cast<float>(line.start.x()), static_cast<float>(line.start.y()),
                static_cast<float>(line.end.x()), static_cast<float>(line.end.y())};
            CompositeMapRwImplBase::appendPacked(body, kLineSectionEndsFields, ends);
            writer_->serializeMetadataAppToMem(body, line.metadata);
        }
    });
}

boost::shared_ptr<MapLayer> CompositeMapReaderImpl::LineMapLayerFactory::createMapLayerByMem(
    core::Metadata& metadata, std::vector<std::uint8_t>& body, CompressType compress) {
    auto layer = adoptSectionMetadata_<LineMapLayer>(metadata);
    const std::uint64_t count = takeEntryCount_(*layer, "LinesCountOfLineMapNotFoundInMetadata");
    MapBodyReader reader(procBodyInFileMaybeDecompress_(body, compress));
    reader.checkCount(count, kMinLineSectionEntry, "ReadUtf8StringLenFailed");
    for (std::uint64_t i = 0; i < count; ++i) {
        std::string name = reader.string();
        const auto [it, inserted] = layer->lines().emplace(name, Line());
        if (!inserted) {
            throwCompositeMapException("LineNameInLineMapDuplicated");
        }
        Line& line = it->second;
        line.name = std::move(name);
        LineSectionEnds ends;
        reader.record(kLineSectionEndsFields, ends, kLineSectionEndsMessages);
        line.start = core::Location(ends.startX, ends.startY, 0);
        line.end = core::Location(ends.endX, ends.endY, 0);
        reader.metadata(line.metadata);
    }
    return layer;
}

}  // namespace vexa::robot_platforms::objects
