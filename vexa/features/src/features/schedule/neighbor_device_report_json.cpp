/*
 * Lists the neighbour report's seven members for the shared record writer and reader. The id goes
 * through the uuid form and the motion through the motion-report record, so those decide how each
 * is written and read.
 */
#include "features/schedule/neighbor_device_report_json.h"

#include "features/schedule/motion_status_report_json.h"
#include "system/serialization/json_record.h"
#include "system/serialization/uuid_json.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::features::schedule::NeighborDeviceReport, report) {
    field("device_id", report.device_id);
    field("timestamp", report.timestamp);
    field("latency", report.latency);
    field("status_flags", report.status_flags);
    field("robot_size", report.robot_size);
    field("motion_status", report.motion_status);
    field("local_time", report.local_time);
}

}  // namespace vexa::system::serialization::json
