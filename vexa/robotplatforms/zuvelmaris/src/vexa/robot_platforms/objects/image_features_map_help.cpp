/*
 * Packs and unpacks the feature bytes of image-feature observations. The bag-of-words writer fills
 * a presized buffer through a packed-field writer driven by one field list. Both readers go
 * through a memory stream: they read the u32 count, check it against the bytes left and then fill
 * each entry. Any exception becomes false with an emptied output. The submap test catches nothing.
 */
#include "vexa/robot_platforms/objects/image_features_map_help.h"

#include <cstddef>
#include <stdexcept>

#include "system/detail/packed_fields.h"
#include "system/io/binary_stream_operators.h"
#include "system/io/memory_read_stream.h"

namespace vexa::robot_platforms::objects {

namespace {

using system::io::MemoryReadStream;

// Lists the descriptor's packed fields once, for both the writer and the size check.
// deserializeDBowFeatures reads the two fields by hand, so a field added here must be added there
// as well.
constexpr auto kDBowFeatureDescriptorFields = [](auto& feature, auto&& field) {
    return field(feature.wordId, feature.wordValue);
};
static_assert(system::detail::packed_size<ImageFeaturesHelper::FeatureDescriptor>(
                  kDBowFeatureDescriptorFields) == 8,
              "a word id and its value");

// Key, code, position, orientation and the 4-byte length of an empty label.
constexpr std::size_t kMinMarkerLandmarkBytes = 8 + 4 + 7 * 8 + 4;
constexpr std::uint32_t kImageFeaturesSubmapMark = 0xFFFFFFFF;

// Reads the entry count and sizes `out` for it, refusing a count that the bytes after it cannot
// hold at `minEntryBytes` each.
template <typename Entry>
void readImageFeatureCount(MemoryReadStream& stream, std::size_t minEntryBytes,
                           std::vector<Entry>& out) {
    std::uint32_t count = 0;
    stream >> count;
    // Dividing the remaining bytes, rather than multiplying the count, cannot overflow. For
    // example, 20 bytes left at 8 per entry allow 2, so a count of 3 throws before resize
    // allocates. minEntryBytes must not be zero.
    if (count > (stream.size() - stream.tell()) / minEntryBytes) {
        throw std::length_error("feature count exceeds the feature bytes");
    }
    out.resize(count);
}

}  // namespace

bool ImageFeaturesHelper::checkFeatureType(FeatureType type,
                                           features::location_provider::MapKind& kind) {
    switch (type) {
        case features::location_provider::ImageFeaturesMap::FeatureTypeBagOfWords:
            kind = features::location_provider::MapKindDbowMap;
            return true;
        case features::location_provider::ImageFeaturesMap::FeatureTypeMarker:
            kind = features::location_provider::MapKindMarkerMap;
            return true;
        default:
            return false;
    }
}

void ImageFeaturesHelper::serializeDBowFeatures(const std::vector<FeatureDescriptor>& features,
                                                std::vector<std::uint8_t>& out) {
    constexpr std::size_t kEntryBytes =
        system::detail::packed_size<FeatureDescriptor>(kDBowFeatureDescriptorFields);
    // 4 bytes for the count, then 8 per word, so three features take 28 bytes. Sizing first lets
    // the writer fill the buffer through a raw pointer.
    out.resize(4 + features.size() * kEntryBytes);
    system::detail::PackedWriter writer(out.data());
    writer(static_cast<std::uint32_t>(features.size()));
    for (const FeatureDescriptor& feature : features) {
        kDBowFeatureDescriptorFields(feature, writer);
    }
}

bool ImageFeaturesHelper::deserializeDBowFeatures(const std::vector<std::uint8_t>& in,
                                                  std::vector<FeatureDescriptor>& out) {
    try {
        MemoryReadStream stream(in, MemoryReadStream::MemoryReadStreamFlagReference);
        // 8 is the packed descriptor size that the static_assert above checks.
        readImageFeatureCount(stream, 8, out);
        for (FeatureDescriptor& feature : out) {
            stream >> feature.wordId >> feature.wordValue;
        }
        return true;
    } catch (...) {
        // Whether a short read or the length_error caused it, the caller never sees a half-filled
        // list.
        out.clear();
        return false;
    }
}

bool ImageFeaturesHelper::deserializeMarkerFeatures(const std::vector<std::uint8_t>& in,
                                                    std::vector<MarkerLandmark>& out) {
    try {
        MemoryReadStream stream(in, MemoryReadStream::MemoryReadStreamFlagReference);
        // 72 bytes assume an empty label, so this is only a lower bound; longer labels that run
        // past the end fail in the reads below.
        readImageFeatureCount(stream, kMinMarkerLandmarkBytes, out);
        for (MarkerLandmark& landmark : out) {
            stream >> landmark.key >> landmark.code;
            stream >> landmark.position.x() >> landmark.position.y() >> landmark.position.z();
            stream >> landmark.orientation.x() >> landmark.orientation.y() >>
                landmark.orientation.z() >> landmark.orientation.w();
            stream >> landmark.label;
        }
        return true;
    } catch (...) {
        out.clear();
        return false;
    }
}

bool ImageFeaturesHelper::isThisSubmap(const std::vector<std::uint8_t>& in, double& value) {
    // Set before any test, so a false return for a foreign mark also leaves 1.0.
    value = 1.0;
    if (in.empty()) {
        return true;
    }
    MemoryReadStream stream(in, MemoryReadStream::MemoryReadStreamFlagReference);
    std::uint32_t mark = 0;
    // No try here: fewer than 4 bytes, or a mark without its 8-byte value, throws out to the
    // caller.
    stream >> mark;
    if (mark != kImageFeaturesSubmapMark) {
        return false;
    }
    stream >> value;
    return true;
}

}  // namespace vexa::robot_platforms::objects
