/*
 * Gives subscription options their JSON form: a name table maps each quality of service to its
 * text, and the record binds the two option fields to same-named keys.
 */
#include "message/subscription_options_json.h"

#include "system/serialization/json_enum_names.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

namespace {

using vexa::message::SubscriptionQos;

// Each name is spelled as its enumerator, so the JSON text equals the C++ name.
constexpr JsonEnumName<SubscriptionQos> kQosNames[] = {
    {vexa::message::at_most_once, "at_most_once"},
    {vexa::message::at_least_once, "at_least_once"},
    {vexa::message::exact_once, "exact_once"},
    {vexa::message::resumable_mode, "resumable_mode"},
};

}  // namespace

VEXA_JSON_ENUM_NAMES(SubscriptionQos, kQosNames, JsonStrictNames("Invalid argument for qos"));

VEXA_JSON_RECORD(vexa::message::SubscriptionOptions, options) {
    field("qos", options.qos);
    field("timeoutInSeconds", options.timeoutInSeconds);
}

}  // namespace vexa::system::serialization::json
