// How the REST front turns a method and a resource path into a question to the robot: one row per
// method and path names the line-protocol command that holds the logic, how the request body
// becomes that command's arguments, and how its answer becomes the reply body and status.
#pragma once

#include <string>
#include <vector>

#include <json/value.h>

#include "sim/robot_state.h"

namespace vexa::test::sim::detail {

struct RestAnswer {
    unsigned status = 200;
    Json::Value body;  // null: no body
    // Bytes sent instead of the JSON body when `binary` is set (the map package form).
    bool binary = false;
    std::string bytes;
};

// The answer to `method` on `path` (the resource after "/api/core/", without query) with the
// request's body bytes. Unknown routes answer 404; a body that is not one JSON document 400; a
// robot that refuses the arguments 400; a command it does not know 404; other failures 500.
RestAnswer rest_answer(RobotState& robot, const std::string& method, const std::string& path,
                       const std::string& body);

// The map upload under "/velmaris/": `path` follows that prefix and `body` is the binary map
// package. Bitmap packages only; others answer 400.
RestAnswer rest_map_package_answer(RobotState& robot, const std::string& method,
                                   const std::string& path, const std::string& body);

// "<method> <path>" of every row, in table order.
std::vector<std::string> rest_route_names();

// Percent-decodes one path segment; malformed escapes stay as they are.
std::string percent_decode(const std::string& text);

}  // namespace vexa::test::sim::detail
