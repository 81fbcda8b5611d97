// The JSON forms that differ on the REST interface from the framework forms of the same types: a
// line as an object of its end points, an impact-sensor reading as a bare number, the package
// version as a bare string, and the scheduled tasks, which only the REST interface has. Request
// bodies are written and reply bodies read with them; every other value travels in its framework
// form. Readers take a missing member as null and let the JSON library's refusals escape.
#pragma once

#include <map>
#include <type_traits>
#include <vector>

#include "system/serialization/json_serializer.h"
#include "vexa/robot_platforms/detail/velmaris_records_fwd.h"

namespace vexa::core {
class Point;
}
namespace vexa::robot_platforms::detail::objects {
struct ScheduledTask;
}

namespace vexa::robot_platforms::detail {

template <typename T>
class Serializer;

// {"x", "y"}, as the framework form.
VEXA_DECLARE_JSON_SERIALIZER(core::Point);
// {"id", "startp", "endp"}.
VEXA_DECLARE_JSON_SERIALIZER(core::Line);
// An array of line objects. Read by index up to the value's size: null and scalars give no lines,
// an object with members fails.
VEXA_DECLARE_JSON_SERIALIZER(std::vector<core::Line>);
// {"path_points"}, as the framework form.
VEXA_DECLARE_JSON_SERIALIZER(features::motion_planner::Path);
// The reading's value as a bare number; the time does not travel and reads as 0.
VEXA_DECLARE_JSON_SERIALIZER(features::impact_sensor::ImpactSensorValue);
// An object of bare-number readings by sensor id in decimal; an empty map is null, and a value
// that is no object reads as empty. A member name that is no number is skipped.
VEXA_DECLARE_JSON_SERIALIZER(std::map<int, features::impact_sensor::ImpactSensorValue>);
// The version text as a bare string; the timestamp does not travel and reads as 0.
VEXA_DECLARE_JSON_SERIALIZER(objects::VelmarisTvqVersionInfo);
// {"id", "startDate", "enabled", "repeat", "task", "maxWorkMinute"}, the start written
// "YYYY-MM-DDTHH:MM:00Z"; a start text of another layout reads as zero date and time.
VEXA_DECLARE_JSON_SERIALIZER(objects::ScheduledTask);
// An array of tasks, read like the list of lines.
VEXA_DECLARE_JSON_SERIALIZER(std::vector<objects::ScheduledTask>);

// True for the types whose REST form above replaces the framework form.
template <typename T, typename = void>
struct has_rest_form : std::false_type {};
template <typename T>
struct has_rest_form<T, std::void_t<decltype(sizeof(Serializer<T>))>> : std::true_type {};

}  // namespace vexa::robot_platforms::detail
