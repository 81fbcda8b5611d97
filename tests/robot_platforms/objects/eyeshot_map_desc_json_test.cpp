/*
 * Checks the JSON form of EyeshotMapDesc. A description holding a bitmap map and one pose is
 * written with that pose under both "map_pose" and "map_robot_pose". When reading, "map_pose" is
 * used if present, otherwise "map_robot_pose", otherwise a zero pose. The helpers build each
 * expected text by serializing the same bitmap map and splicing pose fragments around it, so the
 * map's contents never have to be written out by hand.
 */
#include "vexa/robot_platforms/objects/eyeshot_map_desc_json.h"

#include <string>

#include <gtest/gtest.h>

#include "features/location_provider/bitmap_map_json.h"
#include "support/json_form.h"
#include "system/util/json_text.h"

namespace vexa::robot_platforms::objects {
namespace {

namespace lp = features::location_provider;
using system::serialization::json::Serializer;

const char* const kPose =
    R"({"x": 1.0, "y": 2.0, "z": 0.0, "yaw": 0.5, "pitch": 0.0, "roll": 0.0})";
const char* const kOtherPose =
    R"({"x": 7.0, "y": 8.0, "z": 0.0, "yaw": 0.0, "pitch": 0.0, "roll": 0.0})";
const char* const kZeroPose =
    R"({"x": 0.0, "y": 0.0, "z": 0.0, "yaw": 0.0, "pitch": 0.0, "roll": 0.0})";

std::string bitmap_json() {
    lp::BitmapMap map = lp::BitmapMap::createMap();
    map.setMapData(0.5f, 1.0f, 2, 1, 0.25f, {7, 9}, 3);
    return system::util::to_compact_json_text(Serializer<lp::BitmapMap>::serialize(map));
}

// A null pose leaves its key out entirely; this is how the reader tests present a missing key.
std::string desc_json(const char* mapPose, const char* robotPose) {
    std::string json = R"({"eyeshot_map": )" + bitmap_json();
    if (mapPose != nullptr) {
        json += std::string(R"(, "map_pose": )") + mapPose;
    }
    if (robotPose != nullptr) {
        json += std::string(R"(, "map_robot_pose": )") + robotPose;
    }
    return json + "}";
}

TEST(EyeshotMapDescJsonTest, PoseIsWrittenUnderBothKeys) {
    EyeshotMapDesc desc;
    desc.eyeshotMap = lp::BitmapMap::createMap();
    desc.eyeshotMap.setMapData(0.5f, 1.0f, 2, 1, 0.25f, {7, 9}, 3);
    desc.pose = core::Pose(core::Location(1, 2, 0), core::Rotation(0.5, 0, 0));
    vexa::test::expectJsonForm(desc, desc_json(kPose, kPose));
}

TEST(EyeshotMapDescJsonTest, ReaderPrefersMapPoseThenRobotPose) {
    const struct {
        const char* mapPose;
        const char* robotPose;
        const char* read;
    } rows[] = {{nullptr, kOtherPose, kOtherPose},
                {kPose, kOtherPose, kPose},
                {nullptr, nullptr, kZeroPose}};
    for (const auto& row : rows) {
        SCOPED_TRACE(desc_json(row.mapPose, row.robotPose));
        // The expected text repeats the chosen pose under both keys, because writing always emits
        // both.
        vexa::test::expectJsonReadsAs<EyeshotMapDesc>(desc_json(row.mapPose, row.robotPose),
                                                      desc_json(row.read, row.read));
    }
}

}  // namespace
}  // namespace vexa::robot_platforms::objects
