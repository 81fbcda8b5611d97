/*
 * Implements the REST forms declared in the header. Points and paths go straight to the framework
 * serializers. Lines and scheduled tasks each keep a single field list that both
 * `write_json_fields` and `read_json_fields` walk, so writing and reading name the same keys.
 * Lists go through `JsonArrayForm` with `RestElementForm`, which sends each element back through
 * this namespace's `Serializer`. Impact readings and the package version travel as bare scalars. A
 * task's start is turned into one text and parsed back on its own, apart from the other fields.
 */
#include "vexa/robot_platforms/detail/https/velmaris_httpbody_serialization.h"

#include <cstdio>
#include <ctime>
#include <string>

#include <json/value.h>

#include "core/line.h"
#include "core/point_json.h"
#include "features/impact_sensor/impact_sensor_info.h"
#include "features/motion_planner/path.h"
#include "features/motion_planner/path_json.h"
#include "system/serialization/json_record.h"
#include "system/util/string_utils.h"
#include "vexa/robot_platforms/detail/objects/scheduled_task.h"
#include "vexa/robot_platforms/detail/objects/velmaris_tvq_version_info.h"

namespace vexa::robot_platforms::detail {
namespace {

namespace json = system::serialization::json;
using features::impact_sensor::ImpactSensorValue;
using objects::ScheduledTask;

// A list element in its REST form.
template <typename T>
struct RestElementForm {
    // Each element goes through the REST `Serializer`, not the framework one. A list of lines
    // therefore holds `{"id","startp","endp"}` objects, whatever the framework form of a line is.
    static Json::Value write(const T& value) { return Serializer<T>::serialize(value); }
    static T read(const Json::Value& json) { return Serializer<T>::deserialize(json); }
};

// The members of the line object, for both directions; the end points in the Point form.
template <typename Line, typename Field>
void rest_line_fields(Line& line, Field& field) {
    // The same function serves both directions: the caller passes a writing or a reading `field`
    // callback. A key renamed here changes the written and the read form together.
    field("id", line.id());
    field("startp", line.startP());
    field("endp", line.endP());
}

// The members of a task other than its start, for both directions.
template <typename Task, typename Field>
void rest_task_fields(Task& task, Field& field) {
    // The start is not listed here because its five integers travel as a single "startDate" text,
    // which `rest_task_start_text` and `read_rest_task_start` handle.
    field("id", task.id);
    field("enabled", task.enabled);
    field("task", task.task);
    field("repeat", task.repeat);
    field("maxWorkMinute", task.maxWorkMinute);
}

// The written form always puts "00" as the seconds, while the read form takes any seconds. Each
// `%0Nd` pads to at least N digits, and a wider number prints in full, which the buffer below
// allows for.
const char kRestTaskStartWritten[] = "%04d-%02d-%02dT%02d:%02d:00Z";
const char kRestTaskStartRead[] = "%Y-%m-%dT%H:%M:%SZ";

std::string rest_task_start_text(const ScheduledTask& task) {
    // Five numbers of at most eleven characters each, and the separators.
    char text[80];
    // `snprintf` cuts the text at 79 characters and always ends it with a terminator, so even
    // out-of-range numbers cannot overrun `text`.
    std::snprintf(text, sizeof(text), kRestTaskStartWritten, task.startYear, task.startMonth,
                  task.startDay, task.startHour, task.startMinute);
    return text;
}

// The seconds are read and dropped; text after the "Z" is ignored. Without a match the start
// stays zero.
void read_rest_task_start(const std::string& text, ScheduledTask& task) {
    // Zero-initialised because `strptime` sets only the fields its format names. On success every
    // field copied below was set by the parse.
    std::tm parsed{};
    // On a failed match the task is left untouched. `deserialize` passes a value-initialised task,
    // so its start stays zero.
    if (strptime(text.c_str(), kRestTaskStartRead, &parsed) == nullptr) {
        return;
    }
    task.startHour = parsed.tm_hour;
    task.startMinute = parsed.tm_min;
    // `tm_year` counts from 1900 and `tm_mon` from 0, so both are shifted back to the calendar
    // numbers the task stores.
    task.startYear = parsed.tm_year + 1900;
    task.startMonth = parsed.tm_mon + 1;
    task.startDay = parsed.tm_mday;
}

}  // namespace

Json::Value Serializer<core::Point>::serialize(const core::Point& value) {
    return json::Serializer<core::Point>::serialize(value);
}

core::Point Serializer<core::Point>::deserialize(const Json::Value& value) {
    return json::Serializer<core::Point>::deserialize(value);
}

Json::Value Serializer<core::Line>::serialize(const core::Line& value) {
    return json::write_json_fields(value,
                                   [](auto& line, auto& field) { rest_line_fields(line, field); });
}

core::Line Serializer<core::Line>::deserialize(const Json::Value& value) {
    core::Line line;
    json::read_json_fields(value, line,
                           [](auto& target, auto& field) { rest_line_fields(target, field); });
    return line;
}

Json::Value Serializer<std::vector<core::Line>>::serialize(const std::vector<core::Line>& value) {
    return json::JsonArrayForm<std::vector<core::Line>, RestElementForm<core::Line>>::write(value);
}

std::vector<core::Line> Serializer<std::vector<core::Line>>::deserialize(const Json::Value& value) {
    return json::JsonArrayForm<std::vector<core::Line>, RestElementForm<core::Line>>::read(value);
}

Json::Value Serializer<features::motion_planner::Path>::serialize(
    const features::motion_planner::Path& value) {
    return json::Serializer<features::motion_planner::Path>::serialize(value);
}

features::motion_planner::Path Serializer<features::motion_planner::Path>::deserialize(
    const Json::Value& value) {
    return json::Serializer<features::motion_planner::Path>::deserialize(value);
}

Json::Value Serializer<ImpactSensorValue>::serialize(const ImpactSensorValue& value) {
    // Only the reading's value is written; its time is dropped, and on reading it keeps the
    // default of a freshly made reading.
    return json::JsonForm<float>::write(value.value());
}

ImpactSensorValue Serializer<ImpactSensorValue>::deserialize(const Json::Value& value) {
    ImpactSensorValue reading;
    reading.value() = json::JsonForm<float>::read(value);
    return reading;
}

Json::Value Serializer<std::map<int, ImpactSensorValue>>::serialize(
    const std::map<int, ImpactSensorValue>& value) {
    // Starts as a null value, so an empty map serializes to null rather than to `{}`.
    Json::Value result;
    for (const auto& entry : value) {
        // Keys become decimal text: sensor id 12 is written under the member "12".
        result[system::util::to_string(entry.first)] =
            Serializer<ImpactSensorValue>::serialize(entry.second);
    }
    return result;
}

std::map<int, ImpactSensorValue> Serializer<std::map<int, ImpactSensorValue>>::deserialize(
    const Json::Value& value) {
    std::map<int, ImpactSensorValue> readings;
    // A null, array or scalar value gives an empty map rather than an error.
    if (!value.isObject()) {
        return readings;
    }
    for (Json::Value::const_iterator it = value.begin(); it != value.end(); ++it) {
        int id = 0;
        // A member name that does not parse as a base-10 integer is skipped. If two names parse to
        // the same id, the later one in iteration order overwrites the earlier.
        if (system::util::try_parse(it.name(), id, 10)) {
            readings[id] = Serializer<ImpactSensorValue>::deserialize(*it);
        }
    }
    return readings;
}

Json::Value Serializer<objects::VelmarisTvqVersionInfo>::serialize(
    const objects::VelmarisTvqVersionInfo& value) {
    return json::JsonForm<std::string>::write(value.tvqVersion);
}

objects::VelmarisTvqVersionInfo Serializer<objects::VelmarisTvqVersionInfo>::deserialize(
    const Json::Value& value) {
    objects::VelmarisTvqVersionInfo version;
    version.tvqVersion = json::JsonForm<std::string>::read(value);
    return version;
}

Json::Value Serializer<ScheduledTask>::serialize(const ScheduledTask& value) {
    Json::Value result = json::write_json_fields(
        value, [](auto& task, auto& field) { rest_task_fields(task, field); });
    // Added after the field list; none of the listed fields uses the "startDate" key, so nothing
    // is overwritten.
    result["startDate"] = rest_task_start_text(value);
    return result;
}

ScheduledTask Serializer<ScheduledTask>::deserialize(const Json::Value& value) {
    // Value-initialised so that fields the reader leaves unset, and a start that fails to parse,
    // stay zero.
    ScheduledTask task{};
    json::read_json_fields(value, task,
                           [](auto& target, auto& field) { rest_task_fields(target, field); });
    // Read as text first; a text that does not match the layout leaves the five start fields zero.
    read_rest_task_start(json::JsonForm<std::string>::read(value["startDate"]), task);
    return task;
}

Json::Value Serializer<std::vector<ScheduledTask>>::serialize(
    const std::vector<ScheduledTask>& value) {
    return json::JsonArrayForm<std::vector<ScheduledTask>, RestElementForm<ScheduledTask>>::write(
        value);
}

std::vector<ScheduledTask> Serializer<std::vector<ScheduledTask>>::deserialize(
    const Json::Value& value) {
    return json::JsonArrayForm<std::vector<ScheduledTask>, RestElementForm<ScheduledTask>>::read(
        value);
}

}  // namespace vexa::robot_platforms::detail
