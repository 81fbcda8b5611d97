/*
 * Maps the three LogData members to their JSON keys; the one field list serves both writing and
 * reading the record.
 */
#include "system/serialization/diagnosis_log_data_json.h"

#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::system::util::diagnosis::LogData, record) {
    field("logSource", record.logSource);
    field("logLevel", record.logLevel);
    field("logMessage", record.logMessage);
}

}  // namespace vexa::system::serialization::json
