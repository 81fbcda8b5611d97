#include "features/internal_event_message_json.h"

#include <json/value.h>

#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

namespace {

// The arguments are free-form JSON and travel as they are.
struct VerbatimForm {
    static Json::Value write(const Json::Value& value) { return value; }
    static Json::Value read(const Json::Value& json) { return json; }
};

}  // namespace

VEXA_JSON_RECORD(vexa::features::InternalEventMessage, message) {
    field("internal_event", message.internal_event());
    field("args", message.args(), VerbatimForm());
}

}  // namespace vexa::system::serialization::json
