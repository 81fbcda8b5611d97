// Pose layers: per entry its name, tags, x, y and yaw as floats, flags and metadata, in name
// order. z, pitch and roll do not travel.
#include "vexa/robot_platforms/objects/composite_map_layer_factories.h"
#include "vexa/robot_platforms/objects/composite_map_writer_impl.h"
#include "vexa/robot_platforms/objects/pose_map_layer.h"

namespace vexa::robot_platforms::objects {

namespace {

// Packed as three floats and one flag byte, 13 bytes. It comes after the name and tags of each
// entry.
struct PoseSectionTail {
    float x = 0;
    float y = 0;
    float yaw = 0;
    std::uint8_t flags = 0;
};
constexpr auto kPoseSectionTailFields = [](auto& tail, auto&& field) {
    return field(tail.x, tail.y, tail.yaw, tail.flags);
};
const char* const kPoseSectionTailMessages[] = {
    "ReadPoseXInPoseEntryFailed", "ReadPoseYInPoseEntryFailed", "ReadPoseYawInPoseEntryFailed",
    "ReadFlagsOfPoseEntryFailed"};
// A one-field list, so record can read the lone tag-count byte with its own message.
constexpr auto kPoseSectionTagCountFields = [](auto& count, auto&& field) { return field(count); };
const char* const kPoseSectionTagCountMessages[] = {"ReadTagCntOfPoseEntryFailed"};
// The tag count is stored in one byte. 256 tags would wrap to 0 and shift everything that follows.
constexpr std::size_t kMaxPoseSectionTags = 255;
const char* const kPoseSectionNameTwice = "PoseEntryNameInPoseMapDuplicated";

// Appends the body of the layer's entries.
auto poseSectionBody(CompositeMapWriterImpl& writer, const PoseMapLayer& poses) {
    // Each entry writes its name, tag count, tags, tail and metadata in that order. The factory
    // reads them in the same order.
    return [&writer, &poses](std::vector<std::uint8_t>& body) {
        for (const auto& item : poses.poses()) {
            const core::PoseEntry& entry = item.second;
            CompositeMapRwImplBase::serializeStrAppToMem(body, entry.name());
            // This is checked after the name is already appended. A throw leaves the body
            // unfinished, and the exception stops the write.
            if (entry.tags().size() > kMaxPoseSectionTags) {
                throwCompositeMapException("TooManyTagsInOnePoseEntry");
            }
            CompositeMapRwImplBase::appendPacked(body, kPoseSectionTagCountFields,
                                                 static_cast<std::uint8_t>(entry.tags().size()));
            for (const std::string& tag : entry.tags()) {
                CompositeMapRwImplBase::serializeStrAppToMem(body, tag);
            }
            // Only x, y and yaw are written, each narrowed to float.
            const PoseSectionTail tail{static_cast<float>(entry.pose().x()),
                                       static_cast<float>(entry.pose().y()),
                                       static_cast<float>(entry.pose().yaw()), entry.flags()};
            CompositeMapRwImplBase::appendPacked(body, kPoseSectionTailFields, tail);
            writer.serializeMetadataAppToMem(body, entry.metadata());
        }
    };
}

}  // namespace

void PoseMapSectionWriter::writeMapSection(system::io::IStream& stream, const MapLayer* layer) {
    const auto& poses = downCastMapLayer<PoseMapLayer>(layer, "DownCastToPoseMapLayerFailed");
    // poses() is iterated in key order, which gives the name order the reader expects.
    writeEntriesSection_(stream, poses.metadata(), poses.poses().size(),
                         poseSectionBody(*writer_, poses));
}

std::uint64_t PoseMapSectionWriter::checkMapSection(const MapLayer* layer) {
    const auto* poses = dynamic_cast<const PoseMapLayer*>(layer);
    if (poses == nullptr) {
        return 0;
    }
    // The reader keys entries by name and throws on a repeated one. Two entries with the same name
    // are refused here, before anything is written.
    refuseSecondName(
        poses->poses(),
        [](const core::PoseEntry& entry) -> const std::string& { return entry.name(); },
        kPoseSectionNameTwice);
    // Same builder as writeMapSection, so the size comes from the bytes that would be written.
    return decodedBodyLength_(poses->metadata(), poseSectionBody(*writer_, *poses));
}

boost::shared_ptr<MapLayer> CompositeMapReaderImpl::PoseMapLayerFactory::createMapLayerByMem(
    core::Metadata& metadata, MapSectionBody& body, CompressType compress) {
    auto layer = adoptSectionMetadata_<PoseMapLayer>(metadata);
    const std::uint64_t count =
        takeEntryCount_(*layer, "PoseEntryCountOfPoseMapNotFoundInMetadata");
    MapBodyReader reader(procBodyInFileMaybeDecompress_(body, compress));
    // Each entry takes at least 18 bytes, so a count beyond the body ends with the field in
    // which the bytes run out.
    auto& poses = layer->poses();
    for (std::uint64_t i = 0; i < count; ++i) {
        std::string name = reader.string();
        // Files list the entries in name order, so each one goes last.
        const std::size_t before = poses.size();
        // emplace_hint leaves the map unchanged for a name that is already present. The size check
        // turns that into the duplicate-name failure.
        const auto it = poses.emplace_hint(poses.end(), name, core::PoseEntry());
        if (poses.size() == before) {
            throwCompositeMapException(kPoseSectionNameTwice);
        }
        core::PoseEntry& entry = it->second;
        entry.name() = std::move(name);
        // The tag count is read before the tags, because it says how many strings follow.
        std::uint8_t tagCount = 0;
        reader.record(kPoseSectionTagCountFields, tagCount, kPoseSectionTagCountMessages);
        for (std::uint8_t tag = 0; tag < tagCount; ++tag) {
            entry.tags().push_back(reader.string());
        }
        PoseSectionTail tail;
        reader.record(kPoseSectionTailFields, tail, kPoseSectionTailMessages);
        // z, pitch and roll are not in the file, so they keep whatever a new PoseEntry holds.
        entry.pose().x() = tail.x;
        entry.pose().y() = tail.y;
        entry.pose().yaw() = tail.yaw;
        entry.flags() = tail.flags;
        // Read last, matching the writer's order.
        reader.metadata(entry.metadata());
    }
    return layer;
}

}  // namespace vexa::robot_platforms::objects
