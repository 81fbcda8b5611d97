#include "vexa/robot_platforms/objects/local_planner_desc_json.h"

#include "core/location_json.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {
namespace {

// The location list's own form, not the generic array of location objects.
struct PathPointsForm {
    typedef std::vector<vexa::core::Location> Points;
    static Json::Value write(const Points& points) { return Serializer<Points>::serialize(points); }
    static Points read(const Json::Value& json) { return Serializer<Points>::deserialize(json); }
};

}  // namespace

VEXA_JSON_RECORD(vexa::robot_platforms::objects::LocalPlannerDesc, desc) {
    field("trajectorys", desc.trajectories, PathPointsForm());
    field("best_trajectory", desc.bestTrajectory, PathPointsForm());
}

}  // namespace vexa::system::serialization::json
