/*
 * Defines the image-features layer's type text and keeps the feature type and its "feature_type"
 * metadata text, the type's integer value in decimal, in step.
 */
#include "vexa/robot_platforms/objects/image_features_map_layer.h"

#include <cstdint>

namespace vexa::robot_platforms::objects {

const std::string ImageFeaturesMapLayer::Type =
    "vnd.kestova.map-layer/vnd.image-features-map+binary";

ImageFeaturesMapLayer::ImageFeaturesMapLayer()
    : featureType_(features::location_provider::ImageFeaturesMap::FeatureTypeNone) {
    // The initializer alone would leave no "feature_type" entry; calling the setter records it
    // from construction on.
    setFeatureType(features::location_provider::ImageFeaturesMap::FeatureTypeNone);
}

void ImageFeaturesMapLayer::setFeatureType(FeatureType type) {
    metadata().set("feature_type", std::to_string(static_cast<std::uint32_t>(type)));
    featureType_ = type;
}

void ImageFeaturesMapLayer::clear() {
    featureObs_.clear();
    MapLayer::clear();
}

}  // namespace vexa::robot_platforms::objects
