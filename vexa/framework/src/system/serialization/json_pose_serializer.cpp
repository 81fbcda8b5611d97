/*
 * Converts the localisation pose variants, pose entries and their metadata to JsonCpp values,
 * building each on the flat Pose form from the geometry serializers. 64-bit ids and timestamps
 * travel as decimal strings through uint64ToJsonStringValue and jsonStringValueToUInt64, while a
 * list of key frames is packed into little-endian 64-byte records inside one byte-vector string.
 * The entry forms nest: the map and the id-entry pair hand each entry to the PoseEntry form, which
 * in turn hands its pose to the Pose form and its metadata to the Metadata form.
 */
#include "system/serialization/json_pose_serializer.h"

#include <cstdint>

#include "system/detail/little_endian.h"
#include "system/serialization/json_bytes_serializer.h"
#include "system/serialization/json_geometry_serializer.h"

namespace vexa::system::serialization::json {

namespace {

using vexa::system::detail::append_little_endian;
using vexa::system::detail::read_little_endian;
using ByteVector = std::vector<std::uint8_t>;
using PoseEntryMap = std::map<std::string, vexa::core::PoseEntry>;

// Bytes per key frame: an unsigned 64-bit id at offset 0, the timestamp at 8, then six doubles x,
// y, z, yaw, pitch and roll at offsets 16 through 56.
constexpr std::size_t kKeyFrameRecordSize = 64;

// Decodes one record; the caller must supply 64 readable bytes, and these offsets must match the
// append order in the list serializer.
vexa::core::KeyFramePose read_key_frame_record(const std::uint8_t* record) {
    vexa::core::Pose pose;
    pose.x() = read_little_endian<double>(record + 16);
    pose.y() = read_little_endian<double>(record + 24);
    pose.z() = read_little_endian<double>(record + 32);
    pose.yaw() = read_little_endian<double>(record + 40);
    pose.pitch() = read_little_endian<double>(record + 48);
    pose.roll() = read_little_endian<double>(record + 56);
    return vexa::core::KeyFramePose(read_little_endian<std::uint64_t>(record),
                                    read_little_endian<std::uint64_t>(record + 8), pose);
}

}  // namespace

Json::Value Serializer<vexa::core::WeightedPose>::serialize(const vexa::core::WeightedPose& value) {
    Json::Value result;
    result["pose"] = Serializer<vexa::core::Pose>::serialize(value.pose());
    // The weight is widened to double; the reader narrows it back to float.
    result["weight"] = static_cast<double>(value.weight());
    return result;
}

vexa::core::WeightedPose Serializer<vexa::core::WeightedPose>::deserialize(
    const Json::Value& value) {
    // The constructor takes the weight before the pose, the reverse of the JSON member order.
    return vexa::core::WeightedPose(static_cast<float>(value["weight"].asDouble()),
                                    Serializer<vexa::core::Pose>::deserialize(value["pose"]));
}

Json::Value Serializer<vexa::core::TimedPose>::serialize(const vexa::core::TimedPose& value) {
    Json::Value result;
    result["pose"] = Serializer<vexa::core::Pose>::serialize(value.pose());
    // The timestamp is written as decimal text so peers that hold numbers as doubles keep values
    // above 2^53 exact.
    result["timestamp"] = uint64ToJsonStringValue(value.timestamp());
    return result;
}

vexa::core::TimedPose Serializer<vexa::core::TimedPose>::deserialize(const Json::Value& value) {
    const vexa::core::Pose pose = Serializer<vexa::core::Pose>::deserialize(value["pose"]);
    return vexa::core::TimedPose(jsonStringValueToUInt64(value["timestamp"]), pose);
}

Json::Value Serializer<vexa::core::KeyFramePose>::serialize(const vexa::core::KeyFramePose& value) {
    Json::Value result;
    result["pose"] = Serializer<vexa::core::Pose>::serialize(value.pose());
    result["id"] = uint64ToJsonStringValue(value.id());
    result["timestamp"] = uint64ToJsonStringValue(value.timestamp());
    return result;
}

vexa::core::KeyFramePose Serializer<vexa::core::KeyFramePose>::deserialize(
    const Json::Value& value) {
    const vexa::core::Pose pose = Serializer<vexa::core::Pose>::deserialize(value["pose"]);
    const std::uint64_t id = jsonStringValueToUInt64(value["id"]);
    return vexa::core::KeyFramePose(id, jsonStringValueToUInt64(value["timestamp"]), pose);
}

Json::Value Serializer<std::vector<vexa::core::KeyFramePose>>::serialize(
    const std::vector<vexa::core::KeyFramePose>& value) {
    // Each key frame is appended in the order read_key_frame_record reads it; an empty list gives
    // a zero-length byte string, which the reader turns back into an empty list.
    ByteVector records;
    records.reserve(value.size() * kKeyFrameRecordSize);
    for (const vexa::core::KeyFramePose& keyFrame : value) {
        const vexa::core::Pose pose = keyFrame.pose();
        append_little_endian(records, keyFrame.id());
        append_little_endian(records, keyFrame.timestamp());
        for (double component :
             {pose.x(), pose.y(), pose.z(), pose.yaw(), pose.pitch(), pose.roll()}) {
            append_little_endian(records, component);
        }
    }
    Json::Value result;
    // Unlike the line list, this form wraps its bytes in an object itself, so writer and reader
    // agree on the "key_frame_poses" key.
    result["key_frame_poses"] = Serializer<ByteVector>::serialize(records);
    return result;
}

std::vector<vexa::core::KeyFramePose>
Serializer<std::vector<vexa::core::KeyFramePose>>::deserialize(const Json::Value& value) {
    const ByteVector records = Serializer<ByteVector>::deserialize(value["key_frame_poses"]);
    std::vector<vexa::core::KeyFramePose> keyFrames;
    // A payload that is not whole records is read as "no key frames", not as a failure.
    if (records.empty() || records.size() % kKeyFrameRecordSize != 0) {
        return keyFrames;
    }
    keyFrames.reserve(records.size() / kKeyFrameRecordSize);
    // Example: 128 bytes give two key frames, at offsets 0 and 64.
    for (std::size_t offset = 0; offset < records.size(); offset += kKeyFrameRecordSize) {
        keyFrames.push_back(read_key_frame_record(records.data() + offset));
    }
    return keyFrames;
}

Json::Value Serializer<vexa::core::VisualTagPose>::serialize(
    const vexa::core::VisualTagPose& value) {
    Json::Value result;
    result["pose"] = Serializer<vexa::core::Pose>::serialize(value.pose);
    // The array is created even when there are no ids, so an empty list writes [] rather than
    // null.
    Json::Value& tagIds = result["tagIds"] = Json::Value(Json::arrayValue);
    for (std::int32_t tagId : value.tagIds) {
        tagIds.append(tagId);
    }
    return result;
}

vexa::core::VisualTagPose Serializer<vexa::core::VisualTagPose>::deserialize(
    const Json::Value& value) {
    vexa::core::VisualTagPose visualTagPose;
    visualTagPose.pose = Serializer<vexa::core::Pose>::deserialize(value["pose"]);
    const Json::Value& tagIds = value["tagIds"];
    // size() is 0 for null, so a missing "tagIds" gives no ids; an id given as text throws from
    // asInt.
    for (Json::ArrayIndex i = 0; i < tagIds.size(); ++i) {
        visualTagPose.tagIds.push_back(tagIds[i].asInt());
    }
    return visualTagPose;
}

Json::Value Serializer<vexa::core::Metadata>::serialize(const vexa::core::Metadata& value) {
    Json::Value result;
    // Members are stored one by one into a null value, which is why an empty dictionary writes
    // null.
    for (const auto& [key, text] : value.dict()) {
        result[key] = text;
    }
    return result;
}

vexa::core::Metadata Serializer<vexa::core::Metadata>::deserialize(const Json::Value& value) {
    vexa::core::Metadata metadata;
    // getMemberNames gives nothing for null and throws the library's logic error for an array or
    // scalar; a member that is itself an object or array makes asString throw.
    for (const std::string& key : value.getMemberNames()) {
        metadata.set(key, value[key].asString());
    }
    return metadata;
}

Json::Value Serializer<vexa::core::PoseEntry>::serialize(const vexa::core::PoseEntry& value) {
    Json::Value result;
    result["name"] = value.name();
    // The tag array is created up front, so an entry without tags writes [].
    Json::Value& tags = result["tags"] = Json::Value(Json::arrayValue);
    for (const std::string& tag : value.tags()) {
        tags.append(tag);
    }
    result["pose"] = Serializer<vexa::core::Pose>::serialize(value.pose());
    result["flags"] = static_cast<int>(value.flags());
    result["metadata"] = Serializer<vexa::core::Metadata>::serialize(value.metadata());
    return result;
}

vexa::core::PoseEntry Serializer<vexa::core::PoseEntry>::deserialize(const Json::Value& value) {
    vexa::core::PoseEntry entry;
    entry.name() = value["name"].asString();
    const Json::Value& tags = value["tags"];
    for (Json::ArrayIndex i = 0; i < tags.size(); ++i) {
        entry.tags().push_back(tags[i].asString());
    }
    entry.pose() = Serializer<vexa::core::Pose>::deserialize(value["pose"]);
    // Example: 257 reads as 1 and -1 reads as 255, since only the low byte is kept.
    entry.flags() = static_cast<std::uint8_t>(value["flags"].asInt() & 0xFF);
    entry.metadata() = Serializer<vexa::core::Metadata>::deserialize(value["metadata"]);
    return entry;
}

Json::Value Serializer<std::pair<std::string, vexa::core::PoseEntry>>::serialize(
    const std::pair<std::string, vexa::core::PoseEntry>& value) {
    Json::Value result;
    result["id"] = value.first;
    result["pose_entry"] = Serializer<vexa::core::PoseEntry>::serialize(value.second);
    return result;
}

std::pair<std::string, vexa::core::PoseEntry>
Serializer<std::pair<std::string, vexa::core::PoseEntry>>::deserialize(const Json::Value& value) {
    return {value["id"].asString(),
            Serializer<vexa::core::PoseEntry>::deserialize(value["pose_entry"])};
}

Json::Value Serializer<PoseEntryMap>::serialize(const PoseEntryMap& value) {
    Json::Value result;
    // operator[] creates "payload" as null, and it becomes an object only once an entry is stored,
    // which is how an empty map writes a null payload.
    Json::Value& payload = result["payload"];
    for (const auto& [key, entry] : value) {
        payload[key] = Serializer<vexa::core::PoseEntry>::serialize(entry);
    }
    return result;
}

PoseEntryMap Serializer<PoseEntryMap>::deserialize(const Json::Value& value) {
    const Json::Value& payload = value["payload"];
    PoseEntryMap entries;
    // A missing "payload" also reads as null through the const lookup, so both give an empty map;
    // a payload that is neither null nor an object throws from getMemberNames.
    if (payload.isNull()) {
        return entries;
    }
    for (const std::string& key : payload.getMemberNames()) {
        entries.emplace(key, Serializer<vexa::core::PoseEntry>::deserialize(payload[key]));
    }
    return entries;
}

}  // namespace vexa::system::serialization::json
