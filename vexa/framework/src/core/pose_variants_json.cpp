/*
 * Defines JSON records for weighted, timed, key-frame and visual-tag poses, each nesting its pose
 * under "pose". Key-frame lists have a compact form: the shared packing helpers turn each key
 * frame into a fixed-size binary record, and the bytes are written through the byte-vector
 * serializer under "key_frame_poses". One field lambda drives packing, unpacking and the
 * compile-time size check, so its argument order is the record's byte order.
 */
#include "core/pose_variants_json.h"

#include <cstdint>

#include "core/pose_json.h"
#include "system/detail/packed_fields.h"
#include "system/serialization/json_bytes_serializer.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

namespace {

using vexa::system::detail::pack_records;
using vexa::system::detail::packed_size;
using vexa::system::detail::unpack_records;
using ByteVector = std::vector<std::uint8_t>;

// id, timestamp (unsigned 64-bit), then the pose: x, y, z, yaw, pitch, roll (doubles)
constexpr auto kKeyFrameFields = [](auto& keyFrame, auto&& field) {
    // auto&& binds to either a const or a mutable pose, so the same lambda serves packing from
    // const key frames and unpacking into mutable ones.
    auto&& pose = keyFrame.pose();
    return field(keyFrame.id(), keyFrame.timestamp(), pose.x(), pose.y(), pose.z(), pose.yaw(),
                 pose.pitch(), pose.roll());
};
// Two 8-byte integers plus six 8-byte doubles: 16 + 48 = 64 bytes.
constexpr std::size_t kKeyFrameRecordSize = 64;
// The build fails if a change to the field list alters the record size.
static_assert(packed_size<vexa::core::KeyFramePose>(kKeyFrameFields) == kKeyFrameRecordSize,
              "key frame record");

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
    Json::Value result;
    result["key_frame_poses"] =
        Serializer<ByteVector>::serialize(pack_records(kKeyFrameFields, value));
    return result;
}

std::vector<vexa::core::KeyFramePose>
Serializer<std::vector<vexa::core::KeyFramePose>>::deserialize(const Json::Value& value) {
    const ByteVector records = Serializer<ByteVector>::deserialize(value["key_frame_poses"]);
    // A payload that is not whole records is read as "no key frames", not as a failure.
    if (records.size() % kKeyFrameRecordSize != 0) {
        return {};
    }
    // For example, 128 bytes unpack into two key frames, with each record's fields taken in the
    // order of kKeyFrameFields.
    return unpack_records<vexa::core::KeyFramePose>(kKeyFrameFields, records);
}

}  // namespace vexa::system::serialization::json
