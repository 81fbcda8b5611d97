/*
 * Writes and reads paths and remote path-search results. Both go through the same two helpers,
 * which put the points under "path_points" and build a Path from them. The result adds
 * "result_type", which is mapped through a name table. Its reading is lenient and falls back to
 * Unknown.
 */
#include "features/motion_planner/path_json.h"

#include <vector>

#include <json/value.h>

#include "core/location_json.h"
#include "system/serialization/json_enum_names.h"

namespace vexa::system::serialization::json {

using namespace vexa::features::motion_planner;
typedef std::vector<vexa::core::Location> Points;

namespace {

constexpr JsonEnumName<RemotePathFinderResultType> kResultTypeNames[] = {
    {RemotePathFinderResultTypeUnknown, "RemotePathFinderResultTypeUnknown"},
    {RemotePathFinderResultTypeSuccess, "RemotePathFinderResultTypeSuccess"},
    {RemotePathFinderResultTypeFail, "RemotePathFinderResultTypeFail"},
    {RemotePathFinderResultTypeCancled, "RemotePathFinderResultTypeCancled"},
};
static_assert(json_enum_names_in_order(kResultTypeNames), "rows must stand in enumerator order");
// The fallback serves both directions: the value used for text that matches no row, and the name
// written for a value that has no row.
const JsonLenientNames kResultTypeReading(RemotePathFinderResultTypeUnknown,
                                          "RemotePathFinderResultTypeUnknown");

Json::Value path_points_of(const Path& path) {
    return Serializer<Points>::serialize(path.getPoints());
}

Path path_from(const Json::Value& json) {
    // Always builds the Path from its own freshly made list, whatever the member held, so the
    // returned Path always tests true.
    return Path(Serializer<Points>::deserialize(json["path_points"]));
}

}  // namespace

Json::Value Serializer<Path>::serialize(const Path& value) {
    Json::Value result;
    result["path_points"] = path_points_of(value);
    return result;
}

Path Serializer<Path>::deserialize(const Json::Value& value) {
    return path_from(value);
}

Json::Value Serializer<RemotePathFinderResult>::serialize(const RemotePathFinderResult& value) {
    Json::Value result;
    // Written through the same helper as a bare Path, so a result is the Path form plus one extra
    // member.
    result["path_points"] = path_points_of(value.path);
    result["result_type"] = kResultTypeReading.write(kResultTypeNames, value.result_type);
    return result;
}

RemotePathFinderResult Serializer<RemotePathFinderResult>::deserialize(const Json::Value& value) {
    RemotePathFinderResult result;
    result.path = path_from(value);
    // asString turns a missing or null member into empty text, which matches no row and so reads
    // Unknown.
    result.result_type =
        kResultTypeReading.read(kResultTypeNames, Json::Value(value["result_type"].asString()));
    return result;
}

}  // namespace vexa::system::serialization::json
