/*
 * Converts an EyeshotMapDesc to and from JSON by handing the bitmap and the pose to their own
 * serializers, so this file only chooses the keys and settles which pose key wins on reading.
 */
#include "vexa/robot_platforms/objects/eyeshot_map_desc_json.h"

#include <json/value.h>

#include "core/pose_json.h"
#include "features/location_provider/bitmap_map_json.h"

namespace vexa::system::serialization::json {

typedef vexa::robot_platforms::objects::EyeshotMapDesc EyeshotMapDesc;

Json::Value Serializer<EyeshotMapDesc>::serialize(const EyeshotMapDesc& desc) {
    Json::Value json;
    json["eyeshot_map"] =
        Serializer<vexa::features::location_provider::BitmapMap>::serialize(desc.eyeshotMap);
    json["map_pose"] = Serializer<vexa::core::Pose>::serialize(desc.pose);
    // Copies the pose value already serialized above, so both keys always carry identical JSON.
    json["map_robot_pose"] = json["map_pose"];
    return json;
}

EyeshotMapDesc Serializer<EyeshotMapDesc>::deserialize(const Json::Value& json) {
    EyeshotMapDesc desc;
    desc.eyeshotMap =
        Serializer<vexa::features::location_provider::BitmapMap>::deserialize(json["eyeshot_map"]);
    // The break stops at the first key present, so a differing "map_robot_pose" is ignored
    // whenever "map_pose" exists.
    for (const char* key : {"map_pose", "map_robot_pose"}) {
        if (json.isMember(key)) {
            desc.pose = Serializer<vexa::core::Pose>::deserialize(json[key]);
            break;
        }
    }
    return desc;
}

}  // namespace vexa::system::serialization::json
