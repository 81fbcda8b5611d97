// Conformance cases of the location provider: available map types, maps and known areas, map
// uploads with and without a pose, clearing, location and pose, setting the pose, the
// localisation and map-update switches and the localisation quality. Before every case the robot
// maps a walled 4 m square by driving once around it; after every case both maps are cleared and
// both switches are on again.
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "actions/move_action.h"
#include "core/location.h"
#include "core/pose.h"
#include "core/rotation.h"
#include "features/location_provider/map.h"
#include "location_test_help.h"
#include "test_utils.h"
#include "vexa/robot_platforms/velmaris_core_platform.h"

using vexa::actions::MoveAction;
using vexa::core::Location;
using vexa::core::Pose;
using vexa::core::Rotation;
using vexa::features::location_provider::Map;
using vexa::features::location_provider::MapKind;
using vexa::features::location_provider::MapType;
using vexa::features::location_provider::MapTypeBitmap8Bit;
using vexa::features::location_provider::RectangleF;
using vexa::robot_platforms::VelmarisCorePlatform;

namespace {

// These are the two map kinds the cases address; every TearDown clears both, sweep first, and
// SetUp switches map update on only for the explorer kind.
const MapKind kLocationExplorerMap = MapKind(0);
const MapKind kLocationSweepMap = MapKind(10);

void locationPause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace

// The fixture holds nothing but the connection. TearDown never clears walls, so the walls each
// SetUp adds stay on the controller for later cases.
class VelmarisTestLocationProvider : public testing::Test {
protected:
    void SetUp() override {
        connectPlatform(platform);
        // FAIL inside connectPlatform returns only from that function, so this check keeps
        // initMapEnv from driving a robot over a connection that was never made.
        if (HasFatalFailure()) {
            return;
        }
        // Only thrown exceptions are swallowed. An ASSERT failure inside initMapEnv is still a
        // fatal failure of SetUp, so gtest skips the case body.
        try {
            initMapEnv();
        } catch (...) {
            // The case runs on the arena as far as it got.
        }
    }

    void TearDown() override {
        // The steps run in order inside one try, so a throw skips every step after it; a failed
        // sweep clear, for example, leaves the explorer map and both switches as the case left
        // them.
        try {
            platform.clearMap(kLocationSweepMap);
            platform.clearMap(kLocationExplorerMap);
            platform.setMapLocalization(true);
            platform.setMapUpdate(true, kLocationExplorerMap);
        } catch (...) {
            // The next case's SetUp clears and switches what matters to it.
        }
    }

    // Clears the explorer map, drives to the origin, walls a 4 m square around it and drives
    // once around inside it with localisation and map update on. A move that does not end
    // within the poll limit fails the case.
    void initMapEnv() {
        platform.clearMap();
        platform.setMapLocalization(true);
        platform.setMapUpdate(true, kLocationExplorerMap);
        MoveAction toOrigin = platform.moveTo(Location(0, 0, 0), true);
        int status = 0;
        // A move that never ends returns from initMapEnv here, before any wall is added or the
        // loop starts.
        ASSERT_TRUE(waitForActionEnd(toOrigin, status)) << kActionNeverEnded;
        // The result of addWalls is not checked; only the end of the loop is asserted.
        platform.addWalls(arenaWalls());
        const MoveAction loop = platform.moveTo(arenaLoop(), true);
        // status is reused from the move to the origin and ends as the loop's final status, which
        // is not checked: a stopped or failed loop passes as long as it ended.
        const bool arenaBuilt = waitForActionEnd(loop, status);
        ASSERT_TRUE(arenaBuilt) << " the robot did not finish its loop around the arena in 120 s";
    }

    // 38_1 and 38_2: a read of no area, the known area, then a read of the known area (or of a
    // 5 m square when nothing is known).
    struct MapReadTexts {
        // Shown when the read of the zero-size area returns a map whose area is not empty or whose
        // cells are not all zero.
        const char* emptyAreaRead;   // message A
        // Shown when nothing is known and the read of the 5 m square returns a map with a non-zero
        // cell.
        const char* unknownMapRead;  // message B
        // Shown when the known area reads back as no map or an empty area, or, when cells must
        // hold data, with a zero width, a zero height or all-zero cells.
        const char* knownAreaRead;   // message C
    };
    // Every failure goes through ASSERT_TRUE(false), which returns only from this method; the
    // cases that call it do nothing afterwards, so the case ends too.
    void checkMapReads(MapKind mapKind, bool cellsMustHoldData, const MapReadTexts& texts) {
        const MapType mapType = MapTypeBitmap8Bit;
        const RectangleF area(0, 0, 0, 0);
        Map map;
        ASSERT_NO_THROW(map = platform.getMap(mapType, area, mapKind));
        // Getting no map at all passes here; a map passes only when its area is empty and allZero
        // holds for its cells.
        if (map && !(map.getMapArea().empty() && allZero(map.getMapData()))) {
            ASSERT_TRUE(false) << texts.emptyAreaRead;
        }
        RectangleF knownArea;
        ASSERT_NO_THROW(knownArea = platform.getKnownArea(mapType, mapKind));
        // With nothing known, the case checks a 5 m square at the origin for non-zero data and
        // returns without checking a read of the known area.
        if (knownArea.empty()) {
            knownArea = RectangleF(0, 0, 5, 5);
            map = Map();
            ASSERT_NO_THROW(map = platform.getMap(mapType, knownArea, mapKind));
            if (map && !allZero(map.getMapData())) {
                ASSERT_TRUE(false) << texts.unknownMapRead;
            }
            return;
        }
        map = Map();
        ASSERT_NO_THROW(map = platform.getMap(mapType, knownArea, mapKind));
        // cellsMustHoldData is true only for the explorer case; the sweep case accepts any map
        // with a non-empty area, whatever its cells hold.
        bool readBack = map && !map.getMapArea().empty();
        if (readBack && cellsMustHoldData) {
            readBack = map.getMapDimension().x() != 0 && map.getMapDimension().y() != 0 &&
                       !allZero(map.getMapData());
        }
        if (!readBack) {
            ASSERT_TRUE(false) << texts.knownAreaRead;
        }
    }

    // 42_1, 43_1 and 43_2 after their clear call: nothing known, or only zero cells.
    void checkMapCleared(MapKind mapKind, const char* remainder) {
        // An empty known area counts as cleared at once; otherwise a map of the known area must be
        // absent or allZero, and `remainder` is the failure text.
        const MapType mapType = MapTypeBitmap8Bit;
        RectangleF explorerknownArea;
        ASSERT_NO_THROW(explorerknownArea = platform.getKnownArea(mapType, mapKind));
        if (explorerknownArea.empty()) {
            return;
        }
        Map map;
        ASSERT_NO_THROW(map = platform.getMap(mapType, explorerknownArea, mapKind));
        if (map && !allZero(map.getMapData())) {
            ASSERT_TRUE(false) << remainder;
        }
    }

    // The move before every upload with a pose: to (1, 1), then the pose it ended in.
    void preparatoryMove(Pose& prePose) {
        // The action is default-constructed so that ASSERT_NO_THROW can assign it; a throw from
        // moveTo returns from this helper with prePose untouched.
        MoveAction act;
        // clang-format off
        ASSERT_NO_THROW(act = platform.moveTo(Location(1,1,1), true));
        // clang-format on
        int status = 0;
        bool ended = false;
        // A throw and a timeout fail separately, the first through ASSERT_NO_THROW and the second
        // with kActionNeverEnded; both return from this helper only, so callers check
        // HasFatalFailure.
        ASSERT_NO_THROW(ended = waitForActionEnd(act, status));
        ASSERT_TRUE(ended) << kActionNeverEnded;
        locationPause(1000);
        ASSERT_NO_THROW(prePose = platform.getPose());
    }

    // A map read that the cases go on to change must hold a map.
    static void requireMap(const Map& map) {
        // The method is static because it reads no fixture state. Like any ASSERT in a helper, it
        // ends only this function, which is why callers test HasFatalFailure next.
        ASSERT_TRUE(map) << " the controller answered the map read without a map";
    }

    // The pose checks compare doubles; `abs` here keeps their texts as written.
    static double abs(double value) { return std::fabs(value); }

    VelmarisCorePlatform platform;
};

TEST_F(VelmarisTestLocationProvider, getAvailableMaps_37_1) {
    std::vector<MapType> mapTypes;
    ASSERT_NO_THROW(mapTypes = platform.getAvailableMaps());
    // The controller must offer exactly one map type, the 8-bit bitmap that every case here reads
    // and writes.
    ASSERT_EQ(mapTypes.size(), 1);
    ASSERT_EQ(mapTypes[0], vexa::features::location_provider::MapTypeBitmap8Bit);
}

TEST_F(VelmarisTestLocationProvider, getKnownArea_41_1) {
    const MapType mapType = MapTypeBitmap8Bit;
    const MapKind mapKind = kLocationExplorerMap;
    RectangleF knownArea;
    ASSERT_NO_THROW(knownArea = platform.getKnownArea(mapType, mapKind));
    // This passes only if SetUp's loop left a non-empty known area for the explorer kind.
    ASSERT_FALSE(knownArea.empty());
}

TEST_F(VelmarisTestLocationProvider, getKnownArea_41_2) {
    const MapType mapType = MapTypeBitmap8Bit;
    const MapKind mapKind = kLocationSweepMap;
    RectangleF knownArea;
    // The sweep kind must report a known area too, although SetUp switches map update on only for
    // the explorer kind.
    ASSERT_NO_THROW(knownArea = platform.getKnownArea(mapType, mapKind));
    ASSERT_FALSE(knownArea.empty());
}

TEST_F(VelmarisTestLocationProvider, getMap_38_1) {
    // The explorer read must hold data cells; the sweep case (38_2) passes false and needs only an
    // area.
    checkMapReads(kLocationExplorerMap, true,
                  {" get explorer map empty Area fail",
                   " current explorer map is empty,but get the map date is not empty",
                   " current explorer map is not empty, but get the map data is error!"});
}

TEST_F(VelmarisTestLocationProvider, getMap_38_2) {
    checkMapReads(kLocationSweepMap, false,
                  {" get empty area of sweep map  data ,but it is not empty",
                   " current sweep map is empty,but get a small area get the data is not empty",
                   " current sweep map is not empty,but get the data is fail"});
}

TEST_F(VelmarisTestLocationProvider, setMap_39_1) {
    const MapType mapType = MapTypeBitmap8Bit;
    const MapKind mapKind = kLocationExplorerMap;
    // Both switches are off before the upload and the read-back; TearDown turns them on again.
    platform.setMapLocalization(false);
    platform.setMapUpdate(false, kLocationExplorerMap);
    // Unlike most reads here, this one is not inside ASSERT_NO_THROW, so a throw ends the case as
    // an uncaught exception that gtest reports.
    const RectangleF knownArea = platform.getKnownArea(mapType, mapKind);
    const RectangleF partiallArea = originQuarter(knownArea);
    const RectangleF currentPartiallArea = neighbourQuarter(knownArea);
    Map partiallyMap;
    ASSERT_NO_THROW(partiallyMap = platform.getMap(mapType, partiallArea, mapKind));
    requireMap(partiallyMap);
    if (HasFatalFailure()) {
        return;
    }
    // Only the map's x origin moves to the neighbouring quarter's x; the same cells are uploaded
    // there, and the read of that quarter must equal the changed map.
    partiallyMap.getMapArea().x() = currentPartiallArea.x();
    ASSERT_TRUE(platform.setMap(partiallyMap, mapType, mapKind, true));
    Map currentPartiallyMap;
    ASSERT_NO_THROW(currentPartiallyMap = platform.getMap(mapType, currentPartiallArea, mapKind));
    ASSERT_TRUE(currentPartiallyMap == partiallyMap);
}

TEST_F(VelmarisTestLocationProvider, setMap_39_2) {
    const MapType mapType = MapTypeBitmap8Bit;
    const MapKind mapKind = kLocationExplorerMap;
    platform.setMapLocalization(false);
    platform.setMapUpdate(false, kLocationExplorerMap);
    RectangleF knownArea;
    ASSERT_NO_THROW(knownArea = platform.getKnownArea(mapType, mapKind));
    Map map;
    ASSERT_NO_THROW(map = platform.getMap(mapType, knownArea, mapKind));
    // The whole known area is read, the kind is cleared and the read map is uploaded again; the
    // read-back of the same area must equal the map read before the clear.
    ASSERT_NO_THROW(platform.clearMap(mapKind));
    ASSERT_TRUE(platform.setMap(map, mapType, mapKind, false));
    Map currentMap;
    ASSERT_NO_THROW(currentMap = platform.getMap(mapType, knownArea, mapKind));
    ASSERT_TRUE(currentMap == map);
}

TEST_F(VelmarisTestLocationProvider, setMap_39_3) {
    const MapType mapType = MapTypeBitmap8Bit;
    const MapKind mapKind = kLocationSweepMap;
    platform.setMapLocalization(false);
    platform.setMapUpdate(false, kLocationExplorerMap);
    RectangleF knownArea;
    ASSERT_NO_THROW(knownArea = platform.getKnownArea(mapType, mapKind));
    Map map;
    ASSERT_NO_THROW(map = platform.getMap(mapType, knownArea, mapKind));
    // For the sweep kind the upload must be refused, here with true and in 39_4 with false, and
    // the map read afterwards must still equal the one read before.
    ASSERT_FALSE(platform.setMap(map, mapType, mapKind, true));
    Map currentMap;
    ASSERT_NO_THROW(currentMap = platform.getMap(mapType, knownArea, mapKind));
    ASSERT_TRUE(currentMap == map);
}

TEST_F(VelmarisTestLocationProvider, setMap_39_4) {
    const MapType mapType = MapTypeBitmap8Bit;
    const MapKind mapKind = kLocationSweepMap;
    platform.setMapLocalization(false);
    platform.setMapUpdate(false, kLocationExplorerMap);
    RectangleF knownArea;
    ASSERT_NO_THROW(knownArea = platform.getKnownArea(mapType, mapKind));
    Map map;
    ASSERT_NO_THROW(map = platform.getMap(mapType, knownArea, mapKind));
    ASSERT_FALSE(platform.setMap(map, mapType, mapKind, false));
    Map currentMap;
    ASSERT_NO_THROW(currentMap = platform.getMap(mapType, knownArea, mapKind));
    ASSERT_TRUE(currentMap == map);
}

TEST_F(VelmarisTestLocationProvider, setMap_40_1) {
    const MapType mapType = MapTypeBitmap8Bit;
    const MapKind mapKind = kLocationExplorerMap;
    platform.setMapLocalization(true);
    platform.setMapUpdate(true, kLocationExplorerMap);
    RectangleF knownArea;
    ASSERT_NO_THROW(knownArea = platform.getKnownArea(mapType, mapKind));
    const RectangleF partiallArea = originQuarter(knownArea);
    const RectangleF currentPartiallArea = neighbourQuarter(knownArea);
    Map partiallyMap;
    ASSERT_NO_THROW(partiallyMap = platform.getMap(mapType, partiallArea, mapKind));
    requireMap(partiallyMap);
    if (HasFatalFailure()) {
        return;
    }
    partiallyMap.getMapArea().x() = currentPartiallArea.x();
    // This is the requested pose: after the upload, the checks expect x and y within 0.1 of 0 and
    // yaw within 0.1 of 1.
    Pose pose(Location(0, 0, 1), Rotation(1, 1, 1));
    Pose prePose;
    // The move to (1, 1) puts the robot away from the requested (0, 0), so an accepted pose shows
    // as a change.
    preparatoryMove(prePose);
    if (HasFatalFailure()) {
        return;
    }
    // The switches go off only after the move, so the move itself runs with localisation and map
    // update on.
    platform.setMapLocalization(false);
    platform.setMapUpdate(false, kLocationExplorerMap);
    ASSERT_TRUE(platform.setMapAndPose(pose, partiallyMap, mapType, mapKind, true));
    locationPause(1000);
    Map currentPartiallyMap;
    ASSERT_NO_THROW(currentPartiallyMap = platform.getMap(mapType, currentPartiallArea, mapKind));
    ASSERT_NO_THROW(pose = platform.getPose());
    ASSERT_TRUE(abs(pose.x() - 0) <= 0.1);
    ASSERT_TRUE(abs(pose.y() - 0) <= 0.1);
    ASSERT_TRUE(abs(pose.yaw() - 1) <= 0.1);
    ASSERT_TRUE(currentPartiallyMap == partiallyMap);
}

TEST_F(VelmarisTestLocationProvider, setMap_40_2) {
    const MapType mapType = MapTypeBitmap8Bit;
    const MapKind mapKind = kLocationExplorerMap;
    platform.setMapLocalization(true);
    platform.setMapUpdate(true, kLocationExplorerMap);
    RectangleF knownArea;
    ASSERT_NO_THROW(knownArea = platform.getKnownArea(mapType, mapKind));
    Map map;
    ASSERT_NO_THROW(map = platform.getMap(mapType, knownArea, mapKind));
    ASSERT_NO_THROW(platform.clearMap(mapKind));
    Pose pose(Location(0, 0, 1), Rotation(1, 1, 1));
    Pose prePose;
    preparatoryMove(prePose);
    if (HasFatalFailure()) {
        return;
    }
    platform.setMapLocalization(false);
    platform.setMapUpdate(false, kLocationExplorerMap);
    ASSERT_TRUE(platform.setMapAndPose(pose, map, mapType, mapKind, false));
    locationPause(1000);
    Map currentMap;
    ASSERT_NO_THROW(currentMap = platform.getMap(mapType, knownArea, mapKind));
    ASSERT_NO_THROW(pose = platform.getPose());
    ASSERT_TRUE(abs(pose.x() - 0) <= 0.1);
    ASSERT_TRUE(abs(pose.y() - 0) <= 0.1);
    ASSERT_TRUE(abs(pose.yaw() - 1) <= 0.1);
    ASSERT_TRUE(currentMap == map);
}

TEST_F(VelmarisTestLocationProvider, setMap_40_3) {
    const MapType mapType = MapTypeBitmap8Bit;
    const MapKind mapKind = kLocationSweepMap;
    ASSERT_TRUE(platform.setMapLocalization(true));
    // Here the switch calls are asserted and take no map kind, unlike in 40_1 and 40_2.
    ASSERT_TRUE(platform.setMapUpdate(true));
    RectangleF knownArea;
    ASSERT_NO_THROW(knownArea = platform.getKnownArea(mapType, mapKind));
    Map map;
    ASSERT_NO_THROW(map = platform.getMap(mapType, knownArea, mapKind));
    Pose pose(Location(0, 0, 1), Rotation(1, 1, 1));
    Pose prePose;
    preparatoryMove(prePose);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(platform.setMapLocalization(false));
    ASSERT_TRUE(platform.setMapUpdate(false));
    ASSERT_FALSE(platform.setMapAndPose(pose, map, mapType, mapKind, true));
    locationPause(1000);
    Map currentMap;
    ASSERT_NO_THROW(currentMap = platform.getMap(mapType, knownArea, mapKind));
    ASSERT_NO_THROW(pose = platform.getPose());
    const bool atRequestedPose =
        abs(pose.x() - 0) <= 0.1 && abs(pose.y() - 0) <= 0.1 && abs(pose.yaw() - 1) <= 0.1;
    const bool atPreviousPose = abs(pose.x() - prePose.x()) <= 0.1 &&
                                abs(pose.y() - prePose.y()) <= 0.1 &&
                                abs(pose.yaw() - prePose.yaw()) <= 0.1;
    // A refused upload may leave the robot at the requested pose or where the move left it; only a
    // pose matching neither fails, such as (0.5, 0.5) when the move ended near (1, 1).
    if (!atRequestedPose && !atPreviousPose) {
        ASSERT_TRUE(false);
    }
    ASSERT_TRUE(currentMap == map);
}

TEST_F(VelmarisTestLocationProvider, setMap_40_4) {
    const MapType mapType = MapTypeBitmap8Bit;
    const MapKind mapKind = kLocationSweepMap;
    ASSERT_TRUE(platform.setMapLocalization(true));
    ASSERT_TRUE(platform.setMapUpdate(true));
    RectangleF knownArea;
    ASSERT_NO_THROW(knownArea = platform.getKnownArea(mapType, mapKind));
    Pose pose(Location(0, 0, 1), Rotation(1, 1, 1));
    Pose prePose;
    preparatoryMove(prePose);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(platform.setMapLocalization(false));
    ASSERT_TRUE(platform.setMapUpdate(false));
    // Unlike in 40_3, the map is read after the move and with both switches off.
    Map map;
    ASSERT_NO_THROW(map = platform.getMap(mapType, knownArea, mapKind));
    ASSERT_FALSE(platform.setMapAndPose(pose, map, mapType, mapKind, false));
    locationPause(1000);
    Map currentMap;
    ASSERT_NO_THROW(currentMap = platform.getMap(mapType, knownArea, mapKind));
    ASSERT_NO_THROW(pose = platform.getPose());
    const bool atRequestedPose =
        abs(pose.x() - 0) <= 0.1 && abs(pose.y() - 0) <= 0.1 && abs(pose.yaw() - 1) <= 0.1;
    const bool atPreviousPose = abs(pose.x() - prePose.x()) <= 0.1 &&
                                abs(pose.y() - prePose.y()) <= 0.1 &&
                                abs(pose.yaw() - prePose.yaw()) <= 0.1;
    if (!atRequestedPose && !atPreviousPose) {
        ASSERT_TRUE(false);
    }
    ASSERT_TRUE(currentMap == map);
}

TEST_F(VelmarisTestLocationProvider, clearMap_43_1) {
    const MapKind mapKind = kLocationExplorerMap;
    ASSERT_TRUE(platform.clearMap(mapKind));
    // A successful clear must leave the explorer kind with no known area or only allZero cells.
    checkMapCleared(mapKind, " the explorer map data not full clear");
}

TEST_F(VelmarisTestLocationProvider, clearMap_43_2) {
    const MapKind mapKind = kLocationSweepMap;
    ASSERT_TRUE(platform.clearMap(mapKind));
    checkMapCleared(mapKind, " the sweep map data not full clear");
}

TEST_F(VelmarisTestLocationProvider, clearMap_42_1) {
    // clearMap with no kind must succeed; only the explorer kind is checked afterwards.
    ASSERT_TRUE(platform.clearMap());
    checkMapCleared(kLocationExplorerMap, " the explorer map data not full clear");
}

TEST_F(VelmarisTestLocationProvider, getLocation_44_1) {
    Location location;
    Pose pose;
    ASSERT_NO_THROW(location = platform.getLocation());
    ASSERT_NO_THROW(pose = platform.getPose());
    // Location and pose are read one after the other and must agree within 0.1 in x and y; z is
    // not compared.
    ASSERT_TRUE(abs(pose.location().x() - location.x()) <= 0.1);
    ASSERT_TRUE(abs(pose.location().y() - location.y()) <= 0.1);
}

TEST_F(VelmarisTestLocationProvider, getPose_45_1) {
    Location location;
    Pose pose;
    ASSERT_NO_THROW(location = platform.getLocation());
    ASSERT_NO_THROW(pose = platform.getPose());
    ASSERT_TRUE(abs(pose.location().x() - location.x()) <= 0.1);
    ASSERT_TRUE(abs(pose.location().y() - location.y()) <= 0.1);
}

TEST_F(VelmarisTestLocationProvider, setPose_46_1) {
    ASSERT_TRUE(platform.setMapLocalization(false));
    ASSERT_TRUE(platform.setMapUpdate(false));
    const Pose pose(Location(1, 1, 1), Rotation(1, 1, 1));
    Pose prePose;
    ASSERT_NO_THROW(prePose = platform.getPose());
    bool bRet = false;
    ASSERT_NO_THROW(bRet = platform.setPose(pose));
    Pose currentPose;
    // An accepted setPose must reach the requested pose after five seconds; a refused one must
    // leave the pose within 0.1 of the one read before the call.
    if (bRet) {
        locationPause(5000);
        ASSERT_NO_THROW(currentPose = platform.getPose());
        // The failure text prints the value before the call next to the one read after it.
        ASSERT_TRUE(abs(currentPose.x() - 1) <= 0.1) << prePose.x() << "<--->" << currentPose.x();
        ASSERT_TRUE(abs(currentPose.y() - 1) <= 0.1) << prePose.y() << "<--->" << currentPose.y();
        ASSERT_TRUE(abs(currentPose.yaw() - 1) <= 0.1)
            << prePose.yaw() << "<--->" << currentPose.yaw();
    } else {
        ASSERT_NO_THROW(currentPose = platform.getPose());
        ASSERT_TRUE(abs(currentPose.x() - prePose.x()) <= 0.1);
        ASSERT_TRUE(abs(currentPose.y() - prePose.y()) <= 0.1);
        ASSERT_TRUE(abs(currentPose.yaw() - prePose.yaw()) <= 0.1);
    }
}

TEST_F(VelmarisTestLocationProvider, getMapLocalization_47_1) {
    ASSERT_TRUE(platform.setMapLocalization(false));
    // Each setting is checked by reading it back, and the case ends with localisation on, as it
    // was after SetUp.
    ASSERT_FALSE(platform.getMapLocalization());
    ASSERT_TRUE(platform.setMapLocalization(true));
    ASSERT_TRUE(platform.getMapLocalization());
}

TEST_F(VelmarisTestLocationProvider, setMapLocalization_48_1) {
    ASSERT_TRUE(platform.setMapLocalization(false));
    ASSERT_FALSE(platform.getMapLocalization());
}

TEST_F(VelmarisTestLocationProvider, setMapLocalization_48_2) {
    ASSERT_TRUE(platform.setMapLocalization(true));
    ASSERT_TRUE(platform.getMapLocalization());
}

TEST_F(VelmarisTestLocationProvider, getMapUpdate_49_1) {
    // This is the same round trip for map update, called without a map kind, and it ends with map
    // update on.
    ASSERT_TRUE(platform.setMapUpdate(false));
    ASSERT_FALSE(platform.getMapUpdate());
    ASSERT_TRUE(platform.setMapUpdate(true));
    ASSERT_TRUE(platform.getMapUpdate());
}

TEST_F(VelmarisTestLocationProvider, setMapUpdate_50_1) {
    ASSERT_TRUE(platform.setMapUpdate(false));
    ASSERT_FALSE(platform.getMapUpdate());
}

TEST_F(VelmarisTestLocationProvider, setMapUpdate_50_2) {
    ASSERT_TRUE(platform.setMapUpdate(true));
    ASSERT_TRUE(platform.getMapUpdate());
}

TEST_F(VelmarisTestLocationProvider, getLocalizationQuality_51_1) {
    int bLocalizationQuality = 0;
    ASSERT_NO_THROW(bLocalizationQuality = platform.getLocalizationQuality());
    // The quality must lie in 0 to 100 inclusive: 0 and 100 pass, while -1 and 101 fail.
    ASSERT_FALSE((bLocalizationQuality < 0 || bLocalizationQuality > 100));
}
