// Converters for the feature bytes of image-feature observations: the bag-of-words form (u32
// count, then word id and value pairs), the marker form (u32 count, then landmarks) and the
// submap mark (0xFFFFFFFF followed by an f64). All numbers are little-endian.
#pragma once

#include <cstdint>
#include <vector>

#include "features/location_provider/feature_descriptor.h"
#include "features/location_provider/image_features_map.h"
#include "features/location_provider/map.h"
#include "features/location_provider/marker_landmark.h"

namespace vexa::robot_platforms::objects {

class ImageFeaturesHelper {
public:
    using FeatureType = features::location_provider::ImageFeaturesMap::FeatureType;
    using FeatureDescriptor = features::location_provider::detail::FeatureDescriptor;
    using MarkerLandmark = features::location_provider::detail::MarkerLandmark;

    // Bag-of-words features give map kind 50, marker features 70; other types leave kind as is.
    static bool checkFeatureType(FeatureType type, features::location_provider::MapKind& kind);
    // Replaces out with the bag-of-words form of the list.
    static void serializeDBowFeatures(const std::vector<FeatureDescriptor>& features,
                                      std::vector<std::uint8_t>& out);
    // False, with out emptied, when the bytes are cut short or announce more entries than they
    // can hold. Bytes after the last entry are ignored.
    static bool deserializeDBowFeatures(const std::vector<std::uint8_t>& in,
                                        std::vector<FeatureDescriptor>& out);
    // As above; each landmark's pose is left as it was.
    static bool deserializeMarkerFeatures(const std::vector<std::uint8_t>& in,
                                          std::vector<MarkerLandmark>& out);
    // True for an empty blob (value 1.0) and for a submap blob (value from the blob). A blob cut
    // short inside the mark or its value lets the stream's std::runtime_error through.
    static bool isThisSubmap(const std::vector<std::uint8_t>& in, double& value);
};

}  // namespace vexa::robot_platforms::objects
