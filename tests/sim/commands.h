// Every command of the line protocol, once each. The simulator's command table, its shape test and
// the kit's request-shape table are each compared with this list in both directions, so a command
// that one of them lacks, or one that is in a table but not here, fails a test.
#pragma once

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::test::sim {

// In alphabetical order, so that a repeated name stands next to its twin (checked below).
inline constexpr std::string_view kCommands[] = {
    "abortmanualrelocalizaiton",
    "acceptlidartweakresult",
    "actionstage",
    "actionstatus",
    "addhomedock",
    "addline",
    "addlines",
    "addmapdiscrepancymonitorarea",
    "addmapdiscrepancymonitorareas",
    "addpoi",
    "addpoioncurrentpose",
    "addrectanglearea",
    "addrectangleareas",
    "addwall",
    "addwalls",
    "adjustpois",
    "backhome",
    "backupaftermovetotag",
    "beginlidarautotweak",
    "cancelaction",
    "cancellidartweak",
    "cancelremotepathfinder",
    "checkoccupied",
    "clearhomedocks",
    "clearlines",
    "clearmap",
    "clearmapdiscrepancymonitorareas",
    "clearpois",
    "clearrectangleareas",
    "clearrobothealth",
    "clearwallbyid",
    "clearwalls",
    "confignetwork",
    "customer_log",
    "diagnosis",
    "dotaskdispatch",
    "edithomedock",
    "editpoi",
    "editrectanglearea",
    "enterelevator",
    "enumsupportedmotionstrategies",
    "erasehomedock",
    "erasepoi",
    "getactionreason",
    "getauxiliaryevents",
    "getauxiliarylocationinfo",
    "getauxlocalizationstatus",
    "getauxlocation",
    "getbinaryconfig",
    "getcameraimage",
    "getcorridorboundaries",
    "getcurrentaction",
    "getdepthcamerafeatures",
    "getdepthcamerainfos",
    "getdeviceinfo",
    "getdisabledsensorsmaskdata",
    "getdynamicobstacledistance",
    "getelevatoridlist",
    "getelevatorschedulingposes",
    "getfirmwareinfo",
    "getfirmwareprogress",
    "gethomedocks",
    "gethomepose",
    "getimuinrobotcoordinate",
    "getimurawdata",
    "getimuthreshtesth",
    "getknownarea",
    "getlaserscan",
    "getlidarautotweakstatus",
    "getlines",
    "getlocalization",
    "getlocalizationquality",
    "getlocation",
    "getloopclosure",
    "getmanualrelocalizaitonstatus",
    "getmapdata",
    "getmapdiscrepancymonitorareas",
    "getmapkinds",
    "getmappingstatus",
    "getmovementenable",
    "getnetworkstatus",
    "getoperationauditlogs",
    "getpaintedsweeppath",
    "getpaintedsweeppaths",
    "getpois",
    "getpose",
    "getposerelationtoelevator",
    "getpowerstatus",
    "getprivateconfig",
    "getrectangleareas",
    "getregions",
    "getremainingmilestones",
    "getremainingpath",
    "getrobotconfig",
    "getrobotfeaturesinfo",
    "getrobotfloorstatus",
    "getrobothealth",
    "getrobottrack",
    "getruntime",
    "getsensors",
    "getsensorsbriefinfo",
    "getsensorvalue",
    "getsensorvalues",
    "getsensorvaluesbyid",
    "getstatistics",
    "getsweeparea",
    "getsweepareabyid",
    "getsweepingregions",
    "getsweeptimebyid",
    "getsystemparameter",
    "getsystemresource",
    "gettagpose",
    "gettvqversion",
    "getupdate",
    "getwalls",
    "heartbeat",
    "hibernate",
    "insertregions",
    "leaveelevator",
    "lidarextrinsiccalibrationdone",
    "lidarextrinsiccalibrationstart",
    "makekeyframeobservation",
    "makeobservation",
    "moveby",
    "moveline",
    "movelines",
    "moveto",
    "movetotag",
    "pauseaction",
    "publishauxiliarypose",
    "publishsensordata",
    "queryclosestpoi",
    "querylocalization",
    "querypoi",
    "recoverlocalization",
    "recoverlocalizationbydock",
    "recoverlocalizationbymanual",
    "registerhomedock",
    "removelinebyid",
    "removemapdiscrepancymonitorareas",
    "removerectangleareabyids",
    "removeregions",
    "resetlidartweakresult",
    "restartmodule",
    "resumeaction",
    "rotate",
    "rotateto",
    "searchelevatorpath",
    "searchpath",
    "searchpathbyremote",
    "sendandrecvuserdefinedcbusmessage",
    "sendinternalevent",
    "serachattainabletarget",
    "setdepthcameraextrinsics",
    "sethomedocks",
    "sethomepose",
    "setlocalization",
    "setloopclosure",
    "setmapandpose",
    "setmapdata",
    "setmappingstatus",
    "setmovementenable",
    "setneighborrobots",
    "setpois",
    "setpose",
    "setprivateconfig",
    "setsensorsmaskctrldata",
    "setsystemparameter",
    "setupdate",
    "setvelocity",
    "shutdownostrivan",
    "startcalibration",
    "startfirmwareupdate",
    "startfollowpathssweep",
    "startfollowpathsweep",
    "startfwupgrade",
    "startregionsweep",
    "startsweep",
    "stopclabration",
    "sweepspot",
    "updatebinaryconfig",
    "updatekeyframepose",
    "updatepose",
    "updateregions",
    "updaterobotconfig",
    "updaterobotfloorstatus",
    "velocitycontrol",
    "voicerespond",
    "wakeup",
};

namespace detail {

constexpr bool strictly_ascending(const std::string_view* begin, const std::string_view* end) {
    for (const std::string_view* at = begin; at != end && at + 1 != end; ++at) {
        if (!(*at < *(at + 1))) {
            return false;
        }
    }
    return true;
}

}  // namespace detail

static_assert(detail::strictly_ascending(std::begin(kCommands), std::end(kCommands)),
              "kCommands stands in alphabetical order without repeats");

// How the commands of a table differ from kCommands: "" for the same set, otherwise each listed
// command the table lacks and each command of the table that is not listed. A table may name a
// command more than once (one row per operation or per case).
inline std::string differences_from_commands(std::vector<std::string> table) {
    std::sort(table.begin(), table.end());
    table.erase(std::unique(table.begin(), table.end()), table.end());
    std::string differences;
    for (std::string_view command : kCommands) {
        if (!std::binary_search(table.begin(), table.end(), std::string(command))) {
            differences += "missing \"" + std::string(command) + "\"\n";
        }
    }
    for (const std::string& command : table) {
        if (!std::binary_search(std::begin(kCommands), std::end(kCommands),
                                std::string_view(command))) {
            differences += "not listed \"" + command + "\"\n";
        }
    }
    return differences;
}

}  // namespace vexa::test::sim
