/*
 * Turns HTTP-style requests (method, path, body) into the simulated robot's line-protocol commands
 * and turns the answers into HTTP replies. rest_answer handles GET on the map first. It then looks
 * the request up in three route tables over two passes and parses the body as JSON. Next it calls
 * the robot in the way the matched row's kind says, maps a failing "codestr" status to an HTTP
 * status, and shapes a successful answer by the row's RestReply. Plain rows send the body to one
 * named command; usage rows expand "{usage}" for each artifact usage and convert lines between
 * JSON objects and packed records; call rows run their own functions, including scheduled tasks
 * kept in RobotData. Binary map packages are written by rest_get_map and read by
 * rest_map_package_answer in the same little-endian layout.
 */
#include "sim/detail/rest_routes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "sim/detail/robot_data.h"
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

// One row of the plain table. When method and path match the request, the command is sent to
// robot.answer with arguments built as `args` says, and the answer is shaped as `reply` says.
struct RestRoute {
    const char* method;
    const char* path;  // a path ending in "/" takes one more segment
    const char* command;
    RestArgs args;
    RestReply reply;
};

// Short names for the kinds most rows use, so each row fits on one line; rows with other kinds
// spell them out in full.
constexpr RestArgs kBody = RestArgs::body;
constexpr RestReply kDoc = RestReply::document;
constexpr RestReply kTruth = RestReply::truth;
constexpr RestReply kNone = RestReply::none;

// Within each lookup pass, rows are tried in this order and the first row whose method and path
// match wins. A path ending in "/" matches only in the second pass. For example, DELETE
// "locationprovider/homedocks/5" reaches erasehomedock with the JSON string "5" as its arguments,
// while DELETE "locationprovider/homedocks" matches clearhomedocks exactly in the first pass.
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

    // Monitor areas and points of interest.
    {"GET", "artifactprovider/getmapdiscrepancymonitorareas", "getmapdiscrepancymonitorareas",
     kBody, kDoc},
    {"POST", "artifactprovider/addmapdiscrepancymonitorarea", "addmapdiscrepancymonitorarea", kBody,
     kTruth},
    {"POST", "artifactprovider/addmapdiscrepancymonitorareas", "addmapdiscrepancymonitorareas",
     RestArgs::array, kTruth},
    {"POST", "artifactprovider/removemapdiscrepancymonitorareas",
     "removemapdiscrepancymonitorareas", RestArgs::array, kTruth},
    {"POST", "artifactprovider/clearmapdiscrepancymonitorareas", "clearmapdiscrepancymonitorareas",
     kBody, kTruth},
    {"GET", "locationprovider/pois", "getpois", kBody, kDoc},
    {"PUT", "locationprovider/pois", "setpois", kBody, kTruth},
    {"POST", "artifactprovider/poi", "addpoi", kBody, kTruth},
    {"POST", "artifactprovider/addpoioncurrentpose", "addpoioncurrentpose", kBody, kDoc},
    {"PUT", "artifactprovider/poi", "editpoi", kBody, kTruth},
    {"POST", "artifactprovider/querypoi", "querypoi", kBody, kDoc},
    {"POST", "artifactprovider/queryclosestpoi", "queryclosestpoi", kBody, kDoc},
    {"DELETE", "artifactprovider/poi", "erasepoi", kBody, kTruth},
    {"POST", "artifactprovider/clearpois", "clearpois", kBody, kTruth},
    {"POST", "artifactprovider/adjustpois", "adjustpois", kBody, kTruth},

    // System resources.
    {"GET", "systemresource/powerstatus", "getpowerstatus", kBody, kDoc},
    {"POST", "systemresource/wakeup", "wakeup", kBody, kNone},
    {"POST", "systemresource/hibernate", "hibernate", kBody, kNone},
    {"GET", "systemresource/laserscan", "getlaserscan", kBody, kDoc},
    {"GET", "systemresource/deviceinfo", "getdeviceinfo", kBody, kDoc},
    {"GET", "systemresource/imuthreshtestdata", "getimuthreshtesth", kBody, kDoc},
    {"GET", "systemresource/getimurawdata", "getimurawdata", kBody, kDoc},
    {"POST", "systemresource/restartmodule", "restartmodule", kBody, kTruth},
    {"POST", "systemresource/systemparameter", "setsystemparameter", kBody, kTruth},
    {"GET", "systemresource/systemparameter", "getsystemparameter", kBody, kDoc},
    {"GET", "systemresource/getrobothealth", "getrobothealth", kBody, kDoc},
    {"POST", "systemresource/clearrobothealth", "clearrobothealth", kBody, kNone},
    {"POST", "systemresource/confignetwork", "confignetwork", kBody, kTruth},
    {"GET", "systemresource/getnetworkstatus", "getnetworkstatus", kBody, kDoc},
    {"GET", "systemresource/getbinaryconfig", "getbinaryconfig", kBody, kDoc},
    {"GET", "systemresource/getrobotconfig", "getrobotconfig", kBody, kDoc},
    {"POST", "systemresource/updatebinaryconfig", "updatebinaryconfig", kBody, kTruth},
    {"POST", "systemresource/updaterobotconfig", "updaterobotconfig", kBody, kTruth},
    {"PUT", "systemresource/privateconfig", "setprivateconfig", kBody, kTruth},
    {"GET", "systemresource/privateconfig", "getprivateconfig", kBody, kDoc},
    {"GET", "info/getrobotfeaturesinfo", "getrobotfeaturesinfo", kBody, kDoc},
    {"GET", "system/v1/auditlogs", "getoperationauditlogs", kBody, kDoc},
    {"GET", "systemresource/sendandrecvuserdefinedcbusmessage", "sendandrecvuserdefinedcbusmessage",
     kBody, kDoc},
    {"GET", "systemresource/voicerespond", "voicerespond", kBody, kNone},
    {"POST", "ostrivan/shutdownostrivan", "shutdownostrivan", kBody, kTruth},
    {"GET", "systemresource/dynamicobstacledistance", "getdynamicobstacledistance", kBody, kDoc},

    // Sensors, lidar, depth cameras, impact sensors and statistics.
    {"GET", "impactsensor/sensors", "getsensors", kBody, kDoc},
    {"POST", "statisticsprovider/getstatistics", "getstatistics", kBody, kDoc},
    {"POST", "sensor/data/", "publishsensordata", kBody, kNone},
    {"GET", "sensor/getdisabledsensorsmaskdata", "getdisabledsensorsmaskdata", kBody, kDoc},
    {"POST", "sensor/setsensorsmaskctrldata", "setsensorsmaskctrldata", kBody, kTruth},
    {"GET", "sensor/getsensorsbriefinfo", "getsensorsbriefinfo", kBody, kDoc},
    {"POST", "lidar/auto_tweak", "beginlidarautotweak", kBody, kDoc},
    {"GET", "lidar/auto_tweak/status", "getlidarautotweakstatus", kBody, kDoc},
    {"PUT", "lidar/auto_tweak:accept", "acceptlidartweakresult", kBody, kTruth},
    {"PUT", "lidar/auto_tweak:reset", "resetlidartweakresult", kBody, kNone},
    {"DELETE", "lidar/auto_tweak", "cancellidartweak", kBody, kNone},
    {"GET", "sensor/getcameraimage", "getcameraimage", kBody, kDoc},
    {"GET", "depthcamera/getdepthcamerafeatures", "getdepthcamerafeatures", kBody, kDoc},
    {"GET", "depthcamera/getdepthcamerainfos", "getdepthcamerainfos", kBody, kDoc},
    {"PUT", "depthcamera/setdepthcameraextrinsics", "setdepthcameraextrinsics", kBody, kTruth},

    // Auxiliary localization and manual relocalization.
    {"GET", "dbowrelocalization/mapping_status", "getmappingstatus", kBody, kDoc},
    {"PUT", "dbowrelocalization/mapping_status", "setmappingstatus", kBody, kTruth},
    {"POST", "dbowrelocalization/observation", "makeobservation", kBody, kNone},
    {"POST", "dbowrelocalization/key_frame_observation", "makekeyframeobservation", kBody, kNone},
    {"PUT", "dbowrelocalization/pose_update", "updatepose", kBody, kTruth},
    {"PUT", "dbowrelocalization/key_frame_pose_update", "updatekeyframepose", kBody, kTruth},
    {"GET", "dbowrelocalization/query_result", "querylocalization", kBody, kDoc},
    {"GET", "dbowrelocalization/locationinfo", "getauxiliarylocationinfo", kBody, kDoc},
    {"GET", "dbowrelocalization/events", "getauxiliaryevents", kBody, kDoc},
    {"POST", "relocalizaiton/manual", "recoverlocalizationbymanual", kBody, kNone},
    {"GET", "relocalizaiton/manual/status", "getmanualrelocalizaitonstatus", kBody, kDoc},
    {"DELETE", "relocalizaiton/manual", "abortmanualrelocalizaiton", kBody, kNone},

    // Device services.
    {"GET", "api/device/0000/firmware/info", "getfirmwareinfo", kBody, kDoc},
    {"PUT", "api/device/0000/firmware/start-update", "startfirmwareupdate", kBody, kTruth},
    {"GET", "api/device/0000/firmware/progress", "getfirmwareprogress", kBody, kDoc},
    {"GET", "logs/customer_log", "customer_log", kBody, kDoc},
};

// Artifact resources carry the usage in their path; the line protocol names it in the arguments
// and keeps virtual walls under commands of their own.
struct RestUsagePath {
    const char* text;  // in the path
    const char* name;  // in the arguments
};
// The seven usages. Every usage route is tried with each of them, so each usage route stands for
// seven concrete paths. Only the "walls" entry is sent to the wall commands, as decided by
// rest_is_walls.
const RestUsagePath kRestUsagePaths[] = {
    {"walls", "virtual_wall"},
    {"tracks", "virtual_track"},
    {"maintenance_area", "maintenance_area"},
    {"forbidden_area", "forbidden_area"},
    {"elevator_area", "elevator_area"},
    {"dangerous_area", "dangerous_area"},
    {"restricted_area", "restricted_area"},
};

using RestUsageCall = Json::Value (*)(RobotState&, const RestUsagePath&, const Json::Value& body,
                                      const std::string& tail);

// "{usage}" in the path stands for the usage's path text.
struct RestUsageRoute {
    const char* method;
    const char* path;
    RestUsageCall call;
    RestReply reply;
};

// Arguments that name the usage by its line-protocol name, for example {"usage": "virtual_track"}
// for the "tracks" path text. Callers add further members to this object.
Json::Value rest_usage_args(const RestUsagePath& usage) {
    Json::Value args(Json::objectValue);
    args["usage"] = usage.name;
    return args;
}

// Compares the path text, not the argument name. Only the "walls" usage goes to the wall commands,
// and those take no usage argument.
bool rest_is_walls(const RestUsagePath& usage) {
    return std::strcmp(usage.text, "walls") == 0;
}

// The line form of this front, {"id", "startp": {"x", "y"}, "endp": {"x", "y"}}.
Json::Value rest_line_json(const SimLine& line) {
    // Nested operator[] on a non-const value creates the "startp" and "endp" objects on first
    // assignment.
    Json::Value json(Json::objectValue);
    json["id"] = line.id;
    json["startp"]["x"] = line.startX;
    json["startp"]["y"] = line.startY;
    json["endp"]["x"] = line.endX;
    json["endp"]["y"] = line.endY;
    return json;
}

// Throws std::invalid_argument when the value or either endpoint is not an object; the callers
// turn this into an invalid_arguments status. A missing "id" or coordinate reads as 0, because
// jsoncpp's as* on a null value gives 0.
SimLine rest_line_from_json(const Json::Value& json) {
    if (!json.isObject() || !json["startp"].isObject() || !json["endp"].isObject()) {
        throw std::invalid_argument("not a line");
    }
    SimLine line;
    line.id = json["id"].asInt();
    line.startX = json["startp"]["x"].asFloat();
    line.startY = json["startp"]["y"].asFloat();
    line.endX = json["endp"]["x"].asFloat();
    line.endY = json["endp"]["y"].asFloat();
    return line;
}

// One line object or an array of them, as the line protocol's packed records.
std::string rest_line_records(const Json::Value& body) {
    // A single object becomes a one-element list, so both shapes encode through line_records and
    // encode_bytes. One bad element throws and drops the whole batch.
    std::vector<SimLine> lines;
    if (body.isArray()) {
        for (const Json::Value& line : body) {
            lines.push_back(rest_line_from_json(line));
        }
    } else {
        lines.push_back(rest_line_from_json(body));
    }
    return encode_bytes(line_records(lines));
}

Json::Value rest_get_lines(RobotState& robot, const RestUsagePath& usage, const Json::Value&,
                           const std::string&) {
    // Walls have their own command that takes no arguments; the other usages share getlines, told
    // apart by the usage argument.
    const Json::Value answer = rest_is_walls(usage)
                                   ? robot.answer("getwalls", Json::Value())
                                   : robot.answer("getlines", rest_usage_args(usage));
    // An answer without a string "lines" member, such as a failure status, passes through
    // unchanged so rest_failure_status can map it. Otherwise the packed records are decoded back
    // into this front's JSON line objects.
    if (!answer["lines"].isString()) {
        return answer;
    }
    Json::Value lines(Json::arrayValue);
    for (const SimLine& line : lines_from_records(decode_bytes(answer["lines"].asString()))) {
        lines.append(rest_line_json(line));
    }
    return lines;
}

Json::Value rest_add_line(RobotState& robot, const RestUsagePath& usage, const Json::Value& body,
                          const std::string&) {
    Json::Value args = rest_usage_args(usage);
    try {
        // Even an array body is packed under "line" here, while rest_move_lines switches to
        // "lines" for arrays.
        args["line"] = rest_line_records(body);
    } catch (const std::exception&) {
        return status_json("invalid_arguments");
    }
    return robot.answer(rest_is_walls(usage) ? "addwall" : "addline", args);
}

Json::Value rest_remove_line(RobotState& robot, const RestUsagePath& usage, const Json::Value&,
                             const std::string& tail) {
    Json::Value args = rest_usage_args(usage);
    try {
        // The tail is the segment after "artifact/v1/lines/{usage}/", for example "12" becomes id
        // 12. A non-numeric tail makes stoul throw, which answers invalid_arguments, and so HTTP
        // 400.
        args["id"] = static_cast<Json::UInt>(std::stoul(tail));
    } catch (const std::exception&) {
        return status_json("invalid_arguments");
    }
    return robot.answer(rest_is_walls(usage) ? "clearwallbyid" : "removelinebyid", args);
}

Json::Value rest_clear_lines(RobotState& robot, const RestUsagePath& usage, const Json::Value&,
                             const std::string&) {
    return rest_is_walls(usage) ? robot.answer("clearwalls", Json::Value())
                                : robot.answer("clearlines", rest_usage_args(usage));
}

Json::Value rest_move_lines(RobotState& robot, const RestUsagePath& usage, const Json::Value& body,
                            const std::string&) {
    Json::Value args = rest_usage_args(usage);
    // The body's shape chooses both the key and the command. An array, even one with a single
    // line, goes to movelines under "lines"; an object goes to moveline under "line".
    const char* key = body.isArray() ? "lines" : "line";
    try {
        args[key] = rest_line_records(body);
    } catch (const std::exception&) {
        return status_json("invalid_arguments");
    }
    return robot.answer(body.isArray() ? "movelines" : "moveline", args);
}

Json::Value rest_get_areas(RobotState& robot, const RestUsagePath& usage, const Json::Value&,
                           const std::string&) {
    return robot.answer("getrectangleareas", rest_usage_args(usage));
}

// An added area is kept with the usage its path names, so that the list reads it back.
Json::Value rest_area_of_usage(Json::Value area, const RestUsagePath& usage) {
    // A non-object area passes through unchanged. An object's own "usage" member is overwritten
    // with the path's usage.
    if (area.isObject()) {
        area["usage"] = usage.name;
    }
    return area;
}

// One area object adds one area, an array adds each.
Json::Value rest_add_areas(RobotState& robot, const RestUsagePath& usage, const Json::Value& body,
                           const std::string&) {
    Json::Value args = rest_usage_args(usage);
    if (body.isArray()) {
        // Binds a reference to the array stored in args, so the appends below land in the
        // arguments that are sent.
        Json::Value& areas = args["areas"] = Json::Value(Json::arrayValue);
        for (const Json::Value& area : body) {
            areas.append(rest_area_of_usage(area, usage));
        }
    } else {
        args["area"] = rest_area_of_usage(body, usage);
    }
    return robot.answer(body.isArray() ? "addrectangleareas" : "addrectanglearea", args);
}

Json::Value rest_edit_area(RobotState& robot, const RestUsagePath& usage, const Json::Value& body,
                           const std::string&) {
    Json::Value args = rest_usage_args(usage);
    // The body is sent as it came. Unlike rest_add_areas, it is not stamped with the path's usage.
    args["area"] = body;
    return robot.answer("editrectanglearea", args);
}

Json::Value rest_clear_areas(RobotState& robot, const RestUsagePath& usage, const Json::Value&,
                             const std::string&) {
    return robot.answer("clearrectangleareas", rest_usage_args(usage));
}

// Each row expands once per usage. For example, DELETE "artifactprovider/walls" reaches
// rest_clear_lines and so clearwalls, and PUT "artifactprovider/movetracks" reaches
// rest_move_lines with "virtual_track". The lines DELETE row ends in "/" and takes the line id as
// its tail.
const RestUsageRoute kRestUsageRoutes[] = {
    {"GET", "artifact/v1/rectangle-areas/{usage}", rest_get_areas, kDoc},
    {"POST", "artifact/v1/rectangle-areas/{usage}", rest_add_areas, kTruth},
    {"PUT", "artifact/v1/rectangle-areas/{usage}", rest_edit_area, kTruth},
    {"DELETE", "artifact/v1/rectangle-areas/{usage}", rest_clear_areas, kTruth},
    {"GET", "artifact/v1/lines/{usage}", rest_get_lines, kDoc},
    {"POST", "artifact/v1/lines/{usage}", rest_add_line, kTruth},
    {"DELETE", "artifact/v1/lines/{usage}/", rest_remove_line, kTruth},
    {"DELETE", "artifactprovider/{usage}", rest_clear_lines, kTruth},
    {"PUT", "artifactprovider/move{usage}", rest_move_lines, kTruth},
};

// Every usage route path must contain "{usage}"; without it find returns npos and replace throws
// std::out_of_range. Example: "artifact/v1/lines/{usage}/" with "walls" gives
// "artifact/v1/lines/walls/". rest_lookup builds this string again for every row and usage on each
// lookup.
std::string rest_usage_path(const RestUsageRoute& route, const RestUsagePath& usage) {
    std::string path = route.path;
    const std::size_t at = path.find("{usage}");
    return path.replace(at, std::strlen("{usage}"), usage.text);
}

// Resources whose logic is more than one command with the body as its arguments.
using RestCall = Json::Value (*)(RobotState&, const Json::Value& body, const std::string& tail);

struct RestCallRoute {
    const char* method;
    const char* path;
    RestCall call;
    RestReply reply;
};

// The line protocol reads the power figures in one record; this front has a resource for each.
Json::Value rest_power_member(RobotState& robot, const char* member) {
    // When the member is missing, for example because the answer is a failure status, the whole
    // answer is returned so rest_answer can map its status. When "isCharging" is present, the bare
    // boolean is returned, and kTruth passes it on unchanged because it is not a status.
    const Json::Value power = robot.answer("getpowerstatus", Json::Value());
    return power.isMember(member) ? power[member] : power;
}

// One reading travels here as its bare value, not as the line protocol's {"time", "value"}.
Json::Value rest_reading(const Json::Value& reading) {
    // For example {"time": t, "value": 3} becomes 3. Anything else, including a status object, is
    // returned as it is.
    return reading.isObject() && reading.isMember("value") ? reading["value"] : reading;
}

Json::Value rest_sensor_value(RobotState& robot, const Json::Value& body, const std::string&) {
    return rest_reading(robot.answer("getsensorvalue", body));
}

// Both ask the same resource: without a body every sensor's value by its id, with "sensors"
// the list of the ones asked for.
Json::Value rest_sensor_values(RobotState& robot, const Json::Value& body, const std::string&) {
    // Any non-null body goes whole to getsensorvaluesbyid, and its answer is not unwrapped reading
    // by reading.
    if (!body.isNull()) {
        return robot.answer("getsensorvaluesbyid", body);
    }
    const Json::Value values = robot.answer("getsensorvalues", Json::Value());
    // A failure status or a non-object answer is passed on as it is; only a map of readings gets
    // unwrapped.
    if (!values.isObject() || values.isMember("codestr")) {
        return values;
    }
    Json::Value readings(Json::objectValue);
    for (const std::string& id : values.getMemberNames()) {
        readings[id] = rest_reading(values[id]);
    }
    return readings;
}

// The version travels here as its bare text.
Json::Value rest_tvq_version(RobotState& robot, const Json::Value&, const std::string&) {
    const Json::Value version = robot.answer("gettvqversion", Json::Value());
    // Without a "tvq_version" member, for example on a failure status, the whole answer goes back
    // for rest_answer to map.
    return version.isMember("tvq_version") ? version["tvq_version"] : version;
}

Json::Value rest_corridor_boundaries(RobotState& robot, const Json::Value& body,
                                     const std::string&) {
    const Json::Value answer = robot.answer("getcorridorboundaries", body);
    // Same decoding as rest_get_lines: a non-string "lines" answer passes through, and packed
    // records become JSON line objects.
    if (!answer["lines"].isString()) {
        return answer;
    }
    Json::Value lines(Json::arrayValue);
    for (const SimLine& line : lines_from_records(decode_bytes(answer["lines"].asString()))) {
        lines.append(rest_line_json(line));
    }
    return lines;
}

// The command travels in the path, its arguments are the whole body.
Json::Value rest_diagnosis(RobotState& robot, const Json::Value& body, const std::string& tail) {
    // For example, POST "api/device/0000/diagnosis/subscription/unsubscribe" gives the command
    // "subscription/unsubscribe", because this prefix accepts deeper paths.
    Json::Value args(Json::objectValue);
    args["command"] = tail;
    args["args"] = body;
    return robot.answer("diagnosis", args);
}

// Scheduled tasks live only behind this front; a task that is not there is a missing resource.
Json::Value rest_not_found() {
    // rest_failure_status maps "not_found" to HTTP 404.
    return status_json("not_found");
}

// The whole tail must be a number. "12" gives 12. "12a" throws here because not every character
// was used. "abc" or an out-of-range number throws from stoi. The exceptions rise through the
// route call to rest_answer, which answers 400.
int rest_task_id(const std::string& tail) {
    std::size_t used = 0;
    const int id = std::stoi(tail, &used);
    if (used != tail.size()) {
        throw std::invalid_argument("not an id");
    }
    return id;
}

// Linear search for the first stored task whose "id" reads as `id`. A task without an "id" reads
// as 0.
std::vector<Json::Value>::iterator rest_find_task(RobotData& robot, int id) {
    return std::find_if(robot.scheduledTasks.begin(), robot.scheduledTasks.end(),
                        [id](const Json::Value& task) { return task["id"].asInt() == id; });
}

Json::Value rest_list_tasks(RobotState& robot, const Json::Value&, const std::string&) {
    return robot.withData([](RobotData& data) {
        // Builds a new array from the stored tasks inside withData and returns that array.
        Json::Value tasks(Json::arrayValue);
        for (const Json::Value& task : data.scheduledTasks) {
            tasks.append(task);
        }
        return tasks;
    });
}

Json::Value rest_add_task(RobotState& robot, const Json::Value& body, const std::string&) {
    // Rejected before the data is touched: a non-object body or a non-integral "id" becomes
    // invalid_arguments, and so 400.
    if (!body.isObject() || !body["id"].isIntegral()) {
        return status_json("invalid_arguments");
    }
    return robot.withData([&body](RobotData& data) {
        // A duplicate id answers a plain false. That is not a status, so the kTruth row replies
        // 200 with false.
        if (rest_find_task(data, body["id"].asInt()) != data.scheduledTasks.end()) {
            return Json::Value(false);  // the id is taken
        }
        // The whole body is stored as the task, with all its members.
        data.scheduledTasks.push_back(body);
        return Json::Value(true);
    });
}

Json::Value rest_get_task(RobotState& robot, const Json::Value&, const std::string& tail) {
    // A non-numeric id throws here and becomes 400 before the task list is searched.
    const int id = rest_task_id(tail);
    return robot.withData([id](RobotData& data) {
        const auto found = rest_find_task(data, id);
        // An unknown id answers the not_found status, and so HTTP 404.
        return found == data.scheduledTasks.end() ? rest_not_found() : *found;
    });
}

// The task in the path takes the body; the body's own id is the client's affair.
Json::Value rest_update_task(RobotState& robot, const Json::Value& body, const std::string& tail) {
    // The path id is parsed before the body is checked, so a bad id gives 400 even when the body
    // is valid.
    const int id = rest_task_id(tail);
    if (!body.isObject()) {
        return status_json("invalid_arguments");
    }
    return robot.withData([id, &body](RobotData& data) {
        const auto found = rest_find_task(data, id);
        // On a match the stored record is replaced whole. If the body's "id" differs from the
        // path's, later lookups find the task under the body's id and no longer under the path's.
        if (found == data.scheduledTasks.end()) {
            return rest_not_found();
        }
        *found = body;
        return body;
    });
}

Json::Value rest_delete_task(RobotState& robot, const Json::Value&, const std::string& tail) {
    const int id = rest_task_id(tail);
    return robot.withData([id](RobotData& data) {
        const auto found = rest_find_task(data, id);
        if (found == data.scheduledTasks.end()) {
            // An unknown id answers a plain false, so the kTruth row replies 200 with false, not
            // 404.
            return Json::Value(false);
        }
        data.scheduledTasks.erase(found);
        return Json::Value(true);
    });
}

// The rows ending in "/" take a task id or a diagnosis command as their tail in the second pass;
// the list and add rows match exactly in the first pass.
const RestCallRoute kRestCallRoutes[] = {
    {"GET", "api/device/0000/scheduled-tasks", rest_list_tasks, kDoc},
    {"POST", "api/device/0000/scheduled-tasks", rest_add_task, kTruth},
    {"GET", "api/device/0000/scheduled-tasks/", rest_get_task, kDoc},
    {"PUT", "api/device/0000/scheduled-tasks/", rest_update_task, kDoc},
    {"DELETE", "api/device/0000/scheduled-tasks/", rest_delete_task, kTruth},
    {"GET", "systemresource/batterypercentage",
     [](RobotState& robot, const Json::Value&, const std::string&) {
         // The same getpowerstatus answer, reduced to one member by rest_power_member.
         return rest_power_member(robot, "batteryPercentage");
     },
     kDoc},
    {"GET", "systemresource/charging",
     [](RobotState& robot, const Json::Value&, const std::string&) {
         return rest_power_member(robot, "isCharging");
     },
     kTruth},
    {"GET", "systemresource/dc",
     [](RobotState& robot, const Json::Value&, const std::string&) {
         return rest_power_member(robot, "isDCConnected");
     },
     kTruth},
    {"GET", "systemresource/boardtemperature",
     [](RobotState&, const Json::Value&, const std::string&) { return Json::Value(36); }, kDoc},
    {"GET", "impactsensor/sensorvalues", rest_sensor_values, kDoc},
    {"GET", "impactsensor/sensorvalue", rest_sensor_value, kDoc},
    {"GET", "systemresource/tvqversion", rest_tvq_version, kDoc},
    {"POST", "systemresource/:search_boundaries", rest_corridor_boundaries, kDoc},
    {"POST", "api/device/0000/diagnosis/", rest_diagnosis, kDoc},
};

// Only a pattern that ends in '/' takes a further segment; an empty pattern never does.
bool rest_is_prefix(const std::string& pattern) {
    return !pattern.empty() && pattern.back() == '/';
}

// Sensor topics and diagnosis commands name deeper resources (a topic such as
// "sensors/3/flatten_depth_camera_scan", a command such as "subscription/unsubscribe"): these
// prefixes take every segment that follows, not just one.
bool rest_takes_deeper_paths(const std::string& pattern) {
    // These are the only two prefixes whose tail may itself contain '/'.
    return pattern == "sensor/data/" || pattern == "api/device/0000/diagnosis/";
}

// Exact patterns match in the first pass, patterns that take one more segment in the second.
bool rest_path_matches(const std::string& pattern, const std::string& path, bool segmentPass,
                       std::string& tail) {
    // First pass: only patterns without a trailing '/', compared whole; `tail` is left untouched.
    if (!segmentPass) {
        return !rest_is_prefix(pattern) && path == pattern;
    }
    // Second pass: the path must be longer than the prefix and start with it, and the rest must
    // have no '/' unless the prefix takes deeper paths. So "locationprovider/homedocks/a/b" fails,
    // while "sensor/data/sensors/3/flatten_depth_camera_scan" matches with tail
    // "sensors/3/flatten_depth_camera_scan". A path equal to the prefix fails the length check.
    if (!rest_is_prefix(pattern) || path.size() <= pattern.size() ||
        path.compare(0, pattern.size(), pattern) != 0 ||
        (path.find('/', pattern.size()) != std::string::npos &&
         !rest_takes_deeper_paths(pattern))) {
        return false;
    }
    // Decoding happens after the '/' check, so an encoded "%2F" inside one segment does not split
    // it but appears as '/' in the tail.
    tail = percent_decode(path.substr(pattern.size()));
    return true;
}

// At most one of route, usageRoute and callRoute is set, and usage is set together with
// usageRoute. When all three are null nothing matched. The tail is filled only by a second-pass
// match.
struct RestMatch {
    const RestRoute* route = nullptr;
    const RestUsageRoute* usageRoute = nullptr;
    const RestUsagePath* usage = nullptr;
    const RestCallRoute* callRoute = nullptr;
    std::string tail;
};

RestMatch rest_lookup(const std::string& method, const std::string& path) {
    RestMatch match;
    // The exact pass covers all three tables before any prefix pattern is tried, so an exact row
    // beats a prefix row in any table. Within a pass, plain rows come first, then call rows, then
    // usage rows.
    for (const bool segmentPass : {false, true}) {
        for (const RestRoute& route : kRestRoutes) {
            if (method == route.method &&
                rest_path_matches(route.path, path, segmentPass, match.tail)) {
                match.route = &route;
                return match;
            }
        }
        for (const RestCallRoute& route : kRestCallRoutes) {
            if (method == route.method &&
                rest_path_matches(route.path, path, segmentPass, match.tail)) {
                match.callRoute = &route;
                return match;
            }
        }
        for (const RestUsageRoute& route : kRestUsageRoutes) {
            for (const RestUsagePath& usage : kRestUsagePaths) {
                // The method is compared first in the condition, but the concrete usage path is
                // still built for every usage of every usage row.
                if (method == route.method && rest_path_matches(rest_usage_path(route, usage), path,
                                                                segmentPass, match.tail)) {
                    match.usageRoute = &route;
                    match.usage = &usage;
                    return match;
                }
            }
        }
    }
    // Nothing matched: all pointers stay null, and rest_answer replies 404.
    return match;
}

Json::Value rest_args(RestArgs kind, const Json::Value& body, const std::string& tail) {
    Json::Value args(Json::objectValue);
    switch (kind) {
        case RestArgs::body:
            // The body as it came; it is null when the request had no body, because rest_answer
            // leaves the document null for an empty body.
            return body;
        case RestArgs::value:
            args["value"] = body;
            return args;
        case RestArgs::kind:
            args["kind"] = body;
            return args;
        case RestArgs::tail:
            // The tail becomes a JSON string, so "5" is sent as "5", not as the number 5.
            return Json::Value(tail);
        case RestArgs::array:
            return body.isNull() ? Json::Value(Json::arrayValue) : body;
    }
    // Reached only for a value outside the listed enumerators.
    return body;
}

// The HTTP status of a line-protocol status that is not success; 0 for a success.
unsigned rest_failure_status(const Json::Value& answer) {
    // Answers that are not status objects, such as arrays, numbers, booleans or objects without a
    // string "codestr", count as success.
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
    // "unsupported_command" and "not_found" give 404; any other code that is not "done" gives 500.
    return codestr == "unsupported_command" || codestr == "not_found" ? 404 : 500;
}

// The map package's binary form: two flag bytes, type and kind, then the bitmap, little-endian.
void rest_put_u32(std::string& bytes, std::uint32_t value) {
    // Low byte first: 0x01020304 is appended as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8) {
        bytes += static_cast<char>((value >> shift) & 0xffu);
    }
}
void rest_put_f32(std::string& bytes, float value) {
    std::uint32_t word = 0;
    // memcpy moves the float's bit pattern into an integer unchanged, so the float is written with
    // the same byte order as a u32.
    std::memcpy(&word, &value, sizeof word);
    rest_put_u32(bytes, word);
}

// Reads the package front to back in little-endian order from a string it holds by reference, so
// the string must outlive the reader. Every read checks the remaining length first and throws
// std::invalid_argument when it is short; rest_map_package_answer turns that into 400.
class RestPackageReader {
public:
    explicit RestPackageReader(const std::string& bytes) : bytes_(bytes) {}
    std::uint8_t byte() {
        need(1);
        return static_cast<std::uint8_t>(bytes_[at_++]);
    }
    std::uint32_t u32() {
        need(4);
        std::uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            // Reverses rest_put_u32: the bytes 04 03 02 01 give 0x01020304.
            value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes_[at_++])) << shift;
        }
        return value;
    }
    float f32() {
        const std::uint32_t word = u32();
        float value = 0.0f;
        std::memcpy(&value, &word, sizeof value);
        return value;
    }
    std::vector<std::uint8_t> bytes(std::uint32_t count) {
        need(count);
        // need has already checked `count`, so both iterators stay within the string.
        std::vector<std::uint8_t> read(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                                       bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
        at_ += count;
        return read;
    }
    // Lets the caller reject a package that has bytes left over after the bitmap.
    bool atEnd() const { return at_ == bytes_.size(); }

private:
    void need(std::size_t count) const {
        // at_ only advances after need succeeds, so it never passes size() and this subtraction
        // cannot wrap.
        if (bytes_.size() - at_ < count) {
            throw std::invalid_argument("the package is cut short");
        }
    }
    const std::string& bytes_;
    std::size_t at_ = 0;
};

// GET on the map answers the stored bitmap of the kind the JSON package asks for.
RestAnswer rest_get_map(RobotState& robot, const Json::Value& package) {
    RestAnswer reply;
    // `package` is const, so ["type"] adds no member. A package without "type" reads as 0 and
    // passes, but "kind" must be integral.
    if (!package.isObject() || !package["kind"].isIntegral() || package["type"].asInt() != 0) {
        reply.status = 400;
        return reply;
    }
    const int kind = package["kind"].asInt();
    // A kind with no stored bitmap is answered with a default SimBitmap rather than an error.
    const SimBitmap bitmap = robot.bitmap(kind).value_or(SimBitmap());
    reply.binary = true;
    reply.bytes += '\x01';  // has a map
    reply.bytes += '\x00';  // not partial
    // Type 0 is the only type rest_map_package_answer accepts, so a map read here can be posted
    // back as it is.
    rest_put_u32(reply.bytes, 0);
    rest_put_u32(reply.bytes, static_cast<std::uint32_t>(kind));
    rest_put_f32(reply.bytes, bitmap.realX);
    rest_put_f32(reply.bytes, bitmap.realY);
    rest_put_u32(reply.bytes, static_cast<std::uint32_t>(bitmap.width));
    rest_put_u32(reply.bytes, static_cast<std::uint32_t>(bitmap.height));
    rest_put_f32(reply.bytes, bitmap.resolution);
    // The cell count comes before the cells, matching reader.bytes(reader.u32()) on the reading
    // side.
    rest_put_u32(reply.bytes, static_cast<std::uint32_t>(bitmap.cells.size()));
    reply.bytes.append(bitmap.cells.begin(), bitmap.cells.end());
    return reply;
}

// The robot's answer by the matched row; `mode` says how it becomes the reply.
Json::Value rest_call_robot(RobotState& robot, const RestMatch& match, const Json::Value& document,
                            RestReply& mode) {
    // At least one match pointer must be set; rest_answer checks this before calling, because with
    // all three null the last branch would dereference a null usageRoute.
    if (match.route != nullptr) {
        mode = match.route->reply;
        return robot.answer(match.route->command,
                            rest_args(match.route->args, document, match.tail));
    }
    if (match.callRoute != nullptr) {
        mode = match.callRoute->reply;
        return match.callRoute->call(robot, document, match.tail);
    }
    mode = match.usageRoute->reply;
    return match.usageRoute->call(robot, *match.usage, document, match.tail);
}

}  // namespace

// Decodes %XX escapes in either letter case: "a%20b" becomes "a b" and "%41" becomes "A". A '%'
// without two hex digits after it, as in "%4" or "%zz", is copied literally, and '+' is left as it
// is.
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
        // at + 2 < size guarantees both digits exist before they are read.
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

// Accepts only POST "locationprovider/map", whose body is a raw binary package rather than JSON;
// every other method or path answers 404. The layout is the one rest_get_map writes.
RestAnswer rest_map_package_answer(RobotState& robot, const std::string& method,
                                   const std::string& path, const std::string& body) {
    RestAnswer reply;
    if (method != "POST" || path != "locationprovider/map") {
        reply.status = 404;
        return reply;
    }
    try {
        RestPackageReader reader(body);
        const bool hasMap = reader.byte() != 0;
        reader.byte();  // partial: the simulator replaces the whole map either way
        const std::uint32_t type = reader.u32();
        const auto kind = static_cast<int>(reader.u32());
        // Checked only after type and kind are read, so a package shorter than those fields fails
        // as "cut short" first.
        if (!hasMap || type != 0) {
            throw std::invalid_argument("only bitmap packages are kept");
        }
        SimBitmap bitmap;
        bitmap.realX = reader.f32();
        bitmap.realY = reader.f32();
        bitmap.width = static_cast<std::int32_t>(reader.u32());
        bitmap.height = static_cast<std::int32_t>(reader.u32());
        bitmap.resolution = reader.f32();
        // The count comes from the package itself; need rejects a count larger than the bytes left
        // before the vector is built.
        bitmap.cells = reader.bytes(reader.u32());
        // For example, width 3 and height 2 need exactly 6 cells with nothing after them. Negative
        // sizes are rejected before the multiplication.
        if (!reader.atEnd() || bitmap.width < 0 || bitmap.height < 0 ||
            bitmap.cells.size() !=
                static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height)) {
            throw std::invalid_argument("the bitmap does not add up");
        }
        // Stored only after every check has passed, so a rejected package leaves the kind's
        // previous bitmap in place.
        robot.setBitmap(kind, bitmap);
    } catch (const std::exception&) {
        reply.status = 400;
        return reply;
    }
    // A successful upload answers true.
    reply.body = true;
    return reply;
}

RestAnswer rest_answer(RobotState& robot, const std::string& method, const std::string& path,
                       const std::string& body) {
    RestAnswer reply;
    // GET on the map is checked before the tables and goes to rest_get_map. Its body must parse as
    // a JSON package even though the method is GET.
    if (method == "GET" && path == "locationprovider/map") {
        Json::Value package;
        if (!parse_json(body, package)) {
            reply.status = 400;
            return reply;
        }
        return rest_get_map(robot, package);
    }
    const RestMatch match = rest_lookup(method, path);
    if (match.route == nullptr && match.usageRoute == nullptr && match.callRoute == nullptr) {
        reply.status = 404;
        return reply;
    }
    Json::Value document;
    // An empty body leaves the document null. RestArgs::array turns that into an empty array, and
    // rest_sensor_values reads it as "no body".
    if (!body.empty() && !parse_json(body, document)) {
        reply.status = 400;
        return reply;
    }
    Json::Value answer;
    RestReply mode = RestReply::document;
    // Any exception from a route, such as from rest_task_id, stoul or the line parsing, becomes
    // invalid_arguments and so HTTP 400.
    try {
        answer = rest_call_robot(robot, match, document, mode);
    } catch (const std::exception&) {
        answer = status_json("invalid_arguments");
    }
    // A failure replies with its HTTP status and the status object as the body, whatever the row's
    // reply mode.
    reply.status = rest_failure_status(answer);
    if (reply.status != 0) {
        reply.body = answer;
        return reply;
    }
    reply.status = 200;
    // Read through a constant: the other operator[] would add the member it looks for.
    const Json::Value& result = answer;
    const bool isStatus = result.isObject() && result["codestr"].isString();
    switch (mode) {
        case RestReply::document:
            reply.body = answer;
            break;
        case RestReply::truth:
            // Non-status answers, such as the plain booleans from the task and power routes, pass
            // through unchanged.
            reply.body = isStatus ? Json::Value(result["code"].asInt() != 0) : answer;
            break;
        // No body is set, but the status stays 200.
        case RestReply::none:
            break;
    }
    return reply;
}

// Lists "GET locationprovider/map" first, then every plain row and call row, then every usage row
// expanded for each usage (9 rows × 7 usages = 63 names). Prefix patterns keep their trailing '/'.
std::vector<std::string> rest_route_names() {
    std::vector<std::string> names{"GET locationprovider/map"};
    for (const RestRoute& route : kRestRoutes) {
        names.push_back(std::string(route.method) + " " + route.path);
    }
    for (const RestCallRoute& route : kRestCallRoutes) {
        names.push_back(std::string(route.method) + " " + route.path);
    }
    for (const RestUsageRoute& route : kRestUsageRoutes) {
        for (const RestUsagePath& usage : kRestUsagePaths) {
            names.push_back(std::string(route.method) + " " + rest_usage_path(route, usage));
        }
    }
    return names;
}

}  // namespace vexa::test::sim::detail
