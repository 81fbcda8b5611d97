// JSON forms of subscription options: the quality of service as its name ("at_most_once",
// "at_least_once", "exact_once", "resumable_mode") and {"qos", "timeoutInSeconds"}.
#pragma once

#include "message/subscription_options.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// Throws std::invalid_argument "Invalid argument for qos" for a value outside the four, and on
// reading for anything but one of the four names spelled exactly (null included).
VEXA_DECLARE_JSON_SERIALIZER(vexa::message::SubscriptionQos);
// "qos" is required; a missing "timeoutInSeconds" reads as 0.
VEXA_DECLARE_JSON_SERIALIZER(vexa::message::SubscriptionOptions);

}  // namespace vexa::system::serialization::json
