/*
 * Each diagnosis record maps to a JSON object, one key per member, each key spelled like its
 * member. Nested values go through their own serializers: poses through the pose form, vectors
 * through the Eigen form and rectangles through the rectangle form. List members travel as arrays
 * of their element form.
 */
#include "core/diagnosis_info_json.h"

#include "core/pose_json.h"
#include "core/rectangle_json.h"
#include "system/serialization/eigen_json.h"
#include "system/serialization/json_member_forms.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::core::DiagnosisInfoScanData, point) {
    field("dist", point.dist);
    field("angle", point.angle);
}

VEXA_JSON_RECORD(vexa::core::DiagnosisInfoDepthCamScanData, point) {
    field("dist", point.dist);
    field("angle", point.angle);
    field("height", point.height);
    field("safe_distance", point.safe_distance);
}

VEXA_JSON_RECORD(vexa::core::DiagnosisInfoLidarScan, scan) {
    // The points keep their order in the array; the pose they were seen from sits beside them, not
    // inside each point.
    field("scan", scan.scan);
    field("pose", scan.pose);
}

VEXA_JSON_RECORD(vexa::core::DiagnosisInfoDepthCameraScan, scan) {
    field("scan", scan.scan);
    field("pose", scan.pose);
}

VEXA_JSON_RECORD(vexa::core::DiagnosisInfoSensor, sensor) {
    field("sensor_id", sensor.sensor_id);
    field("sensor_type", sensor.sensor_type);
    field("pose", sensor.pose);
    field("dist", sensor.dist);
    field("valid", sensor.valid);
}

// The enum names no values, so only its number is carried.
VEXA_JSON_RECORD(vexa::core::DiagnosisInfoInternalSystemEvent, event) {
    field("internalSystemEvent", event.internalSystemEvent,
          JsonEnumNumberForm<vexa::core::InternalSystemEvent>());
}

VEXA_JSON_RECORD(vexa::core::DiagnosisInfoMapDiscrepancy, discrepancy) {
    // Grid cells are integer 2-vectors in the Eigen vector form.
    field("indexes", discrepancy.indexes);
    field("areas", discrepancy.areas);
    field("task", discrepancy.task);
}

}  // namespace vexa::system::serialization::json
