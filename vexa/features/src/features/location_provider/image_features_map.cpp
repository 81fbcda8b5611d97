/*
 * Holds image-feature observations in ImageFeaturesMapImpl and reads and writes them in a binary
 * stream form. The layout is the feature type as uint32, the timestamp as uint64 and the
 * observation count as uint32. Each observation follows with its database id, six pose values in
 * x, y, z, yaw, roll, pitch order, and its features. readFromStream and writeToStream must keep
 * this order in step. The other handle methods forward to the observation vector through
 * requireImpl_.
 */
#include "features/location_provider/image_features_map.h"

#include <boost/make_shared.hpp>

#include "system/io/binary_stream_operators.h"

namespace vexa::features::location_provider {

namespace {

// The largest feature-type number the reader accepts; any higher value fails the read before the
// type or any observation is stored.
constexpr std::uint32_t kMaxFeatureType = 3;

}  // namespace

namespace detail {

void ImageFeaturesMapImpl::clear() {
    observations_.clear();
    // Empties the observations and the base's byte data; the timestamp and the feature type are
    // left as they were.
    clearData_();
}

}  // namespace detail

ImageFeaturesMap::ImageFeaturesMap() {
    nameHandleClass_(this);
}

ImageFeaturesMap::ImageFeaturesMap(const boost::shared_ptr<detail::ImageFeaturesMapImpl>& impl)
    : Map(impl) {
    nameHandleClass_(this);
}

ImageFeaturesMap ImageFeaturesMap::createMap(std::uint64_t) {
    return ImageFeaturesMap(boost::make_shared<detail::ImageFeaturesMapImpl>(0));
}

bool ImageFeaturesMap::readFromStream(system::io::IStream& stream) {
    const boost::shared_ptr<detail::ImageFeaturesMapImpl> impl =
        implForStreamRead_<detail::ImageFeaturesMapImpl>();
    // With no implementation, the read fails before any byte is taken from the stream.
    if (!impl) {
        return false;
    }
    try {
        std::uint32_t featureType = 0;
        stream >> featureType;
        if (featureType > kMaxFeatureType) {
            return false;
        }
        // The type is stored before the rest is read, so a read that fails later keeps the new
        // type and any observations already appended.
        impl->setFeatureType(static_cast<FeatureType>(featureType));
        std::uint64_t timestamp = 0;
        std::uint32_t count = 0;
        stream >> timestamp >> count;
        impl->setMapTimestamp(timestamp);
        // Observations are appended as they arrive: a count the stream cannot hold ends in a
        // short read, not in a huge allocation.
        for (std::uint32_t i = 0; i < count; ++i) {
            ImageFeaturesObservation observation;
            core::Pose& pose = observation.camera_pose();
            stream >> observation.database_id() >> pose.x() >> pose.y() >> pose.z() >> pose.yaw() >>
                pose.roll() >> pose.pitch() >> observation.features();
            // Observations are added after those already in the map; a caller that wants only the
            // streamed ones clears the map first.
            impl->observations().push_back(std::move(observation));
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool ImageFeaturesMap::writeToStream(system::io::IStream& stream) const {
    const boost::shared_ptr<detail::ImageFeaturesMapImpl> impl =
        boost::dynamic_pointer_cast<detail::ImageFeaturesMapImpl>(getImpl());
    if (!impl) {
        return false;
    }
    const std::vector<ImageFeaturesObservation>& observations = impl->observations();
    // Counts go out as uint32, so a vector too long for that is rejected before anything is
    // written.
    if (observations.size() > UINT32_MAX) {
        return false;
    }
    try {
        // The feature type is written as uint32 to match the first field readFromStream expects.
        stream << static_cast<std::uint32_t>(impl->getFeatureType()) << impl->getMapTimestamp()
               << static_cast<std::uint32_t>(observations.size());
        for (const ImageFeaturesObservation& observation : observations) {
            if (observation.features().size() > UINT32_MAX) {
                // An oversized feature list is found only in the middle of the write, so the
                // stream may already hold the header and earlier observations when this returns
                // false.
                return false;
            }
            const core::Pose& pose = observation.camera_pose();
            stream << observation.database_id() << pose.x() << pose.y() << pose.z() << pose.yaw()
                   << pose.roll() << pose.pitch() << observation.features();
        }
        return true;
    } catch (...) {
        return false;
    }
}

void ImageFeaturesMap::clear() {
    requireImpl_<ImplType>()->clear();
}

std::size_t ImageFeaturesMap::size() const {
    return requireImpl_<ImplType>()->observations().size();
}

void ImageFeaturesMap::resize(std::size_t count) {
    // Growing adds default-constructed observations; shrinking drops those at the end.
    requireImpl_<ImplType>()->observations().resize(count);
}

ImageFeaturesObservation& ImageFeaturesMap::operator[](std::size_t index) {
    // There is no bounds check, so index must be below size().
    return requireImpl_<ImplType>()->observations()[index];
}

const ImageFeaturesObservation& ImageFeaturesMap::operator[](std::size_t index) const {
    return requireImpl_<ImplType>()->observations()[index];
}

void ImageFeaturesMap::addObservations(const std::vector<ImageFeaturesObservation>& observations) {
    std::vector<ImageFeaturesObservation>& stored = requireImpl_<ImplType>()->observations();
    // Appends copies after the stored observations; duplicates are kept.
    stored.insert(stored.end(), observations.begin(), observations.end());
}

ImageFeaturesMap::FeatureType ImageFeaturesMap::getFeatureType() const {
    return requireImpl_<ImplType>()->getFeatureType();
}

void ImageFeaturesMap::setFeatureType(FeatureType type) {
    requireImpl_<ImplType>()->setFeatureType(type);
}

void ImageFeaturesMap::copyFrom(const ImageFeaturesMap& other) {
    // Both handles must hold implementations. The timestamp, feature type and observations are
    // replaced, while the target's byte data and geometry are left unchanged.
    const boost::shared_ptr<detail::ImageFeaturesMapImpl> source = other.requireImpl_<ImplType>();
    const boost::shared_ptr<detail::ImageFeaturesMapImpl> target = requireImpl_<ImplType>();
    target->setMapTimestamp(other.getMapTimestamp());
    target->setFeatureType(source->getFeatureType());
    target->observations() = source->observations();
}

}  // namespace vexa::features::location_provider
