// JSON form of an audit log entry, keyed by the field names.
#pragma once

#include "features/system_resource/operation_audit_log.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::features::system_resource::OperationAuditLog);

}  // namespace vexa::system::serialization::json
