// Camera observations with their feature bytes; the feature type says what those bytes hold
// (bag-of-words or marker features) and is recorded as "feature_type" in the metadata.
#pragma once

#include <string>
#include <vector>

#include "features/location_provider/image_features_map.h"
#include "vexa/robot_platforms/objects/map_layer.h"

namespace vexa::robot_platforms::objects {

class ImageFeaturesMapLayer : public MapLayer {
public:
    using FeatureType = features::location_provider::ImageFeaturesMap::FeatureType;
    using Observation = features::location_provider::ImageFeaturesObservation;

    static const std::string Type;

    // Feature type 0, recorded as "feature_type" "0".
    ImageFeaturesMapLayer();

    std::vector<Observation>& featureObs() { return featureObs_; }
    const std::vector<Observation>& featureObs() const { return featureObs_; }

    FeatureType getFeatureType() const { return featureType_; }
    void setFeatureType(FeatureType type);

    // The feature type stays, although its metadata entry goes.
    void clear() override;

private:
    std::vector<Observation> featureObs_;
    FeatureType featureType_;
};

}  // namespace vexa::robot_platforms::objects
