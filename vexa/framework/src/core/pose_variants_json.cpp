#include "core/pose_variants_json.h"

#include <cstdint>

#include "core/pose_json.h"
#include "system/detail/little_endian.h"
#include "system/serialization/json_bytes_serializer.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

namespace {

using vexa::system::detail::append_little_endian;
using vexa::system::detail::read_little_endian;
using ByteVector = std::vector<std::uint8_t>;

constexpr std::size_t kKeyFrameRecordSize = 64;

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

VEXA_JSON_RECORD(vexa::core::WeightedPose, weighted) {
    field("pose", weighted.pose());
    field("weight", weighted.weight());
}

VEXA_JSON_RECORD(vexa::core::TimedPose, timed) {
    field("pose", timed.pose());
    field("timestamp", timed.timestamp());
}

VEXA_JSON_RECORD(vexa::core::KeyFramePose, keyFrame) {
    field("pose", keyFrame.pose());
    field("id", keyFrame.id());
    field("timestamp", keyFrame.timestamp());
}

VEXA_JSON_RECORD(vexa::core::VisualTagPose, tagged) {
    field("pose", tagged.pose);
    field("tagIds", tagged.tagIds);
}

Json::Value Serializer<std::vector<vexa::core::KeyFramePose>>::serialize(
    const std::vector<vexa::core::KeyFramePose>& value) {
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
    for (std::size_t offset = 0; offset < records.size(); offset += kKeyFrameRecordSize) {
        keyFrames.push_back(read_key_frame_record(records.data() + offset));
    }
    return keyFrames;
}

}  // namespace vexa::system::serialization::json
