// The reader's layer factories, one per layer kind, and what they share. Each kind's factory is
// defined beside its section writer, in the source file of that kind.
#pragma once

#include <string>

#include <boost/lexical_cast.hpp>
#include <boost/make_shared.hpp>

#include "vexa/robot_platforms/objects/composite_map_reader_impl.h"

namespace vexa::robot_platforms::objects {

// One factory class per layer kind; each only builds its own layer.
#define VEXA_COMPOSITE_MAP_LAYER_FACTORY_(Name)                                          \
    class CompositeMapReaderImpl::Name : public MapLayerFactoryBase {                    \
    public:                                                                              \
        using MapLayerFactoryBase::MapLayerFactoryBase;                                  \
        boost::shared_ptr<MapLayer> createMapLayerByMem(core::Metadata& metadata,        \
                                                        MapSectionBody& body,            \
                                                        CompressType compress) override; \
    }

VEXA_COMPOSITE_MAP_LAYER_FACTORY_(UnknownMapLayerFactory);
VEXA_COMPOSITE_MAP_LAYER_FACTORY_(GridMapLayerFactory);
VEXA_COMPOSITE_MAP_LAYER_FACTORY_(LineMapLayerFactory);
VEXA_COMPOSITE_MAP_LAYER_FACTORY_(PoseMapLayerFactory);
VEXA_COMPOSITE_MAP_LAYER_FACTORY_(PointsMapLayerFactory);
VEXA_COMPOSITE_MAP_LAYER_FACTORY_(ImageFeaturesMapLayerFactory);
VEXA_COMPOSITE_MAP_LAYER_FACTORY_(PolygonAreaLayerFactory);

#undef VEXA_COMPOSITE_MAP_LAYER_FACTORY_

class CompositeMapReaderImpl::RectangleAreaLayerFactory : public MapLayerFactoryBase {
public:
    using MapLayerFactoryBase::MapLayerFactoryBase;
    // The type text of layers written before the entry layout had a version.
    static const std::string LegacyType;

    boost::shared_ptr<MapLayer> createMapLayerByMem(core::Metadata& metadata, MapSectionBody& body,
                                                    CompressType compress) override;
};

template <typename Layer>
boost::shared_ptr<Layer> CompositeMapReaderImpl::MapLayerFactoryBase::adoptSectionMetadata_(
    core::Metadata& metadata) {
    auto layer = boost::make_shared<Layer>();
    layer->metadata().dict().swap(metadata.dict());
    refreshMapLayerProperties_(*layer);
    return layer;
}

template <typename T>
bool CompositeMapReaderImpl::tryGetValInMetadata(T& value, const core::Metadata& metadata,
                                                 const std::string& key) {
    std::string text;
    if (!metadata.tryGet(key, text)) {
        return false;
    }
    value = boost::lexical_cast<T>(text);
    return true;
}

}  // namespace vexa::robot_platforms::objects
