/*
 * Defines the JSON forms declared in customer_log_message_json.h. Result codes go through a name
 * table and a custom reading policy, so writing fails on a value outside the table while reading
 * falls back to Unknown. Each record type lists its fields under their JSON keys through
 * VEXA_JSON_RECORD, and nested records and ranges use their own serializers.
 */
#include "vexa/robot_platforms/customer_log_message_json.h"

#include <stdexcept>

#include "message/message_seq_num_range_json.h"
#include "system/serialization/json_enum_names.h"
#include "system/serialization/json_record.h"
#include "system/serialization/log_data_json.h"

namespace vexa::system::serialization::json {

using namespace vexa::robot_platforms::customer_log_message;

namespace {

// One row per enumerator. A value missing here cannot be written, and a name missing here reads
// back as Unknown.
constexpr JsonEnumName<ResultCode> kCustomerLogCodeNames[] = {
    {Unknown, "Unknown"},
    {Ok, "Ok"},
    {Failed, "Failed"},
    {ServiceNotFound, "ServiceNotFound"},
    {ServiceStopping, "ServiceStopping"},
    {CommandNotFound, "CommandNotFound"},
};

// Unknown numbers are refused on writing, unknown names read as Unknown.
struct CustomerLogCodeReading {
    template <std::size_t N>
    Json::Value write(const JsonEnumName<ResultCode> (&names)[N], ResultCode value) const {
        const char* name = detail::find_enum_name(names, value);
        // A null name means the value has no row, for instance a ResultCode cast from 7.
        if (name == nullptr) {
            throw std::runtime_error("invalid ResultCode");
        }
        return Json::Value(name);
    }
    template <std::size_t N>
    ResultCode read(const JsonEnumName<ResultCode> (&names)[N], const Json::Value& json) const {
        const JsonEnumName<ResultCode>* row = detail::find_enum_row(names, json);
        // Having no row, whether from an unknown name or a non-string, gives Unknown rather than
        // an error.
        return row != nullptr ? row->value : Unknown;
    }
};

}  // namespace

VEXA_JSON_ENUM_NAMES(ResultCode, kCustomerLogCodeNames, CustomerLogCodeReading());

VEXA_JSON_RECORD(ReadRequest, request) {
    field("startSeqNum", request.startSeqNum);
    field("maxCntToRead", request.maxCntToRead);
}

VEXA_JSON_RECORD(ServerStatus, status) {
    field("serviceUuid", status.serviceUuid);
    field("latestSeqNum", status.latestSeqNum);
    field("seqNumRange", status.seqNumRange);
}

VEXA_JSON_RECORD(ReadResultBase, result) {
    field("serverStatus", result.serverStatus);
    field("seqNumRange", result.seqNumRange);
}

// ReadResult repeats the base's two keys instead of reusing ReadResultBase's form, then adds logs;
// ImmutableReadResult below does the same, so a key changed in the base must be changed in all
// three.
VEXA_JSON_RECORD(ReadResult, result) {
    field("serverStatus", result.serverStatus);
    field("seqNumRange", result.seqNumRange);
    field("logs", result.logs);
}

VEXA_JSON_RECORD(ImmutableReadResult, result) {
    field("serverStatus", result.serverStatus);
    field("seqNumRange", result.seqNumRange);
    field("logs", result.logs);
}

}  // namespace vexa::system::serialization::json
