#include "sim/detail/rest_routes.h"

#include <cstring>

#include "sim/detail/wire_forms.h"

namespace vexa::test::sim::detail {

namespace {

// How the request body becomes the command's arguments.
enum class RestArgs {
    body,   // the body as it came (null when there was none)
    value,  // {"value": body}: a bare switch
    kind,   // {"kind": body}: a bare map kind
    tail,   // the last path segment, decoded, as a JSON string
    array,  // the body, or an empty array when there was none
};

// How the command's answer becomes the reply body.
enum class RestReply {
    document,  // the answer as it is
    truth,     // a yes-or-no: a "done" status reads true when its code is not 0
    none,      // no body
};

struct RestRoute {
    const char* method;
    const char* path;  // a path ending in "/" takes one more segment
    const char* command;
    RestArgs args;
    RestReply reply;
};

constexpr RestArgs kBody = RestArgs::body;
constexpr RestReply kDoc = RestReply::document;
constexpr RestReply kTruth = RestReply::truth;
constexpr RestReply kNone = RestReply::none;

const RestRoute kRestRoutes[] = {
    // Location provider and maps.
    {"POST", "locationprovider/mapandpose", "setmapandpose", kBody, kTruth},
    {"GET", "locationprovider/knownarea", "getknownarea", kBody, kDoc},
    {"DELETE", "locationprovider/map", "clearmap", kBody, kTruth},
    {"GET", "locationprovider/mapkinds", "getmapkinds", kBody, kDoc},
    {"GET", "locationprovider/location", "getlocation", kBody, kDoc},
    {"GET", "slam/v1/localization/pose", "getpose", kBody, kDoc},
    {"POST", "locationprovider/pose", "setpose", kBody, kTruth},
    {"GET", "locationprovider/maplocalization", "getlocalization", kBody, kTruth},
    {"PUT", "locationprovider/maplocalization", "setlocalization", RestArgs::value, kTruth},
    {"GET", "locationprovider/mapupdate", "getupdate", RestArgs::kind, kTruth},
    {"PUT", "locationprovider/mapupdate", "setupdate", kBody, kTruth},
    {"GET", "locationprovider/loopclosure", "getloopclosure", kBody, kTruth},
    {"PUT", "locationprovider/loopclosure", "setloopclosure", kBody, kTruth},
    {"GET", "locationprovider/localizationquality", "getlocalizationquality", kBody, kDoc},
    {"GET", "locationprovider/auxlocation", "getauxlocation", kBody, kDoc},
    {"GET", "locationprovider/homepose", "gethomepose", kBody, kDoc},
    {"PUT", "locationprovider/sethomepose", "sethomepose", kBody, kTruth},
    {"GET", "locationprovider/homedocks", "gethomedocks", kBody, kDoc},
    {"PUT", "locationprovider/homedocks", "sethomedocks", RestArgs::array, kTruth},
    {"POST", "locationprovider/homedocks", "addhomedock", kBody, kDoc},
    {"POST", "locationprovider/homedocks/:register", "registerhomedock", kBody, kDoc},
    {"PUT", "locationprovider/homedocks/", "edithomedock", kBody, kTruth},
    {"DELETE", "locationprovider/homedocks/", "erasehomedock", RestArgs::tail, kTruth},
    {"DELETE", "locationprovider/homedocks", "clearhomedocks", kBody, kTruth},
    {"GET", "locationprovider/aux_localization_status", "getauxlocalizationstatus", kBody, kDoc},
    {"POST", "locationprovider/publishauxiliarypose", "publishauxiliarypose", kBody, kNone},
    {"GET", "locationprovider/getimuinrobotcoordinate", "getimuinrobotcoordinate", kBody, kDoc},
    {"GET", "locationprovider/tagpose", "gettagpose", kBody, kDoc},
    {"GET", "locationprovider/serachattainabletarget", "serachattainabletarget", kBody, kDoc},
    {"POST", "locationprovider/updaterobotfloorstatus", "updaterobotfloorstatus", kBody, kTruth},
    {"GET", "locationprovider/getrobotfloorstatus", "getrobotfloorstatus", kBody, kDoc},

    // Motion actions: each answers the record of the action it started.
    {"POST", "motionplanner/sweepspot", "sweepspot", kBody, kDoc},
    {"POST", "motionplanner/movetoaction", "moveto", kBody, kDoc},
    {"PUT", "motionplanner/movebyaction", "moveby", kBody, kDoc},
    {"PUT", "motionplanner/rotatetoaction", "rotateto", kBody, kDoc},
    {"POST", "motionplanner/rotateaction", "rotate", kBody, kDoc},
    {"POST", "motionplanner/enterelevator", "enterelevator", kBody, kDoc},
    {"POST", "motionplanner/leaveelevator", "leaveelevator", kBody, kDoc},
    {"POST", "motionplanner/localizationrecoveryaction", "recoverlocalization", kBody, kDoc},
    {"POST", "motionplanner/localizationrecoverybydockaction", "recoverlocalizationbydock", kBody,
     kDoc},
    {"POST", "motionplanner/velocitycontrolaction", "velocitycontrol", kBody, kDoc},
    {"GET", "motionplanner/currentaction", "getcurrentaction", kBody, kDoc},
    {"POST", "motionplanner/movetotag", "movetotag", kBody, kDoc},
    {"POST", "motionplanner/backupaftermovetotag", "backupaftermovetotag", kBody, kDoc},
    {"POST", "motionplanner/sweepaction", "startsweep", kBody, kDoc},
    {"PUT", "motionplanner/gohomeaction", "backhome", kBody, kDoc},
    {"GET", "motionplanner/startregionsweep", "startregionsweep", kBody, kDoc},
    {"POST", "motionplanner/startfollowpathsweep", "startfollowpathsweep", kBody, kDoc},
    {"POST", "motionplanner/startfollowpathssweep", "startfollowpathssweep", kBody, kDoc},

    // Motion planner queries and action control.
    {"GET", "sweep/stage", "actionstage", kBody, kDoc},
    {"GET", "action/remainingpath", "getremainingpath", kBody, kDoc},
    {"GET", "action/remainingmilestones", "getremainingmilestones", kBody, kDoc},
    {"GET", "action/reason", "getactionreason", kBody, kDoc},
    {"GET", "action/runtime", "getruntime", kBody, kDoc},
    {"GET", "action/sweeptimebyid", "getsweeptimebyid", kBody, kDoc},
    {"GET", "action/sweepareabyid", "getsweepareabyid", kBody, kDoc},
    {"GET", "motionplanner/elevatoridlist", "getelevatoridlist", kBody, kDoc},
    {"GET", "motionplanner/elevatorschedulingposes", "getelevatorschedulingposes", kBody, kDoc},
    {"GET", "motionplanner/poserelationtoelevator", "getposerelationtoelevator", kBody, kDoc},
    {"POST", "motionplanner/searchelevatorpath", "searchelevatorpath", kBody, kTruth},
    {"POST", "motionplanner/checkoccupied", "checkoccupied", kBody, kTruth},
    {"PUT", "action/cancellation", "cancelaction", kBody, kNone},
    {"GET", "action/status", "actionstatus", kBody, kDoc},
    {"POST", "motionplanner/:searchpath", "searchpath", kBody, kDoc},
    {"GET", "motionplanner/pathbyremote", "searchpathbyremote", kBody, kDoc},
    {"GET", "motionplanner/cancelremotepathfinder", "cancelremotepathfinder", kBody, kTruth},
    {"GET", "motionplanner/setmovementenable", "setmovementenable", RestArgs::value, kTruth},
    {"GET", "motionplanner/getmovementenable", "getmovementenable", kBody, kTruth},
    {"PUT", "action/pause", "pauseaction", kBody, kNone},
    {"PUT", "action/resumption", "resumeaction", kBody, kNone},
    {"PUT", "action/setvelocity", "setvelocity", kBody, kNone},
    {"GET", "motionplanner/motionstrategies", "enumsupportedmotionstrategies", kBody, kDoc},
    {"GET", "motionplanner/dispatchresult", "dotaskdispatch", kBody, kDoc},
    {"GET", "action/robottrack", "getrobottrack", kBody, kDoc},
    {"GET", "motionplanner/getsweeparea", "getsweeparea", kBody, kDoc},
    {"GET", "motionplanner/insertregions", "insertregions", kBody, kNone},
    {"GET", "motionplanner/removeregions", "removeregions", kBody, kNone},
    {"GET", "motionplanner/updateregions", "updateregions", kBody, kNone},
    {"GET", "motionplanner/getregions", "getregions", kBody, kDoc},
    {"GET", "motionplanner/getsweepingregions", "getsweepingregions", kBody, kDoc},
    {"GET", "getpaintedsweeppath", "getpaintedsweeppath", kBody, kDoc},
    {"GET", "getpaintedsweeppaths", "getpaintedsweeppaths", kBody, kDoc},
};

bool rest_is_prefix_row(const RestRoute& route) {
    const std::size_t size = std::strlen(route.path);
    return size > 0 && route.path[size - 1] == '/';
}

// The row for method and path, and the segment a prefix row takes; exact rows win.
const RestRoute* rest_find(const std::string& method, const std::string& path, std::string& tail) {
    for (const RestRoute& route : kRestRoutes) {
        if (method == route.method && path == route.path && !rest_is_prefix_row(route)) {
            return &route;
        }
    }
    for (const RestRoute& route : kRestRoutes) {
        const std::size_t size = std::strlen(route.path);
        if (method == route.method && rest_is_prefix_row(route) && path.size() > size &&
            path.compare(0, size, route.path) == 0 && path.find('/', size) == std::string::npos) {
            tail = percent_decode(path.substr(size));
            return &route;
        }
    }
    return nullptr;
}

Json::Value rest_args(RestArgs kind, const Json::Value& body, const std::string& tail) {
    Json::Value args(Json::objectValue);
    switch (kind) {
        case RestArgs::body:
            return body;
        case RestArgs::value:
            args["value"] = body;
            return args;
        case RestArgs::kind:
            args["kind"] = body;
            return args;
        case RestArgs::tail:
            return Json::Value(tail);
        case RestArgs::array:
            return body.isNull() ? Json::Value(Json::arrayValue) : body;
    }
    return body;
}

// The HTTP status of a line-protocol status that is not success; 0 for a success.
unsigned rest_failure_status(const Json::Value& answer) {
    if (!answer.isObject() || !answer["codestr"].isString()) {
        return 0;
    }
    const std::string codestr = answer["codestr"].asString();
    if (codestr == "done") {
        return 0;
    }
    if (codestr == "invalid_arguments") {
        return 400;
    }
    return codestr == "unsupported_command" ? 404 : 500;
}

}  // namespace

std::string percent_decode(const std::string& text) {
    std::string decoded;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        };
        if (text[at] == '%' && at + 2 < text.size() && hex(text[at + 1]) >= 0 &&
            hex(text[at + 2]) >= 0) {
            decoded += static_cast<char>(hex(text[at + 1]) * 16 + hex(text[at + 2]));
            at += 2;
        } else {
            decoded += text[at];
        }
    }
    return decoded;
}

RestAnswer rest_answer(RobotState& robot, const std::string& method, const std::string& path,
                       const std::string& body) {
    RestAnswer reply;
    std::string tail;
    const RestRoute* route = rest_find(method, path, tail);
    if (route == nullptr) {
        reply.status = 404;
        return reply;
    }
    Json::Value document;
    if (!body.empty() && !parse_json(body, document)) {
        reply.status = 400;
        return reply;
    }
    const Json::Value answer = robot.answer(route->command, rest_args(route->args, document, tail));
    reply.status = rest_failure_status(answer);
    if (reply.status != 0) {
        reply.body = answer;
        return reply;
    }
    reply.status = 200;
    const bool isStatus = answer.isObject() && answer["codestr"].isString();
    switch (route->reply) {
        case RestReply::document:
            reply.body = answer;
            break;
        case RestReply::truth:
            reply.body = isStatus ? Json::Value(answer["code"].asInt() != 0) : answer;
            break;
        case RestReply::none:
            break;
    }
    return reply;
}

std::vector<std::string> rest_route_names() {
    std::vector<std::string> names;
    for (const RestRoute& route : kRestRoutes) {
        names.push_back(std::string(route.method) + " " + route.path);
    }
    return names;
}

}  // namespace vexa::test::sim::detail
