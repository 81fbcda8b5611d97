/*
 * Lists the report's seven members, in order, for the shared record writer and reader; the path
 * points use the vector form from the Eigen serialization header.
 */
#include "features/schedule/motion_status_report_json.h"

#include "system/serialization/eigen_json.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::features::schedule::MotionStatusReport, report) {
    field("x", report.x);
    field("y", report.y);
    field("yaw", report.yaw);
    field("vx", report.vx);
    field("vy", report.vy);
    field("omega", report.omega);
    field("path_points", report.path_points);
}

}  // namespace vexa::system::serialization::json
