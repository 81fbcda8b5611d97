// The image-features map: camera observations, each with the pose it was taken from and its
// encoded feature bytes, whose layout the map's feature type names. It has no grid; its
// geometry accessors report zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/pose.h"
#include "features/location_provider/detail/gridless_map_impl.h"
#include "features/location_provider/map.h"

namespace vexa::features::location_provider {

class ImageFeaturesObservation {
public:
    ImageFeaturesObservation() : database_id_(0) {}

    std::uint32_t database_id() const { return database_id_; }
    std::uint32_t& database_id() { return database_id_; }
    const core::Pose& camera_pose() const { return camera_pose_; }
    core::Pose& camera_pose() { return camera_pose_; }
    const std::vector<std::uint8_t>& features() const { return features_; }
    std::vector<std::uint8_t>& features() { return features_; }

    bool operator==(const ImageFeaturesObservation& other) const {
        return database_id_ == other.database_id_ && camera_pose_ == other.camera_pose_ &&
               features_ == other.features_;
    }

private:
    std::uint32_t database_id_;
    core::Pose camera_pose_;
    std::vector<std::uint8_t> features_;
};

namespace detail {

class ImageFeaturesMapImpl;

}  // namespace detail

class ImageFeaturesMap : public Map {
public:
    typedef detail::ImageFeaturesMapImpl ImplType;

    // What the observations' feature bytes hold. Stream readers accept 0 to 3.
    enum FeatureType : std::int32_t {
        FeatureTypeNone = 0,
        FeatureTypeBagOfWords = 1,
        FeatureTypeMarker = 2,
    };

    ImageFeaturesMap();
    explicit ImageFeaturesMap(const boost::shared_ptr<detail::ImageFeaturesMapImpl>& impl);

    // A new map with feature type 0 and no observations. Its timestamp is 0 whatever the
    // argument: peers read the stream form into the new map at once, which sets it.
    static ImageFeaturesMap createMap(std::uint64_t timestamp);

    // Feature type, timestamp, then per observation its id, pose (x, y, z, yaw, roll, pitch: roll
    // before pitch) and counted feature bytes. An empty handle gets a new map; a map of another
    // type makes the read false and stays untouched; otherwise the map is cleared first. A
    // feature type above 3 makes the read false with the map left empty.
    bool readFromStream(system::io::IStream& stream) override;
    // False for an empty handle or another type of map; what was written stays in the stream.
    bool writeToStream(system::io::IStream& stream) const override;

    // Removes the observations; the timestamp and the feature type stay.
    void clear();
    std::size_t size() const;
    void resize(std::size_t count);
    ImageFeaturesObservation& operator[](std::size_t index);
    const ImageFeaturesObservation& operator[](std::size_t index) const;
    void addObservations(const std::vector<ImageFeaturesObservation>& observations);
    FeatureType getFeatureType() const;
    void setFeatureType(FeatureType type);
    // Copies timestamp, feature type and observations into this map's own implementation; the
    // two maps stay separate.
    void copyFrom(const ImageFeaturesMap& other);
};

namespace detail {

class ImageFeaturesMapImpl : public GridlessMapImpl {
public:
    static const MapType type_ = MapTypeImageFeatures;

    explicit ImageFeaturesMapImpl(std::uint64_t timestamp)
        : GridlessMapImpl(timestamp), featureType_(ImageFeaturesMap::FeatureTypeNone) {}

    // Removes the observations; the timestamp and the feature type stay.
    void clear() override;
    MapType getMapType() override { return type_; }

    std::vector<ImageFeaturesObservation>& observations() { return observations_; }
    ImageFeaturesMap::FeatureType getFeatureType() const { return featureType_; }
    void setFeatureType(ImageFeaturesMap::FeatureType type) { featureType_ = type; }

private:
    std::vector<ImageFeaturesObservation> observations_;
    ImageFeaturesMap::FeatureType featureType_;
};

}  // namespace detail
}  // namespace vexa::features::location_provider
