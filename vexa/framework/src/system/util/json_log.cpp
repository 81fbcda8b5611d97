/*
 * Builds the empty JSON object that callers fill as a log record.
 */
#include "system/util/json_log.h"

#include <json/value.h>

namespace vexa::system::util {

std::unique_ptr<Json::Value> makeUniqueJsonLog() {
    return std::make_unique<Json::Value>(Json::objectValue);
}

}  // namespace vexa::system::util
