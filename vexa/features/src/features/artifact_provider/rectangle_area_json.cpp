/*
 * Converts rectangle areas to and from JSON in both the current and the legacy form. Writing
 * always emits id, rect, usage name and metadata. It adds the legacy "type" number for maintenance
 * areas, and for schedule areas whose metadata holds one. Reading prefers the current keys and
 * falls back to the legacy ones. A legacy nonzero type becomes a schedule area that keeps the
 * number in metadata, and type 0 becomes a maintenance area.
 */
#include "features/artifact_provider/rectangle_area_json.h"

#include <cstdint>

#include <json/value.h>

#include "core/metadata_json.h"
#include "core/rectangle_json.h"
#include "features/artifact_provider/artifact_usage_json.h"

namespace vexa::system::serialization::json {

namespace {

using vexa::features::artifact_provider::ArtifactUsage;
using vexa::features::artifact_provider::OrientedRectangleF;
using vexa::features::artifact_provider::RectangleArea;
namespace usage = vexa::features::artifact_provider;

// Schedule areas keep the number the legacy form carried under "type" in this metadata entry.
const char* const kAreaTypeKey = "rectangle_area_type";

}  // namespace

Json::Value Serializer<RectangleArea>::serialize(const RectangleArea& value) {
    Json::Value result;
    result["id"] = static_cast<Json::UInt>(value.id);
    result["rect"] = Serializer<OrientedRectangleF>::serialize(value.rect);
    result["usage"] = Serializer<ArtifactUsage>::serialize(value.usage);
    result["metadata"] = Serializer<vexa::core::Metadata>::serialize(value.metadata);
    // Stays 0 unless tryGet finds the metadata entry; it is written only on success.
    std::uint32_t areaType = 0;
    // For example, a maintenance area gets "type": 0, a schedule area whose metadata holds 5 gets
    // "type": 5, and a schedule area without that entry, like every other usage, gets no "type".
    if (value.usage == usage::ArtifactUsageMaintenanceArea) {
        result["type"] = 0u;
    } else if (value.usage == usage::ArtifactUsageScheduleArea &&
               value.metadata.tryGet(kAreaTypeKey, areaType)) {
        result["type"] = static_cast<Json::UInt>(areaType);
    }
    return result;
}

RectangleArea Serializer<RectangleArea>::deserialize(const Json::Value& value) {
    // Starts from the default area, so missing keys leave id 0, a maintenance usage and empty
    // metadata.
    RectangleArea area;
    area.id = value["id"].asUInt();
    // When both keys exist, "rect" wins and "area" is ignored.
    if (value.isMember("rect")) {
        area.rect = Serializer<OrientedRectangleF>::deserialize(value["rect"]);
    } else if (value.isMember("area")) {
        area.rect = Serializer<OrientedRectangleF>::deserialize(value["area"]);
    }
    // The rectangle reader leaves the cached bounds at zero; every other way to build an area
    // computes them.
    area.rect.reset();
    // Metadata is read only on this path; the legacy path builds it from the type number alone.
    if (value.isMember("usage")) {
        area.usage = Serializer<ArtifactUsage>::deserialize(value["usage"]);
        area.metadata = Serializer<vexa::core::Metadata>::deserialize(value["metadata"]);
    } else if (value.isMember("type")) {
        // For example, "type": 3 gives a schedule area whose metadata holds 3, and "type": 0 gives
        // a maintenance area; a value with neither "usage" nor "type" stays a maintenance area.
        const std::uint32_t areaType = value["type"].asUInt();
        if (areaType != 0) {
            area.usage = usage::ArtifactUsageScheduleArea;
            area.metadata.set(kAreaTypeKey, areaType);
        } else {
            area.usage = usage::ArtifactUsageMaintenanceArea;
        }
    }
    return area;
}

}  // namespace vexa::system::serialization::json
