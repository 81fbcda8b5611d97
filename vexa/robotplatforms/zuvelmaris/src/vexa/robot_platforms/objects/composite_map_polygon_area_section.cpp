// Polygon-area layers: per area its id, the number of vertices in one byte, the vertices as float
// pairs and its metadata.
#include "vexa/robot_platforms/objects/composite_map_layer_factories.h"
#include "vexa/robot_platforms/objects/composite_map_writer_impl.h"
#include "vexa/robot_platforms/objects/polygon_area_map_layer.h"

namespace vexa::robot_platforms::objects {

namespace {

// Packed as a 4-byte id and a 1-byte vertex count, 5 bytes.
struct PolygonAreaSectionHead {
    std::uint32_t id = 0;
    std::uint8_t count = 0;
};
constexpr auto kPolygonAreaSectionHeadFields = [](auto& head, auto&& field) {
    return field(head.id, head.count);
};
const char* const kPolygonAreaSectionHeadMessages[] = {"ReadAreaIdOfPolygonAreaEntryFailed",
                                                       "ReadAreaCountInPolygonAreaEntryFailed"};
// One vertex as two floats, 8 bytes. z is not stored.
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

// Appends the body of the layer's areas.
auto polygonAreaSectionBody(CompositeMapWriterImpl& writer, const PolygonAreaMapLayer& areas) {
    return [&writer, &areas](std::vector<std::uint8_t>& body) {
        // Each area writes, in order, its head, count vertices and its metadata. The factory reads
        // them in that same order.
        for (const polygonArea& area : areas.areas()) {
            // The file takes the number of vertices from count: one that disagrees would write
            // vertices the area does not have, or drop some.
            if (area.count != area.vertices.size()) {
                throwCompositeMapException("PolygonAreaVertexCountMismatch");
            }
            // The head carries area.count as stored. The check above makes sure it equals the
            // number of vertices that follow.
            CompositeMapRwImplBase::appendPacked(body, kPolygonAreaSectionHeadFields,
                                                 PolygonAreaSectionHead{area.id, area.count});
            for (const core::Location& vertex : area.vertices) {
                const PolygonAreaSectionVertex packed{static_cast<float>(vertex.x()),
                                                      static_cast<float>(vertex.y())};
                CompositeMapRwImplBase::appendPacked(body, kPolygonAreaSectionVertexFields, packed);
            }
            // The metadata goes after the vertices, so the reader can only reach it after
            // consuming count vertices.
            writer.serializeMetadataAppToMem(body, area.metadata);
        }
    };
}

}  // namespace

void PolygonAreaLayerSectionWriter::writeMapSection(system::io::IStream& stream,
                                                    const MapLayer* layer) {
    const auto& areas =
        downCastMapLayer<PolygonAreaMapLayer>(layer, "DownCastToPolygonAreaMapLayerFailed");
    writeEntriesSection_(stream, areas.metadata(), areas.areas().size(),
                         polygonAreaSectionBody(*writer_, areas));
}

std::uint64_t PolygonAreaLayerSectionWriter::checkMapSection(const MapLayer* layer) {
    const auto* areas = dynamic_cast<const PolygonAreaMapLayer*>(layer);
    // Any other layer kind gives 0. The builder is the same one the write uses, so the
    // vertex-count check runs here as well.
    return areas == nullptr
               ? 0
               : decodedBodyLength_(areas->metadata(), polygonAreaSectionBody(*writer_, *areas));
}

boost::shared_ptr<MapLayer> CompositeMapReaderImpl::PolygonAreaLayerFactory::createMapLayerByMem(
    core::Metadata& metadata, MapSectionBody& body, CompressType compress) {
    auto layer = adoptSectionMetadata_<PolygonAreaMapLayer>(metadata);
    const std::uint64_t count =
        takeEntryCount_(*layer, "AreaEntryCountOfPolygonAreaMapNotFoundInMetadata");
    MapBodyReader reader(procBodyInFileMaybeDecompress_(body, compress));
    // The reservation goes through holdable with the 7-byte minimum area, not the metadata count
    // alone.
    layer->areas().reserve(reader.holdable(count, kMinPolygonAreaSectionEntry));
    for (std::uint64_t i = 0; i < count; ++i) {
        PolygonAreaSectionHead head;
        reader.record(kPolygonAreaSectionHeadFields, head, kPolygonAreaSectionHeadMessages);
        // Built in place: moving an area would build its vertex list anew.
        polygonArea& area = layer->areas().emplace_back();
        area.id = head.id;
        // Copied from the head, and exactly head.count vertices follow, so a read area always has
        // count equal to its number of vertices, as the writer requires.
        area.count = head.count;
        // Reads exactly the number of vertices the head announced. A short body fails on the first
        // field that runs out, with that field's message.
        for (std::uint8_t i = 0; i < head.count; ++i) {
            PolygonAreaSectionVertex vertex;
            reader.record(kPolygonAreaSectionVertexFields, vertex,
                          kPolygonAreaSectionVertexMessages);
            // Only x and y are stored, so each vertex gets z = 0.
            area.vertices.emplace_back(vertex.x, vertex.y, 0);
        }
        // Read after the vertices, in the writer's order.
        reader.metadata(area.metadata);
    }
    return layer;
}

}  // namespace vexa::robot_platforms::objects
