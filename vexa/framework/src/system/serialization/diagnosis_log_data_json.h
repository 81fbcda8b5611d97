// JSON form of the diagnosis log record: {"logSource", "logLevel", "logMessage"}. Kept with the
// serialization base because logging lies below it.
#pragma once

#include "system/serialization/json_serializer.h"
#include "system/util/diagnosis/log_data.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis::LogData);

}  // namespace vexa::system::serialization::json
