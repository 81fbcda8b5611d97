// Line layers: per line its name, its two ends as floats and its metadata, in name order.
#include "vexa/robot_platforms/objects/composite_map_layer_factories.h"
#include "vexa/robot_platforms/objects/composite_map_writer_impl.h"
#include "vexa/robot_platforms/objects/line_map_layer.h"

namespace vexa::robot_platforms::objects {

namespace {

// The two ends packed as four floats, 16 bytes. z is not stored, and the reader sets it to 0.
struct LineSectionEnds {
    float startX = 0;
    float startY = 0;
    float endX = 0;
    float endY = 0;
};
// Field order for both appendPacked and record. The four messages below follow the same order.
constexpr auto kLineSectionEndsFields = [](auto& ends, auto&& field) {
    return field(ends.startX, ends.startY, ends.endX, ends.endY);
};
const char* const kLineSectionEndsMessages[] = {"ReadStartXOfLineFailed", "ReadStartYOfLineFailed",
                                                "ReadEndXOfLineFailed", "ReadEndYOfLineFailed"};
const char* const kLineSectionNameTwice = "LineNameInLineMapDuplicated";

// Appends the body of the layer's lines.
auto lineSectionBody(CompositeMapWriterImpl& writer, const LineMapLayer& lines) {
    return [&writer, &lines](std::vector<std::uint8_t>& body) {
        // lines() is a std::map, so lines go out in key order. The reader relies on that order
        // when it inserts each line at the end.
        for (const auto& entry : lines.lines()) {
            const Line& line = entry.second;
            // The name comes first because the reader needs it before the ends and the metadata.
            // The order of these three appends must match the factory below.
            CompositeMapRwImplBase::serializeStrAppToMem(body, line.name);
            const LineSectionEnds ends{
                static_cast<float>(line.start.x()), static_cast<float>(line.start.y()),
                static_cast<float>(line.end.x()), static_cast<float>(line.end.y())};
            CompositeMapRwImplBase::appendPacked(body, kLineSectionEndsFields, ends);
            writer.serializeMetadataAppToMem(body, line.metadata);
        }
    };
}

}  // namespace

void LineMapSectionWriter::writeMapSection(system::io::IStream& stream, const MapLayer* layer) {
    const auto& lines = downCastMapLayer<LineMapLayer>(layer, "DownCastToLineMapLayerFailed");
    writeEntriesSection_(stream, lines.metadata(), lines.lines().size(),
                         lineSectionBody(*writer_, lines));
}

std::uint64_t LineMapSectionWriter::checkMapSection(const MapLayer* layer) {
    const auto* lines = dynamic_cast<const LineMapLayer*>(layer);
    if (lines == nullptr) {
        return 0;
    }
    // Two lines with the same name would be written, but the reader keys lines by name and throws
    // on the second one. They are refused here instead.
    refuseSecondName(
        lines->lines(), [](const Line& line) -> const std::string& { return line.name; },
        kLineSectionNameTwice);
    // Same body builder as writeMapSection, so the size comes from the bytes that would be
    // written.
    return decodedBodyLength_(lines->metadata(), lineSectionBody(*writer_, *lines));
}

boost::shared_ptr<MapLayer> CompositeMapReaderImpl::LineMapLayerFactory::createMapLayerByMem(
    core::Metadata& metadata, MapSectionBody& body, CompressType compress) {
    auto layer = adoptSectionMetadata_<LineMapLayer>(metadata);
    const std::uint64_t count = takeEntryCount_(*layer, "LinesCountOfLineMapNotFoundInMetadata");
    MapBodyReader reader(procBodyInFileMaybeDecompress_(body, compress));
    // Each line takes at least 20 bytes, so a count beyond the body ends with the field in which
    // the bytes run out.
    std::map<std::string, Line>& lines = layer->lines();
    for (std::uint64_t i = 0; i < count; ++i) {
        std::string name = reader.string();
        // Files list the lines in name order, so each one goes last.
        const std::size_t before = lines.size();
        // emplace_hint leaves the map unchanged when the name is already a key. The size check
        // catches exactly that case.
        const auto it = lines.emplace_hint(lines.end(), name, Line());
        if (lines.size() == before) {
            throwCompositeMapException(kLineSectionNameTwice);
        }
        Line& line = it->second;
        // The key was copied from name by the emplace, so name can now be moved into the line
        // without a second copy.
        line.name = std::move(name);
        LineSectionEnds ends;
        reader.record(kLineSectionEndsFields, ends, kLineSectionEndsMessages);
        line.start = core::Location(ends.startX, ends.startY, 0);
        line.end = core::Location(ends.endX, ends.endY, 0);
        // Metadata is read last, matching the writer's order of name, ends, metadata.
        reader.metadata(line.metadata);
    }
    return layer;
}

}  // namespace vexa::robot_platforms::objects
