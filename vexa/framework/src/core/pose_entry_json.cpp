#include "core/pose_entry_json.h"

#include <cstdint>

#include "core/metadata_json.h"
#include "core/pose_json.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

namespace {

using PoseEntryPair = std::pair<std::string, vexa::core::PoseEntry>;
using PoseEntryMap = std::map<std::string, vexa::core::PoseEntry>;

// Written as a signed integer; read as one and cut to the low byte, so 300 reads as 44 and -1 as
// 255 instead of failing as an out-of-range unsigned value would.
struct LowByteFlagsForm {
    static Json::Value write(std::uint8_t flags) {
        return Json::Value(static_cast<Json::Int>(flags));
    }
    static std::uint8_t read(const Json::Value& json) {
        return static_cast<std::uint8_t>(json.asInt() & 0xFF);
    }
};

}  // namespace

VEXA_JSON_RECORD(vexa::core::PoseEntry, entry) {
    field("name", entry.name());
    field("tags", entry.tags());
    field("pose", entry.pose());
    field("flags", entry.flags(), LowByteFlagsForm());
    field("metadata", entry.metadata());
}

VEXA_JSON_RECORD(PoseEntryPair, pair) {
    field("id", pair.first);
    field("pose_entry", pair.second);
}

VEXA_JSON_RECORD(PoseEntryMap, entries) {
    field("payload", entries);
}

}  // namespace vexa::system::serialization::json
