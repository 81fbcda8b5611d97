// The filtered map read: the plain map cleaned by the noise filter along the virtual tracks, with
// the filter settings the robot configuration carries.
#include <cstdint>
#include <initializer_list>
#include <string>

#include <json/value.h>

#include "algorithm/map_filter.h"
#include "core/line.h"
#include "system/util/json_text.h"
#include "vexa/robot_platforms/detail/features/velmaris_location_provider_impl.h"
#include "vexa/robot_platforms/detail/velmaris_async_client.h"

namespace vexa::robot_platforms::detail {

namespace lp = features::location_provider;

namespace {

constexpr algorithm::MapFilterParams kDefaultMapFilterParams{1, 0.8f, -1.0f, 2};

// The settings section, or null when the text is no JSON object or a level is missing or no
// object.
const Json::Value* map_filter_config_section(const Json::Value& root) {
    const Json::Value* level = &root;
    for (const char* key : {"mapping", "operational_map_filter_parameters"}) {
        if (!level->isObject() || !level->isMember(key) || !(*level)[key].isObject()) {
            return nullptr;
        }
        level = &(*level)[key];
    }
    return level;
}

// The settings the section may carry, each a member of the filter's parameters.
constexpr auto kMapFilterConfigFields = [](auto& params, auto&& field) {
    field("map_filter_window_size", params.windowSize);
    field("map_filter_expand_radius", params.expandRadius);
    field("map_filter_force_purge_radius", params.forcePurgeRadius);
};

// A member present in the section, converted as the JSON library converts: fractions cut toward
// zero, true 1, null 0; a value of another kind throws.
struct MapFilterConfigReader {
    const Json::Value& section;

    void operator()(const char* key, std::int32_t& value) const {
        if (section.isMember(key)) {
            value = section[key].asInt();
        }
    }
    void operator()(const char* key, float& value) const {
        if (section.isMember(key)) {
            value = static_cast<float>(section[key].asDouble());
        }
    }
};

}  // namespace

algorithm::MapFilterParams map_filter_params_from_robot_config(const std::string& config) {
    algorithm::MapFilterParams params = kDefaultMapFilterParams;
    Json::Value root;
    const bool parsed =
        system::util::JsonTextReader().parse(config.data(), config.data() + config.size(), root);
    const Json::Value* section = parsed ? map_filter_config_section(root) : nullptr;
    if (section == nullptr) {
        return params;
    }
    kMapFilterConfigFields(params, MapFilterConfigReader{*section});
    return params;
}

// The controller never sees the filtered kind: it is asked for kind 0. A failure of any of the
// three requests drops the map fetched so far.
lp::Map VelmarisLocationProviderImpl::getFilteredMap_(lp::MapType type, lp::RectangleF area) {
    lp::Map map = call(&VelmarisAsyncClient::asyncGetMap, type, area, lp::MapKindExplorerMap);
    const algorithm::MapFilterParams params = map_filter_params_from_robot_config(getRobotConfig());
    // A map other than a bitmap comes back as fetched: the filter writes through the bitmap form
    // only, and its answer says no more than that.
    algorithm::MapFilter::filterMapNoise(getVirtualLines(), map, params);
    return map;
}

}  // namespace vexa::robot_platforms::detail
