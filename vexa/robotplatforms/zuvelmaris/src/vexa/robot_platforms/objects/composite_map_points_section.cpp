// Points layers: per point its id, x, y and circular error probability as floats, and its tags,
// in list order. A point has no metadata.
#include "vexa/robot_platforms/objects/composite_map_layer_factories.h"
#include "vexa/robot_platforms/objects/composite_map_writer_impl.h"
#include "vexa/robot_platforms/objects/points_map_layer.h"

namespace vexa::robot_platforms::objects {

namespace {

// Packed as 4+4+4+4+1 = 17 bytes, which is kMinPointsSectionEntry for a point without tags.
struct PointsSectionHead {
    std::uint32_t id = 0;
    float x = 0;
    float y = 0;
    float circularErrorProbability = 0;
    std::uint8_t tagCount = 0;
};
// Field order for both appendPacked and record. The five messages below follow the same order.
constexpr auto kPointsSectionHeadFields = [](auto& head, auto&& field) {
    return field(head.id, head.x, head.y, head.circularErrorProbability, head.tagCount);
};
const char* const kPointsSectionHeadMessages[] = {
    "ReadPointIdOfPointEntryFailed", "ReadPointXInPointEntryFailed", "ReadPointYInPointEntryFailed",
    "ReadPointCircularErrorProbabilityInPointEntryFailed", "ReadTagCntOfPointEntryFailed"};
constexpr std::size_t kMinPointsSectionEntry = 17;
constexpr std::size_t kMaxPointsSectionTags = 255;

// Appends the body of the layer's points.
auto pointsSectionBody(const PointsMapLayer& points) {
    return [&points](std::vector<std::uint8_t>& body) {
        for (const features::location_provider::PointPDF& point : points.points()) {
            // The tag count is stored in one byte, so 256 tags would wrap to 0 and the reader
            // would then misread the tags as the next point.
            if (point.tags().size() > kMaxPointsSectionTags) {
                throwCompositeMapException("TooManyTagsInOnePointPdfEntry");
            }
            const PointsSectionHead head{point.id(), static_cast<float>(point.location().x()),
                                         static_cast<float>(point.location().y()),
                                         point.circular_error_probability(),
                                         static_cast<std::uint8_t>(point.tags().size())};
            CompositeMapRwImplBase::appendPacked(body, kPointsSectionHeadFields, head);
            // The tags follow the head as strings. How many there are is only known from the
            // head's tagCount.
            for (const std::string& tag : point.tags()) {
                CompositeMapRwImplBase::serializeStrAppToMem(body, tag);
            }
        }
    };
}

}  // namespace

void PointsMapSectionWriter::writeMapSection(system::io::IStream& stream, const MapLayer* layer) {
    const auto& points = downCastMapLayer<PointsMapLayer>(layer, "DownCastToPointsMapLayerFailed");
    // The entry count is the length of the points list. The builder appends one head per point, in
    // list order.
    writeEntriesSection_(stream, points.metadata(), points.points().size(),
                         pointsSectionBody(points));
}

std::uint64_t PointsMapSectionWriter::checkMapSection(const MapLayer* layer) {
    const auto* points = dynamic_cast<const PointsMapLayer*>(layer);
    // Any other layer kind gives 0. Otherwise the size is taken from the same builder the write
    // uses.
    return points == nullptr ? 0
                             : decodedBodyLength_(points->metadata(), pointsSectionBody(*points));
}

boost::shared_ptr<MapLayer> CompositeMapReaderImpl::PointsMapLayerFactory::createMapLayerByMem(
    core::Metadata& metadata, MapSectionBody& body, CompressType compress) {
    auto layer = adoptSectionMetadata_<PointsMapLayer>(metadata);
    const std::uint64_t count =
        takeEntryCount_(*layer, "PointEntryCountOfPointMapNotFoundInMetadata");
    MapBodyReader reader(procBodyInFileMaybeDecompress_(body, compress));
    // The reservation goes through holdable with the 17-byte minimum point, not the metadata count
    // alone.
    layer->points().reserve(reader.holdable(count, kMinPointsSectionEntry));
    for (std::uint64_t i = 0; i < count; ++i) {
        PointsSectionHead head;
        reader.record(kPointsSectionHeadFields, head, kPointsSectionHeadMessages);
        features::location_provider::PointPDF& point = layer->points().emplace_back();
        point.id() = head.id;
        // Only x and y travel, so z is set to 0.
        point.location() = core::Location(head.x, head.y, 0);
        point.circular_error_probability() = head.circularErrorProbability;
        // A uint8_t counter is enough: with tagCount 255 the loop stops when tag reaches 255.
        for (std::uint8_t tag = 0; tag < head.tagCount; ++tag) {
            point.tags().push_back(reader.string());
        }
    }
    return layer;
}

}  // namespace vexa::robot_platforms::objects
