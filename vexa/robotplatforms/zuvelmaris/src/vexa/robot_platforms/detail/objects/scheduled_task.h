// A task the controller runs on a schedule, as its REST interface lists and edits them. A plain
// record: value-initialised it is all zero, false and empty.
#pragma once

#include <cstdint>
#include <string>

namespace vexa::robot_platforms::detail::objects {

struct ScheduledTask {
    std::int32_t id;
    // When the task first runs; the year in full, the month counted from 1.
    std::int32_t startHour;
    std::int32_t startMinute;
    std::int32_t startYear;
    std::int32_t startMonth;
    std::int32_t startDay;
    std::int32_t maxWorkMinute;
    bool enabled;
    std::int32_t repeat;
    std::string task;
};

}  // namespace vexa::robot_platforms::detail::objects
