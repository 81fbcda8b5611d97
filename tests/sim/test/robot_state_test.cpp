// The simulated robot's answers, without sockets: every command of the protocol gets a reply of
// its result's shape, and what one command changes another reads back.
#include "sim/robot_state.h"

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/commands.h"
#include "sim/detail/robot_data.h"
#include "sim/detail/wire_forms.h"
#include "support/json_values.h"

namespace vexa::test::sim {
namespace {

using vexa::test::parse_json;

// Compact text, so that comparisons do not trip over JsonCpp's signed and unsigned integers.
std::string text(const Json::Value& value) {
    return detail::compact_json(value);
}

// How a client decodes the result: the status rule first, then the shape of the value.
enum class Shape {
    done,      // status object, code 0 "done": success without a value
    truth,     // a truth value: a status object with a non-zero code, or a JSON boolean
    object,    // a record
    optional,  // an object with "optional"
    action,    // a motion start's record
    // This one and the three below check only the JSON type of the value.
    array,
    string,
    integer,
    real,
};

// Only an object with both code and codestr counts as a status, so an actionstatus reply such as
// {"code":1} counts as a record.
bool is_status(const Json::Value& result) {
    return result.isObject() && result.isMember("code") && result.isMember("codestr");
}

::testing::AssertionResult has_shape(const Json::Value& result, Shape shape) {
    // The status rule comes before any shape: a code of 0 with any codestr but "done", as in
    // {"code":0,"codestr":"unsupported_command"}, fails every row with its own message.
    if (is_status(result) && result["code"].asUInt() == 0 &&
        result["codestr"].asString() != "done") {
        return ::testing::AssertionFailure() << "failure status " << result.toStyledString();
    }
    bool ok = false;
    switch (shape) {
        case Shape::done:
            // Any code-0 status that gets this far says "done".
            ok = is_status(result) && result["code"].asUInt() == 0;
            break;
        case Shape::truth:
            // A boolean passes whether true or false, and so does any non-zero code; only the form
            // of the answer is checked, not whether it says yes.
            ok = result.isBool() || (is_status(result) && result["code"].asUInt() != 0);
            break;
        case Shape::object:
            // A status reply is refused where a record is expected, so a command that answers a
            // bare status fails an object row.
            ok = result.isObject() && !is_status(result);
            break;
        case Shape::optional:
            // Only the member's presence is checked; {"optional":false} passes.
            ok = result.isObject() && result.isMember("optional");
            break;
        case Shape::action:
            // Each field is type-checked; "id" and "timestamp" must be unsigned in JsonCpp's
            // sense, so a negative number fails.
            ok = result.isObject() && result["id"].isUInt() && result["timestamp"].isUInt() &&
                 result["action_name"].isString() && result["action_type"].isInt();
            break;
        case Shape::array:
            ok = result.isArray();
            break;
        case Shape::string:
            ok = result.isString();
            break;
        case Shape::integer:
            ok = result.isInt();
            break;
        case Shape::real:
            ok = result.isDouble();
            break;
    }
    if (ok) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "unexpected shape " << result.toStyledString();
}

// One row of the shape table: a command, its arguments as JSON text and the shape its result must
// take.
struct CommandCase {
    const char* command;
    std::string args;  // JSON text as the kit sends it
    Shape shape;
};

// A full six-field pose, used alone for the pose commands and inside the dock, POI and occupancy
// arguments; its yaw of 0.5 is read back by later tests.
const char* const kPose = R"({"x":1,"y":2,"z":0,"yaw":0.5,"pitch":0,"roll":0})";

// One row per command of the protocol, with arguments of the form the kit sends. Actions started
// here have ids from 1 on (moveto is the first).
const std::vector<CommandCase>& command_cases() {
    // A pose entry named "dock"; the rows that add or edit it come before the erase rows naming
    // "dock", so those name an entry that is there.
    static const std::string entry =
        std::string(R"({"name":"dock","tags":[],"flags":0,"metadata":null,"pose":)") + kPose + "}";
    // A 1 m by 2 m rectangle at the origin, for relocalisation and the discrepancy monitor areas.
    static const std::string rect = R"({"x":0,"y":0,"width":1,"height":2})";
    // A forbidden-area record with id 0 whose rect runs from (0,0) to (2,0) with a halfwidth of 1.
    static const std::string area =
        R"({"id":0,"rect":{"sx":0,"sy":0,"ex":2,"ey":0,"halfwidth":1},"usage":"forbidden_area","metadata":null})";
    // Asks for the whole kind-0 map, with no area.
    static const std::string package = R"({"type":0,"kind":0,"partially":false})";
    // A whole 1 by 1 upload for kind 5 with empty map_data; it is also the map half of the
    // setmapandpose row.
    static const std::string mapPackage =
        R"({"type":0,"kind":5,"partially":false,"map":{"type":0,"real_x":0,"real_y":0,"dimension_x":1,"dimension_y":1,"resolution":0.05,"map_data":"","timestamp":3}})";
    // One line record with id 4, encoded and quoted as JSON text; clearwallbyid and removelinebyid
    // name id 4 after the add rows have stored it.
    static const std::string oneLine =
        "\"" + detail::encode_bytes(detail::line_records({{0, 0, 1, 1, 4}})) + "\"";
    // Rows run in this order on one robot, so earlier rows set what later ones read: moveto starts
    // action 1 for the id-1 rows, setsystemparameter stores "p" for getsystemparameter, and
    // addpoioncurrentpose adds "here" for querypoi.
    static const std::vector<CommandCase> cases = {
        {"moveto", R"({"points":[[1.0,2.0]],"options":{}})", Shape::action},
        {"enterelevator", R"({"options":{},"elevatorID":"e1"})", Shape::action},
        {"leaveelevator", R"({"options":{},"elevatorID":"e1","target":{"x":1,"y":1,"z":0}})",
         Shape::action},
        {"backupaftermovetotag", R"({"options":{}})", Shape::action},
        {"sweepspot", R"({"point":{"x":1,"y":1,"z":0}})", Shape::action},
        {"moveby", R"({"direction":1,"options":{}})", Shape::action},
        {"rotateto", R"({"angle":1.5,"options":{}})", Shape::action},
        {"rotate", R"({"angle":1.5,"options":{}})", Shape::action},
        {"recoverlocalization", (R"({"area":)" + rect + R"(,"options":{}})"), Shape::action},
        {"recoverlocalizationbydock", "null", Shape::action},
        {"velocitycontrol", "\"enable\"", Shape::action},
        {"getcurrentaction", "null", Shape::action},
        {"startsweep", "null", Shape::action},
        {"backhome", "null", Shape::action},
        {"startregionsweep", R"({"options":{}})", Shape::action},
        {"startfollowpathsweep", R"({"path":{"path_points":[[1,2]]}})", Shape::action},
        {"startfollowpathssweep", R"({"paths":[]})", Shape::action},
        {"movetotag", (std::string(R"({"tagPose":{"tagIds":[],"pose":)") + kPose + "}}"),
         Shape::action},
        // Status, stage and run time of action 1.
        {"actionstatus", R"({"id":1})", Shape::object},
        {"actionstage", R"({"id":1})", Shape::string},
        {"getactionreason", R"({"id":1})", Shape::string},
        {"getruntime", R"({"id":1})", Shape::integer},
        {"getsweeptimebyid", R"({"id":1})", Shape::integer},
        {"getsweepareabyid", R"({"id":1})", Shape::real},
        {"getremainingpath", R"({"id":1})", Shape::object},
        {"getremainingmilestones", R"({"id":1})", Shape::object},
        {"setvelocity", R"({"id":1,"vx":0.5,"vy":0.0,"omega":0.25})", Shape::done},
        {"pauseaction", R"({"id":1})", Shape::done},
        {"resumeaction", R"({"id":1})", Shape::done},
        {"cancelaction", R"({"id":1})", Shape::done},
        // Commands without a value.
        {"publishauxiliarypose", (std::string(R"({"source":"uwb","pose":)") + kPose + "}"),
         Shape::done},
        {"setneighborrobots", "[]", Shape::done},
        {"wakeup", "null", Shape::done},
        {"hibernate", "null", Shape::done},
        {"startcalibration", R"({"calibration_type":1})", Shape::done},
        {"stopclabration", "null", Shape::done},
        {"clearrobothealth", "3", Shape::done},
        {"heartbeat", R"({"operation":"refresh","token":1})", Shape::done},
        {"voicerespond", "null", Shape::done},
        {"sendinternalevent", R"({"internal_event":1,"args":null})", Shape::done},
        {"insertregions",
         R"({"regions":[{"id":7,"label":"a","points":[],"rad":0,"type":0,"number":0}]})",
         Shape::done},
        {"updateregions", R"({"regions":[]})", Shape::done},
        {"removeregions", R"({"ids":[5]})", Shape::done},
        {"startfwupgrade", (R"({"binary":)" + oneLine + "}"), Shape::done},
        {"publishsensordata", R"({"topic":"t","datatype":"d","data":{}})", Shape::done},
        {"resetlidartweakresult", "null", Shape::done},
        {"cancellidartweak", "null", Shape::done},
        {"lidarextrinsiccalibrationstart", "null", Shape::done},
        {"makeobservation", R"({"pose":{"timestamp":"1"}})", Shape::done},
        {"makekeyframeobservation", R"({"pose":{"id":"1"}})", Shape::done},
        {"recoverlocalizationbymanual", (R"({"area":)" + rect + R"(,"options":{}})"), Shape::done},
        {"abortmanualrelocalizaiton", "null", Shape::done},
        // Commands with a truth value.
        {"clearmap", "10", Shape::truth},
        {"setpose", kPose, Shape::truth},
        {"getlocalization", "null", Shape::truth},
        {"setlocalization", R"({"value":false})", Shape::truth},
        {"getupdate", R"({"kind":0})", Shape::truth},
        {"setupdate", R"({"value":true,"kind":0})", Shape::truth},
        {"getloopclosure", "null", Shape::truth},
        {"setloopclosure", R"({"value":true})", Shape::truth},
        {"sethomepose", kPose, Shape::truth},
        {"sethomedocks", ("[" + entry + "]"), Shape::truth},
        {"edithomedock", entry, Shape::truth},
        {"erasehomedock", "\"dock\"", Shape::truth},
        {"clearhomedocks", "null", Shape::truth},
        {"updaterobotfloorstatus", R"({"building":"b","floor":"1"})", Shape::truth},
        {"searchelevatorpath", R"({"elevatorID":"e1","timeout":5})", Shape::truth},
        {"checkoccupied", (std::string(R"({"kinds":1,"pose":)") + kPose + "}"), Shape::truth},
        {"cancelremotepathfinder", "null", Shape::truth},
        {"setmovementenable", R"({"value":true})", Shape::truth},
        {"getmovementenable", "null", Shape::truth},
        {"restartmodule", R"({"restartMode":1})", Shape::truth},
        {"confignetwork", R"({"networkmode":1,"option":null})", Shape::truth},
        {"setsystemparameter", R"({"param":"p","value":"v"})", Shape::truth},
        {"updatebinaryconfig", R"({"config_to_update":{"a":1}})", Shape::truth},
        {"updaterobotconfig", R"({"custom_config":{"b":2}})", Shape::truth},
        {"setprivateconfig", R"({"type":2,"id":"x","config":{"c":3}})", Shape::truth},
        {"addrectanglearea", (R"({"usage":"forbidden_area","area":)" + area + "}"), Shape::truth},
        {"editrectanglearea", (R"({"usage":"forbidden_area","area":)" + area + "}"), Shape::truth},
        {"addrectangleareas", (R"({"usage":"forbidden_area","areas":[)" + area + "]}"),
         Shape::truth},
        {"removerectangleareabyids", R"({"usage":"forbidden_area","ids":[1]})", Shape::truth},
        {"clearrectangleareas", R"({"usage":"forbidden_area"})", Shape::truth},
        {"addwall", (R"({"usage":"virtual_wall","line":)" + oneLine + "}"), Shape::truth},
        {"addline", (R"({"usage":"virtual_track","line":)" + oneLine + "}"), Shape::truth},
        {"addwalls", (R"({"usage":"virtual_wall","lines":)" + oneLine + "}"), Shape::truth},
        {"addlines", (R"({"usage":"virtual_track","lines":)" + oneLine + "}"), Shape::truth},
        {"moveline", (R"({"usage":"virtual_track","line":)" + oneLine + "}"), Shape::truth},
        {"movelines", (R"({"usage":"virtual_track","lines":)" + oneLine + "}"), Shape::truth},
        {"clearwallbyid", R"({"usage":"virtual_wall","id":4})", Shape::truth},
        {"removelinebyid", R"({"usage":"virtual_track","id":4})", Shape::truth},
        {"clearwalls", "null", Shape::truth},
        {"clearlines", R"({"usage":"schedule_area"})", Shape::truth},
        {"addmapdiscrepancymonitorarea", rect, Shape::truth},
        {"addmapdiscrepancymonitorareas", ("[" + rect + "]"), Shape::truth},
        {"removemapdiscrepancymonitorareas", ("[" + rect + "]"), Shape::truth},
        {"clearmapdiscrepancymonitorareas", "null", Shape::truth},
        {"setpois", R"({"payload":null})", Shape::truth},
        {"addpoi", entry, Shape::truth},
        {"editpoi", entry, Shape::truth},
        {"erasepoi", "\"dock\"", Shape::truth},
        {"clearpois", "null", Shape::truth},
        {"adjustpois", "null", Shape::truth},
        {"startfirmwareupdate", "null", Shape::truth},
        {"setsensorsmaskctrldata",
         R"({"mask_ctrl_data":[{"id":1,"isAlways":true,"isEnabled":false}]})", Shape::truth},
        {"shutdownostrivan", R"({"ostrivan_shutdown_param":{}})", Shape::truth},
        {"acceptlidartweakresult", "null", Shape::truth},
        {"setmappingstatus", R"({"status":2})", Shape::truth},
        {"updatepose", R"({"poses":[]})", Shape::truth},
        {"updatekeyframepose", R"({"poses":{"key_frame_poses":""}})", Shape::truth},
        {"setdepthcameraextrinsics", R"({"payload":null})", Shape::truth},
        {"setmapdata", mapPackage, Shape::truth},
        {"setmapandpose", ("[" + mapPackage + "," + kPose + "]"), Shape::truth},
        // Commands with a typed result.
        {"getmapkinds", "null", Shape::array},
        {"getlocation", "null", Shape::object},
        {"serachattainabletarget",
         R"({"start":{"x":0,"y":0,"z":0},"end":{"x":1,"y":1,"z":0},"serachdistance":0.1})",
         Shape::object},
        {"getpose", "null", Shape::object},
        {"getlocalizationquality", "null", Shape::integer},
        {"getauxlocation", "null", Shape::object},
        {"gethomepose", "null", Shape::optional},
        {"gethomedocks", "null", Shape::array},
        {"addhomedock", entry, Shape::object},
        {"registerhomedock", R"({"metadata":null})", Shape::object},
        {"addpoioncurrentpose", R"({"name":"here","metadata":{"k":"v"}})", Shape::object},
        {"getauxlocalizationstatus", R"({"source":1})", Shape::object},
        {"getimuinrobotcoordinate", "null", Shape::optional},
        {"getrobotfloorstatus", "null", Shape::optional},
        {"searchpath", R"({"target":{"x":1,"y":1,"z":0},"timeout":5})", Shape::object},
        {"getrobottrack", R"({"count":5})", Shape::object},
        {"getpaintedsweeppath", "null", Shape::object},
        {"getsystemparameter", R"({"param":"p"})", Shape::string},
        {"getbinaryconfig", "null", Shape::string},
        {"getrobotconfig", "null", Shape::string},
        {"getrobotfeaturesinfo", "null", Shape::string},
        {"getsweeparea", "null", Shape::real},
        {"getdynamicobstacledistance", "null", Shape::real},
        {"getelevatoridlist", "null", Shape::array},
        {"enumsupportedmotionstrategies", "null", Shape::array},
        {"getelevatorschedulingposes", R"({"elevatorID":"e1","doorflag":"front"})", Shape::array},
        {"getposerelationtoelevator", R"({"elevatorID":"e1","relationCalcFlag":"center"})",
         Shape::string},
        {"getmanualrelocalizaitonstatus", "null", Shape::object},
        {"dotaskdispatch", R"({"passpoints":null})", Shape::array},
        {"searchpathbyremote",
         R"({"begin":{"x":0,"y":0,"z":0},"end":{"x":1,"y":0,"z":0},"map_is_update":false})",
         Shape::object},
        {"getsystemresource", "null", Shape::object},
        {"getpowerstatus", "null", Shape::object},
        {"gettvqversion", "null", Shape::object},
        {"getlaserscan", "null", Shape::object},
        {"getdeviceinfo", "null", Shape::object},
        {"getimuthreshtesth", "null", Shape::object},
        {"getimurawdata", "null", Shape::object},
        {"getrobothealth", "null", Shape::object},
        {"getnetworkstatus", "null", Shape::object},
        {"heartbeat", R"({"operation":"start","timeout":1000})", Shape::integer},
        {"heartbeat", R"({"operation":"synctime"})", Shape::string},
        {"diagnosis", R"({"command":"list","args":null})", Shape::object},
        {"getstatistics", R"({"option":1})", Shape::real},
        {"getstatistics", R"({"option":3})", Shape::integer},
        {"customer_log", R"({"command":"read","args":{}})", Shape::object},
        {"getprivateconfig", "2", Shape::object},
        {"getoperationauditlogs", "null", Shape::array},
        {"sendandrecvuserdefinedcbusmessage", R"({"payload":""})", Shape::object},
        {"getrectangleareas", R"({"usage":"forbidden_area"})", Shape::array},
        {"getcorridorboundaries", R"({"min_length":1.0,"max_distance":2.0})", Shape::object},
        {"getwalls", "null", Shape::object},
        {"getlines", R"({"usage":"virtual_track"})", Shape::object},
        {"getmapdiscrepancymonitorareas", "null", Shape::array},
        {"getpois", "null", Shape::object},
        {"gettagpose", "null", Shape::optional},
        {"querypoi", "\"here\"", Shape::object},
        {"queryclosestpoi", kPose, Shape::object},
        {"getsensors", "null", Shape::array},
        {"getsensorvalues", "null", Shape::object},
        {"getsensorvaluesbyid", R"({"sensors":[1,2]})", Shape::array},
        {"getsensorvalue", R"({"sensorId":1})", Shape::object},
        {"getfirmwareinfo", "null", Shape::object},
        {"getfirmwareprogress", "null", Shape::object},
        {"getregions", "null", Shape::array},
        {"getsweepingregions", "null", Shape::array},
        {"getpaintedsweeppaths", "null", Shape::array},
        {"getdisabledsensorsmaskdata", "null", Shape::array},
        {"getsensorsbriefinfo", "null", Shape::array},
        {"beginlidarautotweak", "null", Shape::integer},
        {"getlidarautotweakstatus", "null", Shape::integer},
        {"lidarextrinsiccalibrationdone", "null", Shape::object},
        {"getcameraimage", R"({"camera_type":0})", Shape::string},
        {"getmappingstatus", "null", Shape::integer},
        {"querylocalization", "null", Shape::array},
        {"getauxiliarylocationinfo", "null", Shape::object},
        {"getauxiliaryevents", "null", Shape::array},
        {"getdepthcamerafeatures", "null", Shape::array},
        {"getdepthcamerainfos", "null", Shape::object},
        {"getmapdata", package, Shape::object},
        {"getknownarea", package, Shape::object},
    };
    return cases;
}

TEST(RobotStateTest, EveryCommandIsAnsweredInItsResultsShape) {
    RobotState robot;
    // One robot answers every row in order, so each row's state carries over to the next; the
    // streamed name points to the failing row, though repeated commands such as heartbeat print
    // alike.
    for (const CommandCase& c : command_cases()) {
        EXPECT_TRUE(has_shape(robot.answer(c.command, parse_json(c.args)), c.shape)) << c.command;
    }
}

// The table names some commands more than once, as heartbeat and getstatistics; the comparison
// ignores repeats, so only missing or unlisted names fail here.
TEST(RobotStateTest, ShapeCasesCoverEveryListedCommand) {
    std::vector<std::string> commands;
    for (const CommandCase& c : command_cases()) {
        commands.push_back(c.command);
    }
    EXPECT_EQ(differences_from_commands(commands), "");
}

// A command with two rows would answer from the first only; the second would hide unnoticed.
TEST(RobotStateTest, CommandTableAnswersEveryListedCommandFromOneRow) {
    // The names of the answering table itself; repeats are looked for separately below because the
    // comparison ignores them.
    const std::vector<std::string> table = detail::command_names();
    EXPECT_EQ(differences_from_commands(table), "");
    std::set<std::string> seen;
    std::vector<std::string> repeated;
    for (const std::string& command : table) {
        // insert answers false for a name already seen, so a name in three rows is reported twice.
        if (!seen.insert(command).second) {
            repeated.push_back(command);
        }
    }
    EXPECT_EQ(repeated, std::vector<std::string>());
}

TEST(RobotStateTest, CommandListComparisonNamesMissingAndUnlistedCommands) {
    // The listed commands from kCommands, in their order.
    const std::vector<std::string> listed(std::begin(kCommands), std::end(kCommands));
    std::vector<std::string> lacking = listed;
    // Drops the second listed name.
    lacking.erase(lacking.begin() + 1);
    std::vector<std::string> extra = listed;
    extra.push_back("nosuch");
    std::vector<std::string> repeated = listed;
    // Repeats the last name, which must not count as a difference.
    repeated.push_back(listed.back());
    EXPECT_EQ(differences_from_commands(listed), "");
    EXPECT_EQ(differences_from_commands(repeated), "");
    // Each difference is one line: its kind, the quoted name and a newline.
    EXPECT_EQ(differences_from_commands(lacking), "missing \"" + listed[1] + "\"\n");
    EXPECT_EQ(differences_from_commands(extra), "not listed \"nosuch\"\n");
}

TEST(RobotStateTest, UnknownCommandsAndUnreadableArgumentsGetFailureStatuses) {
    RobotState robot;
    // An unknown command gets code 0 with unsupported_command, which has_shape treats as a failure
    // status.
    EXPECT_EQ(text(robot.answer("nosuch", Json::Value())),
              text(parse_json(R"({"code":0,"codestr":"unsupported_command"})")));
    // Each row is wrong in one way: a pose given as an array, a wall or line command given the
    // other usage, getlines asked for walls, a usage that does not exist, a stream that does not
    // decode, an unknown action id, an unset parameter, a map kind given as text, a package with
    // no map, an absent POI or an unknown heartbeat operation.
    const std::pair<const char*, const char*> bad[] = {
        {"setpose", "[1]"},
        {"addwall", R"({"usage":"virtual_track","line":""})"},  // line command needed
        {"addline", R"({"usage":"virtual_wall","line":""})"},   // wall command needed
        {"getlines", R"({"usage":"virtual_wall"})"},
        {"clearlines", R"({"usage":"no_such_usage"})"},
        {"getwalls", R"({"usage":"virtual_wall"})"},                 // getwalls carries null
        {"addwalls", R"({"usage":"virtual_wall","lines":"Zm9v"})"},  // not a run-length stream
        {"actionstatus", R"({"id":12345})"},
        {"getsystemparameter", R"({"param":"never_set"})"},
        {"clearmap", "\"0\""},
        {"setmapdata", R"({"type":0,"kind":0,"partially":false})"},  // no map
        {"querypoi", "\"absent\""},
        {"heartbeat", R"({"operation":"beat"})"},
    };
    for (const auto& row : bad) {
        // Every one answers invalid_arguments, not a bare false or unsupported_command.
        EXPECT_EQ(robot.answer(row.first, parse_json(row.second))["codestr"].asString(),
                  "invalid_arguments")
            << row.first << " " << row.second;
    }
}

TEST(RobotStateTest, PoseSetByEitherSideIsReadBackByTheOther) {
    RobotState robot;
    robot.answer("setpose", parse_json(kPose));
    // The six fields in kPose's order: x, y, z, yaw, pitch and roll.
    EXPECT_EQ(robot.pose(), (SimPose{1, 2, 0, 0.5, 0, 0}));
    // Fields left out of the braces are zero, as the getpose reply shows.
    robot.setPose(SimPose{-3, 4});
    EXPECT_EQ(text(robot.answer("getpose", Json::Value())),
              text(parse_json(R"({"x":-3.0,"y":4.0,"z":0.0,"yaw":0.0,"pitch":0.0,"roll":0.0})")));
    // getlocation carries the position only, without the angles.
    EXPECT_EQ(text(robot.answer("getlocation", Json::Value())),
              text(parse_json(R"({"x":-3.0,"y":4.0,"z":0.0})")));
    // With no home pose set, only the flag comes back, false.
    EXPECT_EQ(text(robot.answer("gethomepose", Json::Value())),
              text(parse_json(R"({"optional":false})")));
    // Once set, the flag is true and the pose fields sit beside it in the same object.
    robot.answer("sethomepose", parse_json(kPose));
    const Json::Value home = robot.answer("gethomepose", Json::Value());
    EXPECT_TRUE(home["optional"].asBool());
    EXPECT_EQ(home["yaw"].asDouble(), 0.5);
}

// Decodes the bytes in a reply's "lines" member back into line records.
std::vector<SimLine> lines_of(const Json::Value& result) {
    return detail::lines_from_records(detail::bytes_member(result["lines"]));
}

// Encodes the lines into one argument under "line" or "lines", as the command needs, with the
// usage named beside it.
Json::Value line_args(const char* usage, const char* key, const std::vector<SimLine>& lines) {
    Json::Value args(Json::objectValue);
    args["usage"] = usage;
    args[key] = detail::encode_bytes(detail::line_records(lines));
    return args;
}

TEST(RobotStateTest, WallsAndLinesKeepTheirIdsPerUsage) {
    RobotState robot;
    // A first wall sent with id 0 is numbered 1, since its usage holds no lines yet.
    robot.answer("addwall", line_args("virtual_wall", "line", {{0, 0, 1, 0, 0}}));
    // Id 9 is kept; the next id-0 line becomes 10, one past the highest so far.
    robot.answer("addwalls",
                 line_args("virtual_wall", "lines", {{0, 1, 1, 1, 9}, {0, 2, 1, 2, 0}}));
    // The track line keeps id 3 in its own usage, read back as lines(1), apart from the walls.
    robot.answer("addline", line_args("virtual_track", "line", {{5, 5, 6, 6, 3}}));
    // Lines sent without an id are numbered after the highest id of their usage.
    EXPECT_EQ(lines_of(robot.answer("getwalls", Json::Value())),
              (std::vector<SimLine>{{0, 0, 1, 0, 1}, {0, 1, 1, 1, 9}, {0, 2, 1, 2, 10}}));
    EXPECT_EQ(robot.lines(1), (std::vector<SimLine>{{5, 5, 6, 6, 3}}));

    // Removing id 9 answers true once; the second time no wall has that id and it answers false.
    EXPECT_TRUE(
        robot.answer("clearwallbyid", parse_json(R"({"usage":"virtual_wall","id":9})")).asBool());
    EXPECT_FALSE(
        robot.answer("clearwallbyid", parse_json(R"({"usage":"virtual_wall","id":9})")).asBool());
    // moveline gives the line with id 10 new ends and keeps it in place; an unknown id such as 99
    // answers false and changes nothing.
    EXPECT_TRUE(
        robot.answer("moveline", line_args("virtual_wall", "line", {{7, 7, 8, 8, 10}})).asBool());
    EXPECT_FALSE(
        robot.answer("moveline", line_args("virtual_wall", "line", {{7, 7, 8, 8, 99}})).asBool());
    EXPECT_EQ(robot.lines(0), (std::vector<SimLine>{{0, 0, 1, 0, 1}, {7, 7, 8, 8, 10}}));

    // clearwalls empties usage 0 only; the track line remains.
    robot.answer("clearwalls", Json::Value());
    EXPECT_TRUE(robot.lines(0).empty());
    EXPECT_EQ(robot.lines(1).size(), 1u);
    // Usage 2 is the one getlines reads for schedule_area.
    robot.setLines(2, {{1, 1, 2, 2, 5}});
    EXPECT_EQ(lines_of(robot.answer("getlines", parse_json(R"({"usage":"schedule_area"})"))).size(),
              1u);
}

TEST(RobotStateTest, MapsOfKindsZeroAndTenAreThereAndStoredMapsReadBack) {
    RobotState robot;
    // A fresh robot lists kinds 0 and 10.
    EXPECT_EQ(text(robot.answer("getmapkinds", Json::Value())), text(parse_json("[0,10]")));
    const Json::Value room =
        robot.answer("getmapdata", parse_json(R"({"type":0,"kind":10,"partially":false})"));
    EXPECT_EQ(room["type"].asInt(), 0);
    // The kind-10 map is there from the start, and the reply holds exactly the stored bitmap.
    EXPECT_EQ(detail::bitmap_from_json(room), *robot.bitmap(10));

    // Width and height are in cells; the resolution keeps SimBitmap's default.
    SimBitmap stored;
    stored.width = 2;
    stored.height = 2;
    stored.realX = 1.0f;
    stored.cells = {1, 2, 3, 4};
    Json::Value package = parse_json(R"({"type":0,"kind":0,"partially":false})");
    package["map"] = detail::bitmap_json(stored);
    package["map"]["type"] = 0;
    robot.answer("setmapdata", package);
    ASSERT_TRUE(robot.bitmap(0));
    EXPECT_EQ(*robot.bitmap(0), stored);
    // Origin x is 1, and each side is 2 cells, 0.10000000149011612 m, which is 2 times a float
    // 0.05 widened to double.
    EXPECT_EQ(robot.answer("getknownarea", parse_json(R"({"type":0,"kind":0,"partially":false})")),
              parse_json(
                  R"({"x":1.0,"y":0.0,"width":0.10000000149011612,"height":0.10000000149011612})"));

    // A kind-70 map of type 1 with a points list is stored and returned as sent, not as a bitmap.
    Json::Value points =
        parse_json(R"({"type":0,"kind":70,"partially":false,"map":{"type":1,"points":[]}})");
    robot.answer("setmapdata", points);
    EXPECT_EQ(text(robot.answer("getmapdata", parse_json(R"({"type":1,"kind":70})"))),
              text(points["map"]));
    // mapKinds now adds 70 after the two kinds present from the start.
    EXPECT_EQ(robot.mapKinds(), (std::vector<int>{0, 10, 70}));

    // Unlike uploads, a clear of kind 10 is carried out: its cells are emptied.
    robot.answer("clearmap", Json::Value(10));
    EXPECT_TRUE(robot.bitmap(10)->cells.empty());
    Json::Value withPose(Json::arrayValue);
    withPose.append(package);
    withPose.append(parse_json(kPose));
    // setmapandpose takes the package first and the pose second; the pose's yaw of 0.5 is applied.
    robot.answer("setmapandpose", withPose);
    EXPECT_EQ(robot.pose().yaw, 0.5);
}

TEST(RobotStateTest, ActionsRunForTheirPollsThenFinishWhereTheyWereSent) {
    RobotState robot;
    // Two status reads answer running; the third and later answer finished.
    robot.setActionPollsUntilDone(2);
    const Json::Value started =
        robot.answer("moveto", parse_json(R"({"points":[[1.5,-2.0]],"options":{},"yaw":1.0})"));
    EXPECT_EQ(started["action_name"].asString(), "MoveAction");
    EXPECT_EQ(started["action_type"].asInt(), 1);
    const Json::Value status = parse_json(R"({"id":1})");
    EXPECT_EQ(robot.answer("getcurrentaction", Json::Value())["id"].asUInt(), 1u);
    // Code 1 is running and code 2 finished, in a reply without codestr.
    EXPECT_EQ(text(robot.answer("actionstatus", status)), text(parse_json(R"({"code":1})")));
    EXPECT_EQ(text(robot.answer("actionstatus", status)), text(parse_json(R"({"code":1})")));
    // The stage read between them does not count: after four actionstatus reads statusPolls is 4.
    EXPECT_EQ(robot.answer("actionstage", status).asString(), "ActionRunning");
    EXPECT_EQ(text(robot.answer("actionstatus", status)), text(parse_json(R"({"code":2})")));
    EXPECT_EQ(text(robot.answer("actionstatus", status)), text(parse_json(R"({"code":2})")));
    // On finishing, the robot stands at the target point with the requested yaw of 1.0, and the
    // current action is cleared.
    EXPECT_EQ(robot.pose(), (SimPose{1.5, -2.0, 0, 1.0}));
    EXPECT_EQ(robot.answer("getcurrentaction", Json::Value())["id"].asUInt(), 0u);
    EXPECT_EQ(robot.action(1)->statusPolls, 4u);
}

TEST(RobotStateTest, PausedCancelledAndReplacedActions) {
    RobotState robot;
    robot.setActionPollsUntilDone(0);
    robot.answer("startsweep", Json::Value());
    // Pausing action 1 turns its status to paused.
    robot.answer("pauseaction", parse_json(R"({"id":1})"));
    EXPECT_EQ(robot.answer("actionstatus", parse_json(R"({"id":1})"))["code"].asInt(),
              kActionPaused);
    robot.answer("resumeaction", parse_json(R"({"id":1})"));
    // After the resume, a cancel stops it and records cancelled as the reason.
    robot.answer("cancelaction", parse_json(R"({"id":1})"));
    EXPECT_EQ(robot.answer("actionstatus", parse_json(R"({"id":1})"))["code"].asInt(),
              kActionStopped);
    EXPECT_EQ(robot.answer("getactionreason", parse_json(R"({"id":1})")).asString(), "cancelled");

    // velocitycontrol starts action 2; the sweep spot started next becomes action 3 and stops
    // action 2.
    robot.answer("velocitycontrol", Json::Value("enable"));
    const Json::Value spot =
        robot.answer("sweepspot", parse_json(R"({"point":{"x":0,"y":0,"z":0}})"));
    EXPECT_EQ(spot["action_name"].asString(), "");  // the type alone names the sweep actions
    EXPECT_EQ(spot["action_type"].asInt(), 6);
    EXPECT_EQ(robot.action(2)->status, kActionStopped);  // replaced by the sweep
    // setActionStatus forces a status, and actionstatus reads it back as set.
    robot.setActionStatus(3, kActionError);
    EXPECT_EQ(robot.answer("actionstatus", parse_json(R"({"id":3})"))["code"].asInt(),
              kActionError);
}

TEST(RobotStateTest, SystemParametersAndPointsOfInterest) {
    RobotState robot;
    // A parameter set from the test side is read by the command, and below the command's value is
    // read from the test side.
    robot.setSystemParameter("max_speed", "0.7");
    EXPECT_EQ(robot.answer("getsystemparameter", parse_json(R"({"param":"max_speed"})")).asString(),
              "0.7");
    robot.answer("setsystemparameter", parse_json(R"({"param":"volume","value":"3"})"));
    EXPECT_EQ(robot.systemParameter("volume").value_or(""), "3");

    robot.setPose(SimPose{4, 0});
    // far is added at the current pose, x = 4; near is placed at x = 1.
    robot.answer("addpoioncurrentpose", parse_json(R"({"name":"far","metadata":null})"));
    robot.answer(
        "addpoi",
        parse_json(R"({"name":"near","tags":[],"flags":0,"metadata":null,"pose":{"x":1,"y":0}})"));
    const Json::Value pois = robot.answer("getpois", Json::Value());
    // JsonCpp keeps members in key order, so this checks the names, not the order they were added.
    EXPECT_EQ(pois["payload"].getMemberNames(), (std::vector<std::string>{"far", "near"}));
    // From x = 0.5, near is 0.5 m away and far 3.5 m, so near is the closest.
    EXPECT_EQ(robot.answer("queryclosestpoi", parse_json(R"({"x":0.5,"y":0})"))["id"].asString(),
              "near");
    EXPECT_EQ(robot.answer("querypoi", Json::Value("far"))["pose_entry"]["pose"]["x"].asDouble(),
              4.0);
    // Once cleared, the payload reads as null rather than as an empty object.
    robot.answer("clearpois", Json::Value());
    EXPECT_EQ(text(robot.answer("getpois", Json::Value())),
              text(parse_json(R"({"payload":null})")));
}

TEST(RobotStateTest, HeartbeatTokensCountUpAndTheClockIsDecimalText) {
    RobotState robot;
    const Json::Value start = parse_json(R"({"operation":"start","timeout":1000})");
    // Each start returns a token one higher than the one before.
    const unsigned first = robot.answer("heartbeat", start).asUInt();
    EXPECT_EQ(robot.answer("heartbeat", start).asUInt(), first + 1);
    const std::string clock =
        robot.answer("heartbeat", parse_json(R"({"operation":"synctime"})")).asString();
    // synctime answers with a non-empty string of decimal digits only.
    EXPECT_FALSE(clock.empty());
    EXPECT_EQ(clock.find_first_not_of("0123456789"), std::string::npos);
}

}  // namespace
}  // namespace vexa::test::sim
