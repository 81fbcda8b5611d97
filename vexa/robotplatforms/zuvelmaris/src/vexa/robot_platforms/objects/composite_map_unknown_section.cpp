// Layers of a kind this system does not know: the metadata and the body exactly as stored.
#include "vexa/robot_platforms/objects/composite_map_layer_factories.h"
#include "vexa/robot_platforms/objects/composite_map_writer_impl.h"

namespace vexa::robot_platforms::objects {

void UnknownMapSectionWriter::writeMapSection(system::io::IStream& stream, const MapLayer* layer) {
    const auto& unknown =
        downCastMapLayer<UnknownMapLayer>(layer, "DownCastToUnknownMapLayerFailed");
    writeStoredSection_(stream, unknown.metadata(), unknown.rawBody());
}

std::uint64_t UnknownMapSectionWriter::checkMapSection(const MapLayer*) {
    return 0;  // the reader keeps such a body as stored
}

boost::shared_ptr<MapLayer> CompositeMapReaderImpl::UnknownMapLayerFactory::createMapLayerByMem(
    core::Metadata& metadata, MapSectionBody& body, CompressType) {
    auto layer = adoptSectionMetadata_<UnknownMapLayer>(metadata);
    body.moveTo(layer->rawBody());
    return layer;
}

}  // namespace vexa::robot_platforms::objects
