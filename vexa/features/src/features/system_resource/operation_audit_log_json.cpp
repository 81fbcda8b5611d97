/*
 * Maps each audit entry field to a key of the same name; the numeric timestamp and its text form
 * travel separately and are never checked against each other.
 */
#include "features/system_resource/operation_audit_log_json.h"

#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::features::system_resource::OperationAuditLog, entry) {
    field("timestamp", entry.timestamp);
    field("peer_ip", entry.peer_ip);
    field("level", entry.level);
    field("source", entry.source);
    field("content", entry.content);
    field("timestampstr", entry.timestampstr);
}

}  // namespace vexa::system::serialization::json
