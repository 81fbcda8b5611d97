/*
 * Writes and reads MotionRequest as a JSON object. linearSpeed goes through the Eigen vector form
 * from eigen_json, and angularSpeed is a plain number.
 */
#include "message/base/motion_request_json.h"

#include "system/serialization/eigen_json.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::message::base::MotionRequest, request) {
    field("linearSpeed", request.linearSpeed);
    field("angularSpeed", request.angularSpeed);
}

}  // namespace vexa::system::serialization::json
