// Polygon-area layers: per area its id, the number of vertices in one byte, the vertices as float
// pairs and its metadata.
#include "vexa/robot_platforms/objects/composite_map_layer_factories.h"
#include "vexa/robot_platforms/objects/composite_map_writer_impl.h"
#include "vexa/robot_platforms/objects/polygon_area_map_layer.h"

namespace vexa::robot_platforms::objects {

namespace {

struct PolygonAreaSectionHead {
    std::uint32_t id = 0;
    std::uint8_t count = 0;
};
constexpr auto kPolygonAreaSectionHeadFields = [](auto& head, auto&& field) {
    return field(head.id, head.count);
};
const char* const kPolygonAreaSectionHeadMessages[] = {"ReadAreaIdOfPolygonAreaEntryFailed",
                                                       "ReadAreaCountInPolygonAreaEntryFailed"};
struct PolygonAreaSectionVertex {
    float x = 0;
    float y = 0;
};
constexpr auto kPolygonAreaSectionVertexFields = [](auto& vertex, auto&& field) {
    return field(vertex.x, vertex.y);
};
const char* const kPolygonAreaSectionVertexMessages[] = {"ReadAreaPxInPolygonAreaEntryFailed",
                                                         "ReadAreaPyInPolygonAreaEntryFailed"};
// Id, no vertices and an empty metadata block.
constexpr std::size_t kMinPolygonAreaSectionEntry = 4 + 1 + 2;

}  // namespace

void PolygonAreaLayerSectionWriter::writeMapSection(system::io::IStream& stream,
                                                    const MapLayer* layer) {
    const auto& areas =
        downCastMapLayer<PolygonAreaMapLayer>(layer, "DownCastToPolygonAreaMapLayerFailed");
    writeEntriesSection_(stream, areas.metadata(), areas.areas().size(), [&](auto& body) {
        for (const polygonArea& area : areas.areas()) {
            // The file takes the number of vertices from count: one that disagrees would write
            // vertices the area does not have, or drop some.
            if (area.count != area.vertices.size()) {
                throwCompositeMapException("PolygonAreaVertexCountMismatch");
            }
            CompositeMapRwImplBase::appendPacked(body, kPolygonAreaSectionHeadFields,
                                                 PolygonAreaSectionHead{area.id, area.count});
            for (const core::Location& vertex : area.vertices) {
                const PolygonAreaSectionVertex packed{static_cast<float>(vertex.x()),
                                                      static_cast<float>(vertex.y())};
                CompositeMapRwImplBase::appendPacked(body, kPolygonAreaSectionVertexFields, packed);
            }
            writer_->serializeMetadataAppToMem(body, area.metadata);
        }
    });
}

boost::shared_ptr<MapLayer> CompositeMapReaderImpl::PolygonAreaLayerFactory::createMapLayerByMem(
    core::Metadata& metadata, std::vector<std::uint8_t>& body, CompressType compress) {
    auto layer = adoptSectionMetadata_<PolygonAreaMapLayer>(metadata);
    const std::uint64_t count =
        takeEntryCount_(*layer, "AreaEntryCountOfPolygonAreaMapNotFoundInMetadata");
    MapBodyReader reader(procBodyInFileMaybeDecompress_(body, compress));
    reader.checkCount(count, kMinPolygonAreaSectionEntry, "ReadAreaIdOfPolygonAreaEntryFailed");
    layer->areas().resize(static_cast<std::size_t>(count));
    for (polygonArea& area : layer->areas()) {
        PolygonAreaSectionHead head;
        reader.record(kPolygonAreaSectionHeadFields, head, kPolygonAreaSectionHeadMessages);
        area.id = head.id;
        area.count = head.count;
        for (std::uint8_t i = 0; i < head.count; ++i) {
            PolygonAreaSectionVertex vertex;
            reader.record(kPolygonAreaSectionVertexFields, vertex,
                          kPolygonAreaSectionVertexMessages);
            area.vertices.emplace_back(vertex.x, vertex.y, 0);
        }
        reader.metadata(area.metadata);
    }
    return layer;
}

}  // namespace vexa::robot_platforms::objects
