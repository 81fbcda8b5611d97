// Grid layers: the geometry travels as metadata texts, the body is the cell bytes.
#include <cstdint>
#include <string>

#include <Eigen/Core>
#include <boost/lexical_cast.hpp>

#include "vexa/robot_platforms/objects/composite_map_layer_factories.h"
#include "vexa/robot_platforms/objects/composite_map_writer_impl.h"
#include "vexa/robot_platforms/objects/grid_map_layer.h"

namespace vexa::robot_platforms::objects {

namespace {

struct GridSectionGeometry {
    double originX = 0;
    double originY = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    float resolutionX = 0;
    float resolutionY = 0;
};

// The metadata key of each geometry field. Each is read with the reader's rule for metadata
// numbers, by the field's type; the writer checks by the same list, so that it never writes a
// text the reader would refuse.
template <typename Field>
void gridSectionGeometryFields(GridSectionGeometry& geometry, Field&& field) {
    field("origin_x", geometry.originX);
    field("origin_y", geometry.originY);
    field("dimension_width", geometry.width);
    field("dimension_height", geometry.height);
    field("resolution_x", geometry.resolutionX);
    field("resolution_y", geometry.resolutionY);
}

}  // namespace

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
    if (grid == nullptr) {
        return 0;
    }
    // A geometry text the reader cannot parse would make the whole file unreadable.
    GridSectionGeometry geometry;
    gridSectionGeometryFields(geometry, [grid](const char* key, auto& value) {
        try {
            CompositeMapReaderImpl::tryGetValInMetadata(value, grid->metadata(), key);
        } catch (const boost::bad_lexical_cast&) {
            throwCompositeMapException(
                (std::string("GridGeometryInMetadataNotReadable: ") + key).c_str());
        }
    });
    if (CompositeMapRwImplBase::getCompressType(grid->metadata()) !=
        CompositeMapRwImplBase::CompressTypeRle) {
        return 0;
    }
    return grid->mapData().size();
}

boost::shared_ptr<MapLayer> CompositeMapReaderImpl::GridMapLayerFactory::createMapLayerByMem(
    core::Metadata& metadata, MapSectionBody& body, CompressType compress) {
    auto layer = adoptSectionMetadata_<GridMapLayer>(metadata);
    GridSectionGeometry geometry;
    gridSectionGeometryFields(geometry, [&layer](const char* key, auto& value) {
        tryGetValInMetadata(value, layer->metadata(), key);
    });
    layer->setOrigin(core::Location(geometry.originX, geometry.originY, 0));
    layer->setDimension(Eigen::Vector2i(geometry.width, geometry.height));
    layer->setResolution(Eigen::Vector2f(geometry.resolutionX, geometry.resolutionY));
    takeBodyMaybeDecompress_(body, compress, layer->mapData());
    return layer;
}

}  // namespace vexa::robot_platforms::objects
