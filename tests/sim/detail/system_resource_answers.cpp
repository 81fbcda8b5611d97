/*
 * Answers the simulated robot's system-resource commands from the RobotData record: system
 * parameters, health errors and network status. seed_system_resource fills that state, and each
 * command function reads or changes it and returns the "result" value for its command. Arguments
 * that cannot be read, such as a non-object, a missing string or a non-integer mode, throw
 * std::invalid_argument. Refusals the robot makes itself come back as a plain JSON false, and
 * success comes back as a status_json object.
 */
#include "sim/detail/system_resource_answers.h"

#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "sim/detail/wire_forms.h"

namespace vexa::test::sim::detail {

namespace {

// Parameters whose values the robot checks; any other known parameter takes any text.
const std::map<std::string, std::set<std::string>>& allowed_parameter_values() {
    // Built once, on the first call; a name missing from this map, such as a parameter added later
    // by setsystemparameter, passes the value check with any text.
    static const std::map<std::string, std::set<std::string>> allowed = {
        {"base.max_moving_speed", {"high", "low", "medium"}},
    };
    return allowed;
}

// Levels of BaseError as the flags of the health report read them.
constexpr int kHealthWarning = 1;
constexpr int kHealthError = 2;
constexpr int kHealthFatal = 3;

// componentErrorCode is only the low 16 bits of errorCode, so two errors whose codes differ only
// in the high half report the same component code.
Json::Value health_error(int id, unsigned errorCode, int level, int component,
                         const char* message) {
    Json::Value error(Json::objectValue);
    error["id"] = id;
    error["errorCode"] = errorCode;
    error["level"] = level;
    error["component"] = component;
    error["componentErrorCode"] = static_cast<int>(errorCode & 0xFFFFu);
    error["message"] = message;
    return error;
}

// Returns the same reference, so a caller can check args and index it in one expression; any
// non-object, null included, throws.
const Json::Value& object_args(const Json::Value& args) {
    if (!args.isObject()) {
        throw std::invalid_argument("arguments must be an object");
    }
    return args;
}

// A missing key reads as null, which is not a string, so an absent member throws just like one of
// the wrong type.
std::string string_member(const Json::Value& object, const char* key) {
    const Json::Value& value = object[key];
    if (!value.isString()) {
        throw std::invalid_argument("a string was expected");
    }
    return value.asString();
}

Json::Value connected(const char* mode, const std::string& ssid) {
    Json::Value status(Json::objectValue);
    status["IP"] = "127.0.0.1";
    status["MODE"] = mode;
    status["SSID"] = ssid;
    return status;
}

}  // namespace

// healthErrors is replaced rather than appended to, so seeding twice still leaves exactly the two
// errors; parameters and network status are overwritten the same way.
void seed_system_resource(RobotData& robot) {
    robot.systemParameters["base.max_moving_speed"] = "medium";
    robot.healthErrors = Json::Value(Json::arrayValue);
    robot.healthErrors.append(
        health_error(1, 0x02010003u, kHealthWarning, 2, "left wheel current above limit"));
    robot.healthErrors.append(health_error(2, 0x03020001u, kHealthError, 3, "front bumper stuck"));
    robot.networkStatus = connected("STA", "velmaris-sim");
}

// An unknown name answers with a status object and not a string, so callers must check the type of
// the result before reading it as a value.
Json::Value get_system_parameter(RobotData& robot, const Json::Value& args) {
    const auto found = robot.systemParameters.find(string_member(object_args(args), "param"));
    return found == robot.systemParameters.end() ? status_json("invalid_arguments")
                                                 : Json::Value(found->second);
}

// The allowed-value check runs before the fixed-names check. For example, "base.max_moving_speed"
// with "fast" returns false, while "high" is stored and answers done with code 1. An unknown name
// on a robot whose parameters are not fixed is stored, and from then on it counts as a known name.
Json::Value set_system_parameter(RobotData& robot, const Json::Value& args) {
    const std::string name = string_member(object_args(args), "param");
    // object_args on the line above has already made sure args is an object, so it can be indexed
    // directly here.
    const std::string value = string_member(args, "value");
    const auto allowed = allowed_parameter_values().find(name);
    if (allowed != allowed_parameter_values().end() && allowed->second.count(value) == 0) {
        return false;
    }
    if (robot.fixedSystemParameters && robot.systemParameters.count(name) == 0) {
        return false;
    }
    robot.systemParameters[name] = value;
    return status_json("done", 1);
}

Json::Value robot_health(const RobotData& robot) {
    Json::Value health(Json::objectValue);
    health["hasWarning"] = false;
    health["hasError"] = false;
    health["hasFatal"] = false;
    // Each flag ORs across all errors, so one error of a level is enough to set its flag; levels
    // other than 1, 2 and 3 set no flag but are still listed in baseError.
    for (const Json::Value& error : robot.healthErrors) {
        const int level = error["level"].asInt();
        health["hasWarning"] = health["hasWarning"].asBool() || level == kHealthWarning;
        health["hasError"] = health["hasError"].asBool() || level == kHealthError;
        health["hasFatal"] = health["hasFatal"].asBool() || level == kHealthFatal;
    }
    health["baseError"] =
        robot.healthErrors.isArray() ? robot.healthErrors : Json::Value(Json::arrayValue);
    return health;
}

// The argument is the bare id, not an object. Every error with that id is dropped, duplicates
// included, and an unknown id still answers done.
Json::Value clear_robot_health(RobotData& robot, const Json::Value& args) {
    if (!args.isIntegral()) {
        throw std::invalid_argument("the error id must be an integer");
    }
    Json::Value kept(Json::arrayValue);
    for (const Json::Value& error : robot.healthErrors) {
        if (error["id"].asInt64() != args.asInt64()) {
            kept.append(error);
        }
    }
    robot.healthErrors = kept;
    return status_json("done");
}

Json::Value configure_network(RobotData& robot, const Json::Value& args) {
    const Json::Value& mode = object_args(args)["networkmode"];
    if (!mode.isIntegral()) {
        throw std::invalid_argument("the network mode must be an integer");
    }
    const Json::Value& options = args["option"];
    std::string ssid;
    // The ssid is optional in the arguments; a missing or non-string ssid reads as empty, and what
    // empty means depends on the mode.
    if (options.isObject() && options["ssid"].isString()) {
        ssid = options["ssid"].asString();
    }
    switch (mode.asInt()) {
        case 0:
            robot.networkStatus =
                ssid.empty() ? Json::Value(Json::objectValue) : connected("STA", ssid);
            return status_json("done", 1);
        case 1:
            if (ssid.empty()) {
                return false;
            }
            robot.networkStatus = connected("AP", ssid);
            return status_json("done", 1);
        case 2:
            robot.networkStatus = Json::Value(Json::objectValue);
            return status_json("done", 1);
        default:
            return false;
    }
}

// The robot state is left untouched, so a restart neither reseeds nor clears anything; modes other
// than 0 and 1 return false.
Json::Value restart_module(RobotData& /*robot*/, const Json::Value& args) {
    const Json::Value& mode = object_args(args)["restartMode"];
    if (!mode.isIntegral()) {
        throw std::invalid_argument("the restart mode must be an integer");
    }
    return mode.asInt() == 0 || mode.asInt() == 1 ? status_json("done", 1) : Json::Value(false);
}

}  // namespace vexa::test::sim::detail
