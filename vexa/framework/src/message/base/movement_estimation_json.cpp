/*
 * Writes and reads MovementEstimation as a JSON object. The position difference uses the Eigen
 * vector form from eigen_json, and the angular difference is a plain number.
 */
#include "message/base/movement_estimation_json.h"

#include "system/serialization/eigen_json.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::message::base::MovementEstimation, estimation) {
    field("positionDifference", estimation.positionDifference);
    field("angularDifference", estimation.angularDifference);
}

}  // namespace vexa::system::serialization::json
