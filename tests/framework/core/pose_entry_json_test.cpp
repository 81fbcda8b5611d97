// JSON forms of the tagged pose variants, metadata and named pose entries: one row per form, then
// the readers' fallbacks and failures.
#include <cstdint>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "core/metadata_json.h"
#include "core/pose_entry_json.h"
#include "core/pose_variants_json.h"
#include "core/rotation.h"
#include "support/json_form.h"
#include "system/serialization/json_bytes_serializer.h"

namespace vexa::test {
namespace {

using vexa::core::KeyFramePose;
using vexa::core::Location;
using vexa::core::Metadata;
using vexa::core::Pose;
using vexa::core::PoseEntry;
using vexa::core::Rotation;
using vexa::system::serialization::json::Serializer;
using PoseEntryMap = std::map<std::string, PoseEntry>;

// Shared pose used by every entry and variant below. Its text shows that integral doubles are
// written with a fractional part, for example -2 as -2.0.
const Pose kPose(Location(1.5, -2, 0.25), Rotation(0.5, 0, -1));
const std::string kPoseText = R"({"x":1.5,"y":-2.0,"z":0.25,"yaw":0.5,"pitch":0.0,"roll":-1.0})";
// Form of a default Pose, which the readers fall back to when the pose member is absent.
const std::string kZeroPoseText = R"({"x":0.0,"y":0.0,"z":0.0,"yaw":0.0,"pitch":0.0,"roll":0.0})";

// Builds an entry matching entry_text for the same name and flags. Tags, pose and metadata are
// fixed, so rows differ only in name and flags.
PoseEntry make_entry(const std::string& name, std::uint8_t flags) {
    PoseEntry entry;
    entry.name() = name;
    entry.tags() = {"dock", "charger"};
    entry.pose() = kPose;
    entry.flags() = flags;
    entry.metadata().set("floor", "2");
    return entry;
}

// Members appear in the order name, tags, pose, flags, metadata. Flags are taken as an int, so a
// value such as 200 prints as a plain decimal.
std::string entry_text(const std::string& name, int flags) {
    return R"({"name":")" + name + R"(","tags":["dock","charger"],"pose":)" + kPoseText +
           R"(,"flags":)" + std::to_string(flags) + R"(,"metadata":{"floor":"2"}})";
}

TEST(PoseVariantsJsonTest, FormsWriteAndReadBack) {
    constexpr std::uint64_t kBig = std::numeric_limits<std::uint64_t>::max();
    expectJsonForm(vexa::core::WeightedPose(0.5f, kPose),
                   R"({"pose":)" + kPoseText + R"(,"weight":0.5})");
    // 64-bit members travel as decimal text.
    expectJsonForm(vexa::core::TimedPose(kBig, kPose),
                   R"({"pose":)" + kPoseText + R"(,"timestamp":"18446744073709551615"})");
    // KeyFramePose takes id, then timestamp. So kBig - 1 lands in "id" and 42 in "timestamp", and
    // both are written as decimal text.
    expectJsonForm(KeyFramePose(kBig - 1, 42, kPose),
                   R"({"pose":)" + kPoseText + R"(,"id":"18446744073709551614","timestamp":"42"})");

    vexa::core::VisualTagPose tagged;
    tagged.pose = kPose;
    // An empty tag list is written as [] rather than null, and negative tag ids are kept.
    expectJsonForm(tagged, R"({"pose":)" + kPoseText + R"(,"tagIds":[]})");
    tagged.tagIds = {3, -1, 7};
    expectJsonForm(tagged, R"({"pose":)" + kPoseText + R"(,"tagIds":[3,-1,7]})");
}

TEST(PoseVariantsJsonTest, KeyFrameListTravelsAsPackedRecords) {
    // Two 64-byte records: id, timestamp, then the six pose doubles, little-endian.
    expectJsonForm(std::vector<KeyFramePose>{KeyFramePose(1, 100, kPose),
                                             KeyFramePose(std::uint64_t{1} << 63, 7, Pose())},
                   R"({"key_frame_poses":
                       "UkxFgX+AAAAAAYEHAGSBDQD4P4EHAMCBBgDQP4EGAOA/gQ4A8L+BBwCAB4E3AA=="})");
    // An empty list travels as an empty string rather than null.
    expectJsonForm(std::vector<KeyFramePose>{}, R"({"key_frame_poses":""})");

    // A payload that is not whole records reads as no key frames.
    const std::string torn =
        Serializer<std::vector<std::uint8_t>>::serialize(std::vector<std::uint8_t>(65, 1))
            .asString();
    expectJsonReadsAs<std::vector<KeyFramePose>>(R"({"key_frame_poses":")" + torn + R"("})",
                                                 R"({"key_frame_poses":""})");
    // A null document is refused with std::invalid_argument rather than read as an empty list.
    expectJsonRejected<std::vector<KeyFramePose>, std::invalid_argument>("null", "value");
}

TEST(PoseVariantsJsonTest, TimestampSentAsNumberIsRefusedNotTruncated) {
    // Reading a numeric timestamp makes the JSON library throw its LogicError when a string is
    // asked for, so a large number is never silently narrowed.
    expectJsonRejected<vexa::core::TimedPose, Json::LogicError>(R"({"timestamp":5})",
                                                                "requires stringValue");
    // Unlike the key-frame list, VisualTagPose reads null as a default pose with no tag ids
    // instead of throwing.
    expectJsonReadsAs<vexa::core::VisualTagPose>(
        "null", R"({"pose":)" + kZeroPoseText + R"(,"tagIds":[]})");
}

TEST(MetadataJsonTest, OneStringPerEntryAndEmptyAsNull) {
    Metadata metadata;
    metadata.set("b", "2\n");
    metadata.set("a", "text");
    // Each value is written as its stored string, with the line feed kept inside the JSON string.
    expectJsonForm(metadata, R"({"a":"text","b":"2\n"})");
    // Empty metadata is written as null rather than as an empty object.
    expectJsonForm(Metadata(), "null");
    // Scalars read as their text.
    expectJsonReadsAs<Metadata>(R"({"number":1,"flag":true,"nothing":null})",
                                R"({"number":"1","flag":"true","nothing":""})");
    // Arrays as values, and roots that are not objects, are refused through the JSON library's
    // LogicError.
    expectJsonRejected<Metadata, Json::LogicError>(R"({"list":[]})", "not convertible to string");
    expectJsonRejected<Metadata, Json::LogicError>(R"("text")", "must be objectValue");
}

TEST(PoseEntryJsonTest, FormsWriteAndReadBack) {
    expectJsonForm(make_entry("dock", 200), entry_text("dock", 200));
    // Tags are an array even when empty; empty metadata is written as a null member.
    expectJsonForm(PoseEntry(), R"({"name":"","tags":[],"pose":)" + kZeroPoseText +
                                    R"(,"flags":0,"metadata":null})");
    // A pair travels as an object, with "id" for the key and "pose_entry" for the value.
    expectJsonForm(std::pair<std::string, PoseEntry>("poi-1", make_entry("kitchen", 1)),
                   R"({"id":"poi-1","pose_entry":)" + entry_text("kitchen", 1) + "}");
    expectJsonForm(PoseEntryMap{{"a", make_entry("first", 1)}, {"b", make_entry("second", 2)}},
                   R"({"payload":{"a":)" + entry_text("first", 1) + R"(,"b":)" +
                       entry_text("second", 2) + "}}");
    // An empty map writes its payload as null.
    expectJsonForm(PoseEntryMap{}, R"({"payload":null})");
}

TEST(PoseEntryJsonTest, ReaderKeepsLowFlagBitsAndTextifiesTags) {
    const std::string rest = R"("name":"","pose":)" + kZeroPoseText + R"(,"metadata":null)";
    // Flags keep only the low eight bits: 300 is 256 + 44, so 44 remains, and -1 wraps to 255.
    // Numeric tags become their text.
    expectJsonReadsAs<PoseEntry>(R"({"flags":300,"tags":[5,"x"]})",
                                 R"({"flags":44,"tags":["5","x"],)" + rest + "}");
    expectJsonReadsAs<PoseEntry>(R"({"flags":-1})", R"({"flags":255,"tags":[],)" + rest + "}");
    // An empty payload object and a null document both read as an empty map, which then writes
    // back with a null payload.
    expectJsonReadsAs<PoseEntryMap>(R"({"payload":{}})", R"({"payload":null})");
    expectJsonReadsAs<PoseEntryMap>("null", R"({"payload":null})");
    // A payload that is an array is refused.
    expectJsonRejected<PoseEntryMap, Json::LogicError>(R"({"payload":[1]})", "must be objectValue");
}

}  // namespace
}  // namespace vexa::test
