// Grid layers: the geometry travels as metadata texts, the body is the cell bytes.
#include <Eigen/Core>

#include "vexa/robot_platforms/objects/composite_map_layer_factories.h"
#include "vexa/robot_platforms/objects/composite_map_writer_impl.h"
#include "vexa/robot_platforms/objects/grid_map_layer.h"

namespace vexa::robot_platforms::objects {

void GridMapSectionWriter::writeMapSection(system::io::IStream& stream, const MapLayer* layer) {
    const auto& grid = downCastMapLayer<GridMapLayer>(layer, "DownCastToGridMapLayerFailed");
    std::vector<std::uint8_t>& metadataBytes = writer_->metadataBuffer();
    metadataBytes.clear();
    writer_->serializeMetadataAppToMem(metadataBytes, grid.metadata());
    // Uncompressed cells go to the stream straight from the layer.
    doWriteMapSection_(stream, metadataBytes,
                       procBodyInMemMaybeCompress_(grid.mapData(), grid.metadata()));
}

std::uint64_t GridMapSectionWriter::checkMapSection(const MapLayer* layer) {
    const auto* grid = dynamic_cast<const GridMapLayer*>(layer);
    if (grid == nullptr || CompositeMapRwImplBase::getCompressType(grid->metadata()) !=
                               CompositeMapRwImplBase::CompressTypeRle) {
        return 0;
    }
    return grid->mapData().size();
}

boost::shared_ptr<MapLayer> CompositeMapReaderImpl::GridMapLayerFactory::createMapLayerByMem(
    core::Metadata& metadata, MapSectionBody& body, CompressType compress) {
    auto layer = adoptSectionMetadata_<GridMapLayer>(metadata);
    const core::Metadata& geometry = layer->metadata();
    double originX = 0;
    double originY = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    float resolutionX = 0;
    float resolutionY = 0;
    tryGetValInMetadata(originX, geometry, "origin_x");
    tryGetValInMetadata(originY, geometry, "origin_y");
    tryGetValInMetadata(width, geometry, "dimension_width");
    tryGetValInMetadata(height, geometry, "dimension_height");
    tryGetValInMetadata(resolutionX, geometry, "resolution_x");
    tryGetValInMetadata(resolutionY, geometry, "resolution_y");
    layer->setOrigin(core::Location(originX, originY, 0));
    layer->setDimension(Eigen::Vector2i(width, height));
    layer->setResolution(Eigen::Vector2f(resolutionX, resolutionY));
    takeBodyMaybeDecompress_(body, compress, layer->mapData());
    return layer;
}

}  // namespace vexa::robot_platforms::objects
