/*
 * Exercises the location-provider features of a VelmarisCorePlatform connection: manual
 * relocalisation, the offered map types, map reads, known areas, clearing, map uploads with and
 * without a pose, location and pose reads, the map-localization and map-update switches, and
 * localization quality. run() connects and hands the top-level checks to runChecks in one list.
 * The cases share the controller's maps, pose and switches, so each one's starting state depends
 * on those run before it. Many cases rebuild the explorer map with initMapEnv, and the upload and
 * setPose cases turn both switches off and back on through restoreSwitches. Poses are judged with
 * a 0.1 tolerance on each of x, y and yaw.
 */
#include "velmaris_test_location_provider.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "actions/move_action.h"
#include "core/action_status.h"
#include "core/location.h"
#include "core/rotation.h"
#include "features/motion_planner/recover_localization_options.h"
#include "location_test_help.h"
#include "test_utils.h"

using vexa::actions::MoveAction;
using vexa::core::Location;
using vexa::core::Pose;
using vexa::core::Rotation;
using vexa::features::location_provider::Map;
using vexa::features::location_provider::MapType;
using vexa::features::location_provider::MapTypeBitmap8Bit;
using vexa::features::location_provider::RectangleF;
using vexa::robot_platforms::VelmarisCorePlatform;

VELMARIS_REGISTER_TEST(VelmarisTestLocationProvider);

namespace {

// Every map read, known-area query and upload in this file uses this one type, the same one
// testgetAvailableMaps expects as the sole offer.
const MapType kLocationMapType = MapTypeBitmap8Bit;
// The explorer cases, restoreSwitches and every setMapUpdate and getMapUpdate call use this kind;
// the sweep cases use the next one.
const vexa::features::location_provider::MapKind kLocationExplorerMap =
    vexa::features::location_provider::MapKind(0);
const vexa::features::location_provider::MapKind kLocationSweepMap =
    vexa::features::location_provider::MapKind(10);

// The pose that every upload with a pose asks for.
const Pose kLocationUploadPose(Location(0, 0, 1), Rotation(1, 1, 1));

// Blocks the calling thread; used to wait a fixed time after a move, a pose change or an upload
// before reading back.
void locationPause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Inclusive, whatever the sign of the difference: 1.05 against 1 passes, and so does 0.95, while
// 1.15 fails.
bool locationNear(double value, double expected) {
    return std::fabs(value - expected) <= 0.1;
}

// All three components must pass locationNear: (0.05, -0.08, 0.95) matches (0, 0, 1), while (0.05,
// 0, 1.2) does not.
bool locationAtPose(const Pose& pose, double x, double y, double yaw) {
    return locationNear(pose.x(), x) && locationNear(pose.y(), y) && locationNear(pose.yaw(), yaw);
}

}  // namespace

VelmarisTestLocationProvider::VelmarisTestLocationProvider() {}

// Disconnects the platform on destruction, whatever the checks' outcome.
VelmarisTestLocationProvider::~VelmarisTestLocationProvider() {
    platform.disconnect();
}

bool VelmarisTestLocationProvider::run() {
    // The connection must be in place before any check runs; the list order is also the order in
    // which the cases meet each other's leftover maps, pose and switch state.
    platform = connectWatched(platformHost, VelmarisPlatformPort, 10000);
    return runChecks(this, {
                               &VelmarisTestLocationProvider::testRecoverLocByManual,
                               &VelmarisTestLocationProvider::testgetAvailableMaps,
                               &VelmarisTestLocationProvider::testgetMap,
                               &VelmarisTestLocationProvider::testsetMap,
                               &VelmarisTestLocationProvider::testgetKnownArea,
                               &VelmarisTestLocationProvider::testclearMap,
                               &VelmarisTestLocationProvider::testgetLocation,
                               &VelmarisTestLocationProvider::testgetPose,
                               &VelmarisTestLocationProvider::testsetPose,
                               &VelmarisTestLocationProvider::testgetMapLocalization,
                               &VelmarisTestLocationProvider::testsetMapLocalization,
                               &VelmarisTestLocationProvider::testgetMapUpdate,
                               &VelmarisTestLocationProvider::testsetMapUpdate,
                               &VelmarisTestLocationProvider::testgetLocalizationQuality,
                           });
}

// Both setter results are ignored; this only puts map localization and explorer-map updates back
// on after a case switched them off.
void VelmarisTestLocationProvider::restoreSwitches() {
    platform.setMapLocalization(true);
    platform.setMapUpdate(true, kLocationExplorerMap);
}

// The global-scope qualifier is required: an unqualified allZero here would name this member and
// call itself.
bool VelmarisTestLocationProvider::allZero(const std::vector<unsigned char>& bytes) {
    return ::allZero(bytes);
}

// Calls clearMap() with no kind, adds the arena walls and drives the arena loop, waiting for the
// move to end. Only the wait decides the result; the clear and wall results and the final action
// status are discarded.
bool VelmarisTestLocationProvider::initMapEnv() {
    platform.clearMap();
    platform.addWalls(arenaWalls());
    const MoveAction loop = platform.moveTo(arenaLoop(), true);
    int status = 0;
    return waitForActionEnd(loop, status);
}

// --- relocalisation and map types -------------------------------------------------------------

bool VelmarisTestLocationProvider::testRecoverLocByManual() {
    logger.info_out("Testing recover by manual");
    // An all-zero rectangle with default options; the call's result is not used, and the outcome
    // comes from polling the relocalisation status instead.
    platform.recoverLocalizationByManual(
        RectangleF(0, 0, 0, 0), vexa::features::motion_planner::RecoverLocalizationOptions());
    int status = platform.getManualReLocalizationStatus();
    // An immediate finish returns true without logging a pass line.
    if (status == vexa::core::ActionStatusFinished) {
        return true;
    }
    // pollUntil asks at once; the first answer is the status already read, so that every later
    // read comes after a pause.
    bool asked = false;
    const bool finished = pollUntil([this, &status, &asked] {
        if (!asked) {
            asked = true;
            return false;
        }
        status = platform.getManualReLocalizationStatus();
        logger.info_out("status : %d", status);
        return status == vexa::core::ActionStatusFinished;
    });
    // True as soon as pollUntil reports a finished status, otherwise the result of logging the
    // timeout failure.
    return finished || fail({false, " manual relocalization did not finish in 120 s"});
}

bool VelmarisTestLocationProvider::testgetAvailableMaps() {
    logger.info_out("Testing getAvailableMaps()");
    logger.info_out("%sTestCase_37.1", tab.c_str());
    const std::vector<MapType> mapTypes = platform.getAvailableMaps();
    // Passes only for exactly one offered type that is the 8-bit bitmap. {8-bit, other} has size 2
    // and falls to the last failure, as does an empty list.
    if (mapTypes.size() == 1 && mapTypes[0] == MapTypeBitmap8Bit) {
        return logPass();
    }
    if (mapTypes.size() == 1) {
        return fail(
            {false, "the availableMap info except for MapTypeBitmap8Bit, but get the info is not"});
    }
    return fail({false,
                 " the availableMap info except for MapTypeBitmap8Bit, but get the info is "
                 "empty or more"});
}

// --- map reads --------------------------------------------------------------------------------

bool VelmarisTestLocationProvider::testgetMap() {
    logger.info_out("Testing getMap(MapType , RectangleF , MapKind)");
    return runChecks(this, {
                               &VelmarisTestLocationProvider::testGetMapExplorermap,
                               &VelmarisTestLocationProvider::testGetMapSweepmap,
                           });
}

bool VelmarisTestLocationProvider::testGetMapExplorermap() {
    logger.info_out("%sTestCase_38.1", tab.c_str());
    // The three reasons follow the three checks of getMapCase in order; the true passed with them
    // requires the known area to hold non-zero cells.
    const FailReason reasons[3] = {
        {true, " get explorer map empty Area fail"},
        {false, " current explorer map is empty,but get the map date is not empty"},
        {true, " current explorer map is not empty, but get the map data is error!"},
    };
    return getMapCase(kLocationExplorerMap, true, reasons);
}

bool VelmarisTestLocationProvider::testGetMapSweepmap() {
    logger.info_out("%sTestCase_38.2", tab.c_str());
    // Same three checks for the sweep map, which only needs a non-empty area back, not non-zero
    // cells.
    const FailReason reasons[3] = {
        {true, " get empty area of sweep map  data ,but it is not empty"},
        {true, " current sweep map is empty,but get a small area get the data is not empty"},
        {true, " current sweep map is not empty,but get the data is fail"},
    };
    return getMapCase(kLocationSweepMap, false, reasons);
}

// Reasons: a read of no area that holds something, a read of an unknown map that holds
// something, a read of the known area that does not hold what it should.
bool VelmarisTestLocationProvider::getMapCase(MapKind kind, bool cellsMustHoldData,
                                              const FailReason (&reasons)[3]) {
    // The arena is rebuilt first; a failed loop ends the case before any read.
    if (!initMapEnv()) {
        return fail({false, " the robot did not finish its loop around the arena in 120 s"});
    }
    Map map = platform.getMap(kLocationMapType, RectangleF(0, 0, 0, 0), kind);
    // A read of an empty rectangle passes when no map comes back, or when the map has an empty
    // area and only zero bytes. A map with an area or any non-zero byte fails with the first
    // reason.
    if (map && !(map.getMapArea().empty() && allZero(map.getMapData()))) {
        return fail(reasons[0]);
    }
    const RectangleF knownArea = platform.getKnownArea(kLocationMapType, kind);
    // With nothing known, a 5 by 5 read at the origin must come back absent or all zero.
    if (knownArea.empty()) {
        map = platform.getMap(kLocationMapType, RectangleF(0, 0, 5, 5), kind);
        if (map && !allZero(map.getMapData())) {
            return fail(reasons[1]);
        }
        return logPass();
    }
    map = platform.getMap(kLocationMapType, knownArea, kind);
    // A known area must read back as a present map with a non-empty area; for the explorer map the
    // dimension must also be non-zero in x and y and some byte non-zero. A sweep map with an area
    // but only zero bytes passes, while the same explorer map fails.
    bool readBack = map && !map.getMapArea().empty();
    if (readBack && cellsMustHoldData) {
        readBack = map.getMapDimension().x() != 0 && map.getMapDimension().y() != 0 &&
                   !allZero(map.getMapData());
    }
    return readBack ? logPass() : fail(reasons[2]);
}

bool VelmarisTestLocationProvider::testgetKnownArea() {
    logger.info_out("Testing getKnownArea(MapType, MapKind)");
    return runChecks(this, {
                               &VelmarisTestLocationProvider::testGetKnownAreaExplorermap,
                               &VelmarisTestLocationProvider::testGetKnownAreaSweepmap,
                           });
}

bool VelmarisTestLocationProvider::testGetKnownAreaExplorermap() {
    logger.info_out("%sTestCase_41.1", tab.c_str());
    return getKnownAreaCase(kLocationExplorerMap, " get explorer map area is empty");
}

bool VelmarisTestLocationProvider::testGetKnownAreaSweepmap() {
    logger.info_out("%sTestCase_41.2", tab.c_str());
    return getKnownAreaCase(kLocationSweepMap, " get sweep map area is empty");
}

bool VelmarisTestLocationProvider::getKnownAreaCase(MapKind kind, const char* emptyText) {
    // Passes only when the controller reports a non-empty known area for the kind.
    return platform.getKnownArea(kLocationMapType, kind).empty() ? fail({false, emptyText})
                                                                 : logPass();
}

// --- clearing ---------------------------------------------------------------------------------

bool VelmarisTestLocationProvider::testclearMap() {
    return runChecks(this, {
                               &VelmarisTestLocationProvider::testClearMap,
                               &VelmarisTestLocationProvider::testClearMapByMapKind,
                           });
}

bool VelmarisTestLocationProvider::testClearMap() {
    logger.info_out("Testing clearMap()");
    logger.info_out("%sTestCase_42.1", tab.c_str());
    // The clear is made while the arguments are built, so it has happened before clearMapCase
    // reads anything; this no-kind form is then verified on the explorer map only.
    return clearMapCase(platform.clearMap(), kLocationExplorerMap, {false, " clear Map fail"},
                        " the explorer map data not full clear");
}

bool VelmarisTestLocationProvider::testClearMapByMapKind() {
    logger.info_out("Testing clearMap(MapKind)");
    return runChecks(this, {
                               &VelmarisTestLocationProvider::testClearMapExplorermap,
                               &VelmarisTestLocationProvider::testClearMapSweepmap,
                           });
}

bool VelmarisTestLocationProvider::testClearMapExplorermap() {
    logger.info_out("%sTestCase_43.1", tab.c_str());
    return clearMapCase(platform.clearMap(kLocationExplorerMap), kLocationExplorerMap,
                        {false, " clear explorermap map by mapkind fail"},
                        " the explorer map data not full clear");
}

bool VelmarisTestLocationProvider::testClearMapSweepmap() {
    logger.info_out("%sTestCase_43.2", tab.c_str());
    return clearMapCase(platform.clearMap(kLocationSweepMap), kLocationSweepMap,
                        {true, " clear sweep map by mapkind fail"},
                        " the sweep map data not full clear");
}

bool VelmarisTestLocationProvider::clearMapCase(bool cleared, MapKind kind,
                                                const FailReason& refused, const char* remainder) {
    // A refused clear fails at once with the given reason, without reading the map.
    if (!cleared) {
        return fail(refused);
    }
    const RectangleF knownArea = platform.getKnownArea(kLocationMapType, kind);
    if (knownArea.empty()) {
        return logPass();
    }
    const Map map = platform.getMap(kLocationMapType, knownArea, kind);
    // After a clear, an empty known area, an absent map or only zero bytes all pass; any non-zero
    // byte fails.
    return map && !allZero(map.getMapData()) ? fail({false, remainder}) : logPass();
}

// --- uploads ----------------------------------------------------------------------------------

bool VelmarisTestLocationProvider::testsetMap() {
    return runChecks(this, {
                               &VelmarisTestLocationProvider::testSetMap,
                               &VelmarisTestLocationProvider::testSetMapP,
                           });
}

bool VelmarisTestLocationProvider::testSetMap() {
    logger.info_out("Testing setMap(const Map&,MapType,MapKind, bool)");
    return runChecks(this, {
                               &VelmarisTestLocationProvider::testSetMapExplorerPartially,
                               &VelmarisTestLocationProvider::testSetMapExplorer,
                               &VelmarisTestLocationProvider::testSetMapSweepPartially,
                               &VelmarisTestLocationProvider::testSetMapSweep,
                           });
}

bool VelmarisTestLocationProvider::testSetMapExplorerPartially() {
    logger.info_out("%sTestCase_39.1", tab.c_str());
    // The arena result is kept but checked only after both switches are off, so every way out of
    // this case goes through restoreSwitches.
    const bool arenaBuilt = initMapEnv();
    platform.setMapLocalization(false);
    platform.setMapUpdate(false, kLocationExplorerMap);
    if (!arenaBuilt) {
        fail({false, " the robot did not finish its loop around the arena in 120 s"});
        restoreSwitches();
        return false;
    }
    const RectangleF knownArea = platform.getKnownArea(kLocationMapType, kLocationExplorerMap);
    // Reads only the part of the known area that originQuarter picks.
    Map map = platform.getMap(kLocationMapType, originQuarter(knownArea), kLocationExplorerMap);
    if (!map) {
        fail({false, " the controller answered the map read without a map"});
        restoreSwitches();
        return false;
    }
    const RectangleF neighbour = neighbourQuarter(knownArea);
    // Assigns the neighbour quarter's x to the x of the area getMapArea() gives back; the other
    // area values stay those of the origin quarter.
    map.getMapArea().x() = neighbour.x();
    // Uploaded with the partial flag set; the neighbour quarter is then read back and must equal
    // the uploaded map.
    if (!platform.setMap(map, kLocationMapType, kLocationExplorerMap, true)) {
        // On refusal the explorer map is still cleared before the failure is logged and the
        // switches restored.
        platform.clearMap(kLocationExplorerMap);
        fail({false, " set explorer map partially area update return false"});
        restoreSwitches();
        return false;
    }
    const Map currentMap = platform.getMap(kLocationMapType, neighbour, kLocationExplorerMap);
    // Cleared after the read-back and before the verdict, so the next case finds an empty explorer
    // map whatever the outcome.
    platform.clearMap(kLocationExplorerMap);
    const bool passed =
        currentMap == map
            ? logPass()
            : fail({false,
                    " set explorer map partially area update return true,but the update "
                    "area data is error"});
    restoreSwitches();
    return passed;
}

bool VelmarisTestLocationProvider::testSetMapExplorer() {
    logger.info_out("%sTestCase_39.2", tab.c_str());
    const bool arenaBuilt = initMapEnv();
    platform.setMapLocalization(false);
    platform.setMapUpdate(false, kLocationExplorerMap);
    if (!arenaBuilt) {
        fail({false, " the robot did not finish its loop around the arena in 120 s"});
        restoreSwitches();
        return false;
    }
    const RectangleF knownArea = platform.getKnownArea(kLocationMapType, kLocationExplorerMap);
    const Map map = platform.getMap(kLocationMapType, knownArea, kLocationExplorerMap);
    // The whole known area is read, the explorer map cleared, and the read map uploaded with the
    // partial flag off; reading the same area back must give an equal map.
    platform.clearMap(kLocationExplorerMap);
    if (!platform.setMap(map, kLocationMapType, kLocationExplorerMap, false)) {
        platform.clearMap(kLocationExplorerMap);
        fail({true, " set explorer map update return false"});
        restoreSwitches();
        return false;
    }
    const Map currentMap = platform.getMap(kLocationMapType, knownArea, kLocationExplorerMap);
    platform.clearMap(kLocationExplorerMap);
    const bool passed =
        currentMap == map
            ? logPass()
            : fail({false,
                    " set explorer map update return true,but the update area data is "
                    "error"});
    restoreSwitches();
    return passed;
}

bool VelmarisTestLocationProvider::testSetMapSweepPartially() {
    logger.info_out("%sTestCase_39.3", tab.c_str());
    return setSweepMapCase(true, {false, " set sweep map partially update fail"},
                           " set sweep map partially update return false,but the map data is "
                           "changed!");
}

bool VelmarisTestLocationProvider::testSetMapSweep() {
    logger.info_out("%sTestCase_39.4", tab.c_str());
    return setSweepMapCase(false, {true, " set sweep map full update return true"},
                           " set sweep map full update return false,but the map data is change!");
}

bool VelmarisTestLocationProvider::setSweepMapCase(bool partially, const FailReason& accepted,
                                                   const char* changed) {
    // Only explorer-map updates are switched off here, and no arena is rebuilt: the sweep map
    // already in place, read over its known area, is what gets uploaded.
    platform.setMapLocalization(false);
    platform.setMapUpdate(false, kLocationExplorerMap);
    const RectangleF knownArea = platform.getKnownArea(kLocationMapType, kLocationSweepMap);
    const Map map = platform.getMap(kLocationMapType, knownArea, kLocationSweepMap);
    bool passed = false;
    // Both sweep uploads are expected to be refused. Acceptance fails the case; after a refusal
    // the sweep map must read back equal to what was read before.
    if (platform.setMap(map, kLocationMapType, kLocationSweepMap, partially)) {
        fail(accepted);
    } else {
        const Map currentMap = platform.getMap(kLocationMapType, knownArea, kLocationSweepMap);
        passed = currentMap == map ? logPass() : fail({false, changed});
    }
    restoreSwitches();
    return passed;
}

bool VelmarisTestLocationProvider::testSetMapP() {
    logger.info_out("Testing setMap(const Pose&,const Map &,MapType,MapKind, bool)");
    return runChecks(this, {
                               &VelmarisTestLocationProvider::testSetMapPExplorerPartially,
                               &VelmarisTestLocationProvider::testSetMapPExplorer,
                               &VelmarisTestLocationProvider::testSetMapPSweepPartially,
                               &VelmarisTestLocationProvider::testSetMapPSweep,
                           });
}

bool VelmarisTestLocationProvider::preparatoryMove(Pose& prePose) {
    int status = 0;
    // Drives to (1, 1, 1) and waits; if the move does not end, false comes back with the switches
    // and pose untouched.
    if (!waitForActionEnd(platform.moveTo(Location(1, 1, 1), true), status)) {
        return false;
    }
    locationPause(1000);
    // The pose is taken after a 1 s pause and before the switches go off; uploadOutcome sets it
    // again when the pose is judged placed.
    prePose = platform.getPose();
    platform.setMapLocalization(false);
    platform.setMapUpdate(false, kLocationExplorerMap);
    return true;
}

bool VelmarisTestLocationProvider::uploadOutcome(bool placed, bool alike, const Pose& prePose,
                                                 const UploadOutcomeTexts& texts) {
    bool passed = false;
    // Placed and alike pass. Placed but unlike uses mapWrong; not placed uses poseWrong when the
    // maps match and bothWrong when they do not.
    if (placed && alike) {
        passed = logPass();
    } else if (placed) {
        fail({false, texts.mapWrong});
    } else {
        fail({false, alike ? texts.poseWrong : texts.bothWrong});
    }
    // The pose recorded by preparatoryMove is set again only when placed; the switches are
    // restored on every outcome.
    if (placed) {
        platform.setPose(prePose);
    }
    restoreSwitches();
    return passed;
}

bool VelmarisTestLocationProvider::testSetMapPExplorerPartially() {
    logger.info_out("%sTestCase_40.1", tab.c_str());
    if (!initMapEnv()) {
        return fail({false, " the robot did not finish its loop around the arena in 120 s"});
    }
    const RectangleF knownArea = platform.getKnownArea(kLocationMapType, kLocationExplorerMap);
    // The map is read before the preparatory move, so it is taken from the freshly built arena.
    Map map = platform.getMap(kLocationMapType, originQuarter(knownArea), kLocationExplorerMap);
    if (!map) {
        return fail({false, " the controller answered the map read without a map"});
    }
    const RectangleF neighbour = neighbourQuarter(knownArea);
    map.getMapArea().x() = neighbour.x();
    Pose prePose;
    if (!preparatoryMove(prePose)) {
        return fail({false, kActionNeverEnded});
    }
    const bool accepted = platform.setMapAndPose(kLocationUploadPose, map, kLocationMapType,
                                                 kLocationExplorerMap, true);
    // The pause is taken before the acceptance check, so it applies on both outcomes.
    locationPause(1000);
    if (!accepted) {
        platform.clearMap(kLocationExplorerMap);
        fail({false, " set explorer map partially area update return false"});
        restoreSwitches();
        return false;
    }
    const Map currentMap = platform.getMap(kLocationMapType, neighbour, kLocationExplorerMap);
    const Pose pose = platform.getPose();
    platform.clearMap(kLocationExplorerMap);
    // The upload must leave the robot at x 0, y 0 and yaw 1 within 0.1, and the neighbour quarter
    // must read back equal to the uploaded map.
    return uploadOutcome(
        locationAtPose(pose, 0, 0, 1), currentMap == map, prePose,
        {" set explorer map partially area update return true,but the update area data is error",
         " set explorer map partially area update return true,but pose is error!",
         " set explorer map partially area update return true,but the update area data and pose "
         "is error"});
}

bool VelmarisTestLocationProvider::testSetMapPExplorer() {
    logger.info_out("%sTestCase_40.2", tab.c_str());
    if (!initMapEnv()) {
        return fail({false, " the robot did not finish its loop around the arena in 120 s"});
    }
    const RectangleF knownArea = platform.getKnownArea(kLocationMapType, kLocationExplorerMap);
    const Map map = platform.getMap(kLocationMapType, knownArea, kLocationExplorerMap);
    // The whole-area map is read and the explorer map cleared before the move, so the upload lands
    // on an empty explorer map.
    platform.clearMap(kLocationExplorerMap);
    Pose prePose;
    if (!preparatoryMove(prePose)) {
        return fail({false, kActionNeverEnded});
    }
    const bool accepted = platform.setMapAndPose(kLocationUploadPose, map, kLocationMapType,
                                                 kLocationExplorerMap, false);
    locationPause(1000);
    if (!accepted) {
        platform.clearMap(kLocationExplorerMap);
        fail({true, " set explorer map update return false"});
        restoreSwitches();
        return false;
    }
    const Map currentMap = platform.getMap(kLocationMapType, knownArea, kLocationExplorerMap);
    const Pose pose = platform.getPose();
    platform.clearMap(kLocationExplorerMap);
    // Judged as in the partial case, but against the whole known area.
    return uploadOutcome(
        locationAtPose(pose, 0, 0, 1), currentMap == map, prePose,
        {" set explorer map update return true,but the update area data is error",
         " set explorer map update return true,but pose is error!",
         " set explorer map update return true,but the update area data and pose is error"});
}

bool VelmarisTestLocationProvider::testSetMapPSweepPartially() {
    logger.info_out("%sTestCase_40.3", tab.c_str());
    return setMapAndPoseSweepCase(
        true, {false, " set sweep map partially update fail"},
        {" set sweep map partially area update return false,but the update area data is error",
         " set sweep map partially area update return false,but pose is error!",
         " set sweep map partially area update return false,but the update area data and pose "
         "is error"});
}

bool VelmarisTestLocationProvider::testSetMapPSweep() {
    logger.info_out("%sTestCase_40.4", tab.c_str());
    return setMapAndPoseSweepCase(
        false, {true, " set sweep map full update return true"},
        {" set sweep map update return false,but the update area data is error",
         " set sweep map update return false,but pose is error!",
         " set sweep map update return false,but the update area data and pose is error"});
}

// The partial case reads the map before the preparatory move, the whole one after it.
bool VelmarisTestLocationProvider::setMapAndPoseSweepCase(bool partially,
                                                          const FailReason& accepted,
                                                          const UploadOutcomeTexts& texts) {
    if (!initMapEnv()) {
        return fail({false, " the robot did not finish its loop around the arena in 120 s"});
    }
    const RectangleF knownArea = platform.getKnownArea(kLocationMapType, kLocationSweepMap);
    Map map;
    if (partially) {
        // For the partial upload the map is read before the move, for the whole upload after it;
        // either way the same known area is used.
        map = platform.getMap(kLocationMapType, knownArea, kLocationSweepMap);
    }
    Pose prePose;
    if (!preparatoryMove(prePose)) {
        return fail({false, kActionNeverEnded});
    }
    if (!partially) {
        map = platform.getMap(kLocationMapType, knownArea, kLocationSweepMap);
    }
    const bool uploaded = platform.setMapAndPose(kLocationUploadPose, map, kLocationMapType,
                                                 kLocationSweepMap, partially);
    locationPause(1000);
    // The sweep upload is expected to be refused; acceptance fails the case and skips the pose and
    // map checks.
    if (uploaded) {
        fail(accepted);
        restoreSwitches();
        return false;
    }
    const Map currentMap = platform.getMap(kLocationMapType, knownArea, kLocationSweepMap);
    const Pose pose = platform.getPose();
    platform.clearMap(kLocationSweepMap);
    // After a refused upload the pose may be the upload pose or the one recorded before it, so a
    // robot still at prePose within 0.1 also counts as placed. The sweep map has already been
    // cleared before this judgement.
    const bool placed = locationAtPose(pose, 0, 0, 1) ||
                        locationAtPose(pose, prePose.x(), prePose.y(), prePose.yaw());
    return uploadOutcome(placed, currentMap == map, prePose, texts);
}

// --- location and pose ------------------------------------------------------------------------

bool VelmarisTestLocationProvider::testgetLocation() {
    logger.info_out("Testing getLocation()");
    logger.info_out("%sTestCase_44.1", tab.c_str());
    const Location location = platform.getLocation();
    const Pose pose = platform.getPose();
    // Only x and y are compared, within 0.1; testgetPose below runs the same check with its own
    // failure text.
    return locationNear(pose.x(), location.x()) && locationNear(pose.y(), location.y())
               ? logPass()
               : fail({true, " getLocation fail"});
}

bool VelmarisTestLocationProvider::testgetPose() {
    logger.info_out("Testing getPose()");
    logger.info_out("%sTestCase_45.1", tab.c_str());
    const Location location = platform.getLocation();
    const Pose pose = platform.getPose();
    return locationNear(pose.x(), location.x()) && locationNear(pose.y(), location.y())
               ? logPass()
               : fail({true, " getPose fail"});
}

bool VelmarisTestLocationProvider::testsetPose() {
    logger.info_out("Testing setPose(const Pose&)");
    logger.info_out("%sTestCase_46.1", tab.c_str());
    const Pose pose(Location(1, 1, 1), Rotation(1, 1, 1));
    platform.setMapLocalization(false);
    platform.setMapUpdate(false, kLocationExplorerMap);
    const Pose prePose = platform.getPose();
    bool passed = false;
    // An accepted setPose must leave the robot at (1, 1, 1) within 0.1 after a 1 s pause; a
    // refused one must leave the pose where it was before the call.
    if (platform.setPose(pose)) {
        locationPause(1000);
        const Pose current = platform.getPose();
        if (locationAtPose(current, 1, 1, 1)) {
            passed = logPass();
        } else {
            logger.error_out("%s%sAssertion info:%s", tab.c_str(), tab.c_str(),
                             " set Pose(Location(1,1,1), Rotation(1,1,1)) return true,but the pose "
                             "after setted is error more than 0.1");
            logger.error_out("%s%sAssertion info:x:%lf y:%lf yaw:%lf", tab.c_str(), tab.c_str(),
                             current.x(), current.y(), current.yaw());
            // Failure here is logged directly with the measured pose, so passed stays false and
            // logFail's result is not used.
            logFail();
        }
    } else {
        const Pose current = platform.getPose();
        if (locationAtPose(current, prePose.x(), prePose.y(), prePose.yaw())) {
            passed = logPass();
        } else {
            logger.error_out("%s%sAssertion info:%s", tab.c_str(), tab.c_str(),
                             " set Pose(Location(1,1,1), Rotation(1,1,1)) return false,but the "
                             "pose info is changed.");
            logger.error_out("%s%sAssertion info:prePose:x:%lf y:%lf yaw:%lf", tab.c_str(),
                             tab.c_str(), prePose.x(), prePose.y(), prePose.yaw());
            logger.error_out("%s%sAssertion info:aftPose:x:%lf y:%lf yaw:%lf", tab.c_str(),
                             tab.c_str(), current.x(), current.y(), current.yaw());
            logFail();
        }
    }
    restoreSwitches();
    return passed;
}

// --- switches and quality ---------------------------------------------------------------------

bool VelmarisTestLocationProvider::switchSteps(std::initializer_list<SwitchStep> steps) {
    // Steps run in order and stop at the first result that differs from its expected value, so
    // later steps are skipped.
    for (const SwitchStep& step : steps) {
        if (step.call() != step.expected) {
            return fail({false, step.reason});
        }
    }
    return logPass();
}

bool VelmarisTestLocationProvider::testgetMapLocalization() {
    logger.info_out("Testing getMapLocalization()");
    logger.info_out("%sTestCase_47.1", tab.c_str());
    // Off then on, each checked by a read; the sequence ends with map localization on.
    return switchSteps(
        {{[this] { return platform.setMapLocalization(false); }, true, " getMapLocalization fail"},
         {[this] { return platform.getMapLocalization(); }, false, " getMapLocalization fail"},
         {[this] { return platform.setMapLocalization(true); }, true, " getMapLocalization fail"},
         {[this] { return platform.getMapLocalization(); }, true, " getMapLocalization fail"}});
}

bool VelmarisTestLocationProvider::testsetMapLocalization() {
    logger.info_out("Testing setMapLocalization()");
    return runChecks(this, {
                               &VelmarisTestLocationProvider::testSetMapLocalizationF,
                               &VelmarisTestLocationProvider::testSetMapLocalizationT,
                           });
}

bool VelmarisTestLocationProvider::testSetMapLocalizationF() {
    logger.info_out("%sTestCase_48.1", tab.c_str());
    // No restore follows this case, so map localization stays off until a later call turns it back
    // on.
    return switchSteps(
        {{[this] { return platform.setMapLocalization(false); }, true, " setMapLocalization fail"},
         {[this] { return platform.getMapLocalization(); }, false, " setMapLocalization fail"}});
}

bool VelmarisTestLocationProvider::testSetMapLocalizationT() {
    logger.info_out("%sTestCase_48.2", tab.c_str());
    return switchSteps(
        {{[this] { return platform.setMapLocalization(true); }, true, " getMapLocalization fail"},
         {[this] { return platform.getMapLocalization(); }, true, " getMapLocalization fail"}});
}

bool VelmarisTestLocationProvider::testgetMapUpdate() {
    logger.info_out("Testing getMapUpdate()");
    logger.info_out("%sTestCase_49.1", tab.c_str());
    // Same off-then-on pattern for explorer-map updates, ending with updates on.
    return switchSteps({{[this] { return platform.setMapUpdate(false, kLocationExplorerMap); },
                         true, " setMapUpdate false exception"},
                        {[this] { return platform.getMapUpdate(kLocationExplorerMap); }, false,
                         " setMapUpdate false fail"},
                        {[this] { return platform.setMapUpdate(true, kLocationExplorerMap); }, true,
                         " setMapUpdate true exception"},
                        {[this] { return platform.getMapUpdate(kLocationExplorerMap); }, true,
                         " setMapUpdate true fail"}});
}

bool VelmarisTestLocationProvider::testsetMapUpdate() {
    logger.info_out("Testing setMapUpdate()");
    return runChecks(this, {
                               &VelmarisTestLocationProvider::testSetMapUpdateF,
                               &VelmarisTestLocationProvider::testSetMapUpdateT,
                           });
}

bool VelmarisTestLocationProvider::testSetMapUpdateF() {
    logger.info_out("%sTestCase_50.1", tab.c_str());
    // No restore follows this case, so explorer-map updates stay off until a later call turns them
    // back on.
    return switchSteps({{[this] { return platform.setMapUpdate(false, kLocationExplorerMap); },
                         true, " setMapUpdate fail"},
                        {[this] { return platform.getMapUpdate(kLocationExplorerMap); }, false,
                         " setMapUpdate fail"}});
}

bool VelmarisTestLocationProvider::testSetMapUpdateT() {
    logger.info_out("%sTestCase_50.2", tab.c_str());
    return switchSteps({{[this] { return platform.setMapUpdate(true, kLocationExplorerMap); }, true,
                         " setMapUpdate fail"},
                        {[this] { return platform.getMapUpdate(kLocationExplorerMap); }, true,
                         " setMapUpdate fail"}});
}

bool VelmarisTestLocationProvider::testgetLocalizationQuality() {
    logger.info_out("Testing getLocalizationQuality()");
    logger.info_out("%sTestCase_51.1", tab.c_str());
    const int quality = platform.getLocalizationQuality();
    // Inclusive range: 0 and 100 pass, while -1 or 101 fail.
    return quality >= 0 && quality <= 100 ? logPass() : fail({true, " getLocalizationQuality"});
}
