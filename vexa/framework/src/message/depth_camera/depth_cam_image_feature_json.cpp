/*
 * Binds DepthCamImageFeature to JSON: cameraDesp is a plain string, and depthData goes through the
 * byte-vector serializer.
 */
#include "message/depth_camera/depth_cam_image_feature_json.h"

#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::message::depth_camera::DepthCamImageFeature, feature) {
    field("cameraDesp", feature.cameraDesp);
    field("depthData", feature.depthData);
}

}  // namespace vexa::system::serialization::json
