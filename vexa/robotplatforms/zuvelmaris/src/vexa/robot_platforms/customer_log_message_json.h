// JSON forms of the customer-log messages. Writers write every key; readers take a missing key as
// null (zero, empty; not the constructor's -1), and a value of the wrong JSON type throws. Result
// codes travel as their names: writing a value outside the table throws std::runtime_error
// "invalid ResultCode", reading a non-string or an unknown name gives Unknown (-1).
#pragma once

#include "system/serialization/json_serializer.h"
#include "vexa/robot_platforms/customer_log_message.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::robot_platforms::customer_log_message::ResultCode);
VEXA_DECLARE_JSON_SERIALIZER(vexa::robot_platforms::customer_log_message::ReadRequest);
VEXA_DECLARE_JSON_SERIALIZER(vexa::robot_platforms::customer_log_message::ServerStatus);
VEXA_DECLARE_JSON_SERIALIZER(vexa::robot_platforms::customer_log_message::ReadResultBase);
// "logs" is an array of log record forms, [] when empty; a read record bears the local time of
// its reading.
VEXA_DECLARE_JSON_SERIALIZER(vexa::robot_platforms::customer_log_message::ReadResult);
VEXA_DECLARE_JSON_SERIALIZER(vexa::robot_platforms::customer_log_message::ImmutableReadResult);

}  // namespace vexa::system::serialization::json
