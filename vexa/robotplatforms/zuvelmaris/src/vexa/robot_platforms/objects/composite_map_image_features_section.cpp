// Image-feature layers: per observation its database id, the camera pose as six floats and the
// counted feature bytes. Layers without "feature_type" hold the older word-list form, which the
// reader turns into bag-of-words feature bytes.
#include <limits>

#include "vexa/robot_platforms/objects/composite_map_layer_factories.h"
#include "vexa/robot_platforms/objects/composite_map_writer_impl.h"
#include "vexa/robot_platforms/objects/image_features_map_help.h"
#include "vexa/robot_platforms/objects/image_features_map_layer.h"

namespace vexa::robot_platforms::objects {

namespace {

// Head of one observation as it is packed: a 4-byte id, six 4-byte floats and a 4-byte length, 32
// bytes in all.
struct ImageFeaturesSectionHead {
    std::uint32_t databaseId = 0;
    float x = 0;
    float y = 0;
    float z = 0;
    float yaw = 0;
    float pitch = 0;
    float roll = 0;
    std::uint32_t featuresLength = 0;
};
// Lists the head fields in file order. appendPacked on the writer side and record on the reader
// side both go through this list, so they always agree on the order.
constexpr auto kImageFeaturesSectionHeadFields = [](auto& head, auto&& field) {
    return field(head.databaseId, head.x, head.y, head.z, head.yaw, head.pitch, head.roll,
                 head.featuresLength);
};
// Eight texts, one per head field in the same order as the list above. record receives them
// together with that list.
const char* const kImageFeaturesSectionHeadMessages[] = {
    "ReadEntryIDOfFeaturesObsEntryFailed",        "ReadCameraPoseXOfFeaturesObsEntryFailed",
    "ReadCameraPoseYOfFeaturesObsEntryFailed",    "ReadCameraPoseZOfFeaturesObsEntryFailed",
    "ReadCameraPoseYawOfFeaturesObsEntryFailed",  "ReadCameraPosePitchOfFeaturesObsEntryFailed",
    "ReadCameraPoseRollOfFeaturesObsEntryFailed", "ReadFeaturesCountFailed"};
constexpr auto kImageFeaturesSectionWordFields = [](auto& word, auto&& field) {
    return field(word.wordId, word.wordValue);
};
const char* const kImageFeaturesSectionWordMessages[] = {"ReadWordIdOfFeaturesObsEntryFailed",
                                                         "ReadWordValueOfFeaturesObsEntryFailed"};
const char* const kImageFeaturesSectionBytesMessage = "ReadFeaturesOfFeaturesObsEntryFailed";
// The 32 bytes of the head with no feature bytes, the least one observation can take.
constexpr std::size_t kMinImageFeaturesSectionEntry = 32;
// Least size of one word in the word-list form. It bounds the word reservation by the bytes left
// in the body.
constexpr std::size_t kImageFeaturesSectionWordBytes = 8;

// Appends the body of the layer's observations.
auto imageFeaturesSectionBody(const ImageFeaturesMapLayer& features) {
    return [&features](std::vector<std::uint8_t>& body) {
        for (const ImageFeaturesMapLayer::Observation& observation : features.featureObs()) {
            // featuresLength is stored as uint32. A larger size would be cut by the cast below,
            // and the reader would then take the wrong number of bytes.
            if (observation.features().size() > std::numeric_limits<std::uint32_t>::max()) {
                throwCompositeMapException("TooManyFeaturesInOneFeaturesObservationEntry");
            }
            // The pose travels as floats, so any wider precision it holds is lost on a round trip.
            const core::Pose& camera = observation.camera_pose();
            const ImageFeaturesSectionHead head{
                observation.database_id(),
                static_cast<float>(camera.x()),
                static_cast<float>(camera.y()),
                static_cast<float>(camera.z()),
                static_cast<float>(camera.yaw()),
                static_cast<float>(camera.pitch()),
                static_cast<float>(camera.roll()),
                static_cast<std::uint32_t>(observation.features().size())};
            CompositeMapRwImplBase::appendPacked(body, kImageFeaturesSectionHeadFields, head);
            // The feature bytes follow the head directly. Their number is the featuresLength just
            // written, which the reader takes as a byte count.
            body.insert(body.end(), observation.features().begin(), observation.features().end());
        }
    };
}

}  // namespace

void ImageFeaturesMapSectionWriter::writeMapSection(system::io::IStream& stream,
                                                    const MapLayer* layer) {
    const auto& features =
        downCastMapLayer<ImageFeaturesMapLayer>(layer, "DownCastToImageFeaturesMapLayerFailed");
    // The entry count is the number of observations. The body builder appends exactly one head and
    // its bytes for each.
    writeEntriesSection_(stream, features.metadata(), features.featureObs().size(),
                         imageFeaturesSectionBody(features));
}

std::uint64_t ImageFeaturesMapSectionWriter::checkMapSection(const MapLayer* layer) {
    const auto* features = dynamic_cast<const ImageFeaturesMapLayer*>(layer);
    // Any other layer kind gives 0. Otherwise the same body builder as writeMapSection is passed,
    // so both see the same bytes.
    return features == nullptr
               ? 0
               : decodedBodyLength_(features->metadata(), imageFeaturesSectionBody(*features));
}

boost::shared_ptr<MapLayer>
CompositeMapReaderImpl::ImageFeaturesMapLayerFactory::createMapLayerByMem(core::Metadata& metadata,
                                                                          MapSectionBody& body,
                                                                          CompressType compress) {
    auto layer = adoptSectionMetadata_<ImageFeaturesMapLayer>(metadata);
    std::uint32_t featureType = 0;
    // True only when "feature_type" is present. A present text that is not a number throws
    // boost::bad_lexical_cast from tryGetValInMetadata.
    const bool opaque = tryGetValInMetadata(featureType, layer->metadata(), "feature_type");
    layer->setFeatureType(
        opaque ? static_cast<ImageFeaturesMapLayer::FeatureType>(featureType)
               : features::location_provider::ImageFeaturesMap::FeatureTypeBagOfWords);
    const std::uint64_t count =
        takeEntryCount_(*layer, "CountOfImageFeaturesMapNotFoundInMetadata");
    MapBodyReader reader(procBodyInFileMaybeDecompress_(body, compress));
    // The reservation is sized by holdable from count and the 32-byte minimum entry, rather than
    // from the metadata count alone.
    layer->featureObs().reserve(reader.holdable(count, kMinImageFeaturesSectionEntry));
    std::vector<ImageFeaturesHelper::FeatureDescriptor> words;
    for (std::uint64_t i = 0; i < count; ++i) {
        ImageFeaturesSectionHead head;
        reader.record(kImageFeaturesSectionHeadFields, head, kImageFeaturesSectionHeadMessages);
        // Built in place and filled through the reference, which stays valid until the next
        // emplace_back.
        ImageFeaturesMapLayer::Observation& observation = layer->featureObs().emplace_back();
        observation.database_id() = head.databaseId;
        core::Pose& camera = observation.camera_pose();
        camera.x() = head.x;
        camera.y() = head.y;
        camera.z() = head.z;
        camera.yaw() = head.yaw;
        camera.pitch() = head.pitch;
        camera.roll() = head.roll;
        // In this form featuresLength counts bytes, taken as one block.
        if (opaque) {
            const std::uint8_t* bytes =
                reader.take(head.featuresLength, kImageFeaturesSectionBytesMessage);
            observation.features().assign(bytes, bytes + head.featuresLength);
            continue;
        }
        // One word buffer is reused for every observation. Clearing it keeps its capacity.
        words.clear();
        words.reserve(reader.holdable(head.featuresLength, kImageFeaturesSectionWordBytes));
        // In the older form featuresLength counts words. Each word is read as an id, then a value.
        for (std::uint32_t word = 0; word < head.featuresLength; ++word) {
            ImageFeaturesHelper::FeatureDescriptor descriptor;
            reader.record(kImageFeaturesSectionWordFields, descriptor,
                          kImageFeaturesSectionWordMessages);
            words.push_back(descriptor);
        }
        ImageFeaturesHelper::serializeDBowFeatures(words, observation.features());
    }
    return layer;
}

}  // namespace vexa::robot_platforms::objects
