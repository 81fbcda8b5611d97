/*
 * Tests the JSON serializers for pose variants, metadata and pose entries. Values built from one
 * shared pose are round-tripped, and the exact JSON each writer produces is checked. 64-bit
 * identifiers and timestamps are checked as decimal text, and a key-frame list is checked as one
 * packed byte string of fixed-size records. Metadata and pose entries are checked for how empty
 * values are written (null or an empty array), and for how the readers turn scalars into text and
 * refuse nested values. Pose-entry maps are checked under their payload key.
 */
#include <cstdint>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "system/serialization/json_pose_serializer.h"
#include "system/serialization/json_scalar_serializer.h"

namespace vexa::system::serialization::json {
namespace {

using vexa::core::KeyFramePose;
using vexa::core::Location;
using vexa::core::Metadata;
using vexa::core::Pose;
using vexa::core::PoseEntry;
using vexa::core::Rotation;
using ByteVector = std::vector<std::uint8_t>;
using PoseEntryMap = std::map<std::string, PoseEntry>;

// Shared pose for every test here; its mix of negative, fractional and zero components makes a
// swapped or dropped component show up in the equality checks.
const Pose kPose(Location(1.5, -2, 0.25), Rotation(0.5, 0, -1));

// Fills every member of an entry, with two tags and one metadata key, so a round trip covers each
// part of the entry's JSON; only the name and flags vary between callers.
PoseEntry makeEntry(const std::string& name, std::uint8_t flags) {
    PoseEntry entry;
    entry.name() = name;
    entry.tags() = {"dock", "charger"};
    entry.pose() = kPose;
    entry.flags() = flags;
    entry.metadata().set("floor", "2");
    return entry;
}

// Compares member by member so a failing round trip reports which member differs; metadata goes
// through operator== inside EXPECT_TRUE rather than EXPECT_EQ.
void expectSameEntry(const PoseEntry& actual, const PoseEntry& expected) {
    EXPECT_EQ(actual.name(), expected.name());
    EXPECT_EQ(actual.tags(), expected.tags());
    EXPECT_EQ(actual.pose(), expected.pose());
    EXPECT_EQ(actual.flags(), expected.flags());
    EXPECT_TRUE(actual.metadata() == expected.metadata());
}

TEST(JsonPoseVariantsTest, RoundTripWith64BitTextMembers) {
    // The largest 64-bit value, which must survive as text: 18446744073709551615 has more digits
    // than a double can hold exactly.
    constexpr std::uint64_t kBig = std::numeric_limits<std::uint64_t>::max();

    const vexa::core::WeightedPose weighted(0.1f, kPose);
    EXPECT_EQ(Serializer<vexa::core::WeightedPose>::deserialize(
                  Serializer<vexa::core::WeightedPose>::serialize(weighted)),
              weighted);

    const vexa::core::TimedPose timed(kBig, kPose);
    const Json::Value timedJson = Serializer<vexa::core::TimedPose>::serialize(timed);
    // The timestamp is written as a JSON string of decimal digits, not as a JSON number.
    EXPECT_EQ(timedJson["timestamp"], Json::Value("18446744073709551615"));
    EXPECT_EQ(Serializer<vexa::core::TimedPose>::deserialize(timedJson), timed);

    // Arguments are id, timestamp and pose; the id kBig - 1 is written as the text ending in 614,
    // while the small timestamp 42 is checked only after reading back.
    const KeyFramePose keyFrame(kBig - 1, 42, kPose);
    const Json::Value keyFrameJson = Serializer<KeyFramePose>::serialize(keyFrame);
    EXPECT_EQ(keyFrameJson["id"], Json::Value("18446744073709551614"));
    const KeyFramePose readKeyFrame = Serializer<KeyFramePose>::deserialize(keyFrameJson);
    EXPECT_EQ(readKeyFrame.id(), keyFrame.id());
    EXPECT_EQ(readKeyFrame.timestamp(), 42u);
    EXPECT_EQ(readKeyFrame.pose(), kPose);

    // A timestamp sent as a JSON number is refused, not truncated.
    Json::Value numeric = timedJson;
    numeric["timestamp"] = 5;
    EXPECT_THROW(Serializer<vexa::core::TimedPose>::deserialize(numeric), Json::LogicError);
}

// Two key frames make 128 bytes, so each record takes 64. Byte 0 holds 1 for id 1 and byte 8 holds
// 100 for timestamp 100, so the id fills bytes 0 to 7 low byte first and the timestamp starts at
// byte 8.
TEST(JsonPoseVariantsTest, KeyFrameListTravelsAsPackedRecords) {
    const std::vector<KeyFramePose> keyFrames = {KeyFramePose(1, 100, kPose),
                                                 KeyFramePose(std::uint64_t{1} << 63, 7, Pose())};
    const Json::Value json = Serializer<std::vector<KeyFramePose>>::serialize(keyFrames);
    // The list is one object whose key_frame_poses member is the byte-vector form of the packed
    // records, so that member is decoded with the byte-vector serializer.
    const ByteVector records = Serializer<ByteVector>::deserialize(json["key_frame_poses"]);
    ASSERT_EQ(records.size(), 128u);
    EXPECT_EQ(records[0], 1);
    EXPECT_EQ(records[8], 100);

    const std::vector<KeyFramePose> read = Serializer<std::vector<KeyFramePose>>::deserialize(json);
    ASSERT_EQ(read.size(), 2u);
    // An id with only the top bit set checks that bit 63 survives packing.
    EXPECT_EQ(read[1].id(), std::uint64_t{1} << 63);
    EXPECT_EQ(read[0].timestamp(), 100u);
    EXPECT_EQ(read[0].pose(), kPose);
}

TEST(JsonPoseVariantsTest, KeyFrameListEdgeCases) {
    // An empty list writes an empty string, not null, and reads back as an empty list.
    const Json::Value empty = Serializer<std::vector<KeyFramePose>>::serialize({});
    EXPECT_EQ(empty["key_frame_poses"], Json::Value(""));
    EXPECT_TRUE(Serializer<std::vector<KeyFramePose>>::deserialize(empty).empty());

    Json::Value torn;
    // 65 bytes are one whole 64-byte record plus a stray byte; the reader returns nothing rather
    // than the one complete record, so a length that is not a multiple of 64 discards the whole
    // list.
    torn["key_frame_poses"] = Serializer<ByteVector>::serialize(ByteVector(65, 1));
    EXPECT_TRUE(Serializer<std::vector<KeyFramePose>>::deserialize(torn).empty());

    // A null value, with no key_frame_poses member, is refused with std::invalid_argument instead
    // of reading as empty.
    EXPECT_THROW(Serializer<std::vector<KeyFramePose>>::deserialize(Json::Value()),
                 std::invalid_argument);
}

TEST(JsonPoseVariantsTest, VisualTagPoseWritesTagIdsAsArray) {
    vexa::core::VisualTagPose tagged;
    tagged.pose = kPose;
    // With no tag ids the member is written as an empty array rather than null.
    EXPECT_EQ(Serializer<vexa::core::VisualTagPose>::serialize(tagged)["tagIds"],
              Json::Value(Json::arrayValue));

    // The negative id checks that signed values survive the round trip.
    tagged.tagIds = {3, -1, 7};
    const vexa::core::VisualTagPose read = Serializer<vexa::core::VisualTagPose>::deserialize(
        Serializer<vexa::core::VisualTagPose>::serialize(tagged));
    EXPECT_EQ(read.tagIds, tagged.tagIds);
    EXPECT_EQ(read.pose, kPose);
    // A null input reads as a default tag pose with no ids, without throwing.
    EXPECT_TRUE(Serializer<vexa::core::VisualTagPose>::deserialize(Json::Value()).tagIds.empty());
}

TEST(JsonMetadataTest, WritesOneStringPerEntryAndEmptyAsNull) {
    // Empty metadata is written as null, and null reads back as empty, so the two forms pair up.
    EXPECT_TRUE(Serializer<Metadata>::serialize(Metadata()).isNull());
    EXPECT_TRUE(Serializer<Metadata>::deserialize(Json::Value()).dict().empty());

    Metadata metadata;
    // Keys are set out of order and one value holds a newline; each entry becomes one string
    // member, and the newline is written verbatim.
    metadata.set("b", "2\n");
    metadata.set("a", "text");
    const Json::Value json = Serializer<Metadata>::serialize(metadata);
    EXPECT_EQ(json["b"], Json::Value("2\n"));
    EXPECT_TRUE(Serializer<Metadata>::deserialize(json) == metadata);
}

TEST(JsonMetadataTest, ReaderTurnsScalarsIntoText) {
    Json::Value json;
    // Non-string scalars become text: 1 as "1", true as "true", and null as an empty string whose
    // key is still kept, giving three entries.
    json["number"] = 1;
    json["flag"] = true;
    json["nothing"] = Json::Value();
    const Metadata metadata = Serializer<Metadata>::deserialize(json);
    EXPECT_EQ(metadata.get("number"), "1");
    EXPECT_EQ(metadata.get("flag"), "true");
    EXPECT_EQ(metadata.get("nothing"), "");
    EXPECT_EQ(metadata.dict().size(), 3u);
}

TEST(JsonMetadataTest, ReaderRejectsNestedValuesAndNonObjects) {
    Json::Value nested;
    nested["list"] = Json::Value(Json::arrayValue);
    // An array member is refused with Json::LogicError, and so is a top-level string that is not
    // an object.
    EXPECT_THROW(Serializer<Metadata>::deserialize(nested), Json::LogicError);
    EXPECT_THROW(Serializer<Metadata>::deserialize(Json::Value("text")), Json::LogicError);
}

TEST(JsonPoseEntryTest, RoundTripsAndWritesArraysAndFlags) {
    const PoseEntry entry = makeEntry("dock", 200);
    const Json::Value json = Serializer<PoseEntry>::serialize(entry);
    // Flags are written as a JSON number.
    EXPECT_EQ(json["flags"], Json::Value(200));
    expectSameEntry(Serializer<PoseEntry>::deserialize(json), entry);

    // A default entry writes tags as an empty array and keeps the metadata key with a null value,
    // matching the null form of empty metadata.
    const Json::Value bare = Serializer<PoseEntry>::serialize(PoseEntry());
    EXPECT_EQ(bare["tags"], Json::Value(Json::arrayValue));
    EXPECT_TRUE(bare.isMember("metadata"));
    EXPECT_TRUE(bare["metadata"].isNull());
}

TEST(JsonPoseEntryTest, ReaderKeepsLowFlagBitsAndTextifiesTags) {
    Json::Value json;
    // 300 does not fit the 8-bit flags; only the low eight bits are kept, so 300 - 256 = 44.
    json["flags"] = 300;
    // The numeric tag 5 is read as the text "5" alongside the string tag.
    json["tags"].append(5);
    json["tags"].append("x");
    const PoseEntry entry = Serializer<PoseEntry>::deserialize(json);
    EXPECT_EQ(entry.flags(), 44);
    EXPECT_EQ(entry.tags(), (std::vector<std::string>{"5", "x"}));
    // Keys missing from the input read as an empty name and a default pose.
    EXPECT_EQ(entry.name(), "");
    EXPECT_EQ(entry.pose(), Pose());
}

TEST(JsonPoseEntryTest, PairCarriesIdAndEntry) {
    const std::pair<std::string, PoseEntry> pair("poi-1", makeEntry("kitchen", 1));
    const Json::Value json = Serializer<std::pair<std::string, PoseEntry>>::serialize(pair);
    // A pair becomes an object with the first element under id and the entry nested under
    // pose_entry.
    EXPECT_EQ(json["id"], Json::Value("poi-1"));
    EXPECT_EQ(json["pose_entry"]["name"], Json::Value("kitchen"));
    const auto read = Serializer<std::pair<std::string, PoseEntry>>::deserialize(json);
    EXPECT_EQ(read.first, "poi-1");
    expectSameEntry(read.second, pair.second);
}

TEST(JsonPoseEntryTest, MapTravelsUnderPayload) {
    // An empty map still writes the payload key, with null as its value; both that form and a
    // wholly null input read as an empty map.
    const Json::Value empty = Serializer<PoseEntryMap>::serialize({});
    EXPECT_TRUE(empty.isMember("payload"));
    EXPECT_TRUE(empty["payload"].isNull());
    EXPECT_TRUE(Serializer<PoseEntryMap>::deserialize(empty).empty());
    EXPECT_TRUE(Serializer<PoseEntryMap>::deserialize(Json::Value()).empty());

    const PoseEntryMap entries = {{"a", makeEntry("first", 1)}, {"b", makeEntry("second", 2)}};
    const Json::Value json = Serializer<PoseEntryMap>::serialize(entries);
    // Each entry is keyed by its map key inside payload, so entry b's name sits at payload.b.name.
    EXPECT_EQ(json["payload"]["b"]["name"], Json::Value("second"));
    const PoseEntryMap read = Serializer<PoseEntryMap>::deserialize(json);
    ASSERT_EQ(read.size(), 2u);
    expectSameEntry(read.at("a"), entries.at("a"));
    expectSameEntry(read.at("b"), entries.at("b"));
}

}  // namespace
}  // namespace vexa::system::serialization::json
