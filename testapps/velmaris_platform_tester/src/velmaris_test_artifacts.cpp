/*
 * Checks the controller's virtual wall calls: reading, adding one or several, removing by id, and
 * clearing. run connects the suite's own platform and runs five groups in a fixed order; addWalls
 * and clearById are groups of two checks each. Every check works on the controller's shared wall
 * list, so each either clears first or reads the current walls as a baseline, and what it sees
 * depends on what the checks before it left behind.
 */
#include "velmaris_test_artifacts.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>

#include "artifacts_test_help.h"
#include "core/point.h"
#include "test_utils.h"

using vexa::core::Line;
using vexa::core::Point;
using vexa::robot_platforms::VelmarisCorePlatform;

namespace {

// A failed clear before an add is reported one level less indented.
bool artifacts_clear_failed(const char* reason) {
    logger.error_out("%sAssertion info:%s", tab.c_str(), reason);
    logger.error_out("%sFAIL", tab.c_str());
    return false;
}

}  // namespace

// Registers the suite under the name VelmarisTestArtifacts, which sets its place in the
// name-ordered run among the other suites.
VELMARIS_REGISTER_TEST(VelmarisTestArtifacts);

VelmarisTestArtifacts::VelmarisTestArtifacts() = default;

// Disconnecting an unconnected platform is harmless.
VelmarisTestArtifacts::~VelmarisTestArtifacts() {
    platform.disconnect();
}

bool VelmarisTestArtifacts::run() {
    // The connection goes through connectWatched so a stop signal can close it; if connecting
    // throws, testItemCase turns that into a failed suite with no line of its own.
    platform = connectWatched(platformHost, VelmarisPlatformPort, 10000);
    return runChecks(this,
                     {&VelmarisTestArtifacts::testgetWalls, &VelmarisTestArtifacts::testaddWall,
                      &VelmarisTestArtifacts::testaddWalls, &VelmarisTestArtifacts::testclearById,
                      &VelmarisTestArtifacts::testclearWalls});
}

bool VelmarisTestArtifacts::wallsEqual(std::vector<Line> first, std::vector<Line> second,
                                       bool ignoreId) {
    // The :: qualifier reaches the free function of the same name; without it the call would
    // recurse into this member.
    return ::wallsEqual(std::move(first), std::move(second), ignoreId);
}

bool VelmarisTestArtifacts::isVirtualWallExist(const std::vector<Line>& walls, Line wall) {
    return ::isVirtualWallExist(walls, wall);
}

bool VelmarisTestArtifacts::testgetWalls() {
    logger.info_out("Testing getWalls()");
    logger.info_out("%sTestCase_1.1", tab.c_str());
    // The result is discarded: the check passes whenever the call returns, and an exception
    // becomes FAIL through testCase.
    platform.getWalls();
    return logPass();
}

bool VelmarisTestArtifacts::testaddWall() {
    logger.info_out("Testing addWall()");
    logger.info_out("%sTestCase_2.1", tab.c_str());
    // Clearing first means the controller should then hold only the wall added below, so that the
    // comparison can expect exactly one wall.
    if (!platform.clearWalls()) {
        return artifacts_clear_failed("clearWalls Exception for test addWall!");
    }
    const Line wall(Point(0, 0), Point(10, 10));
    if (!platform.addWall(wall)) {
        return failInfo("add too large wall Exception,return false!");
    }
    const std::vector<Line> values = platform.getWalls();
    // ignoreId is true here, while the checks that expect an unchanged list pass false.
    if (!wallsEqual(values, {wall}, true)) {
        return failInfo("add too large wall info not all exist in the virtual walls!");
    }
    return logPass();
}

bool VelmarisTestArtifacts::testaddWalls() {
    logger.info_out("Testing addWalls(const vector<Line> &)");
    return runChecks(this, {&VelmarisTestArtifacts::testaddWallsEmpty,
                            &VelmarisTestArtifacts::testaddWallsLargeLines});
}

bool VelmarisTestArtifacts::testaddWallsEmpty() {
    logger.info_out("%sTestCase_3.1", tab.c_str());
    // Baseline read before the empty add; it is compared afterwards with ignoreId false.
    const std::vector<Line> srcWalls = platform.getWalls();
    if (!platform.addWalls({})) {
        return failInfo("add empty walls Exception,return false!");
    }
    const std::vector<Line> currentWalls = platform.getWalls();
    if (!wallsEqual(currentWalls, srcWalls, false)) {
        return failInfo("add empty walls return true,but the walls info changed!");
    }
    return logPass();
}

bool VelmarisTestArtifacts::testaddWallsLargeLines() {
    logger.info_out("%sTestCase_3.2", tab.c_str());
    // Clears so that the list read back can be compared with just the two walls sent.
    if (!platform.clearWalls()) {
        return artifacts_clear_failed("clearWalls Exception for test addWalls");
    }
    const std::vector<Line> walls{Line(Point(0, 0), Point(-10, 10)),
                                  Line(Point(10, 10), Point(-10, 10))};
    if (!platform.addWalls(walls)) {
        return failInfo("addWalls Exception,return false!");
    }
    const std::vector<Line> currentWalls = platform.getWalls();
    if (!wallsEqual(currentWalls, walls, true)) {
        return failInfo("add too large walls rturn true, but can not get the all add info!");
    }
    return logPass();
}

bool VelmarisTestArtifacts::testclearById() {
    logger.info_out("Testing clearWallById(SegmentId &)");
    return runChecks(
        this, {&VelmarisTestArtifacts::testclearByIdEmpty, &VelmarisTestArtifacts::testClearById});
}

bool VelmarisTestArtifacts::testclearByIdEmpty() {
    logger.info_out("%sTestCase_4.1", tab.c_str());
    std::vector<Line> serverWalls = platform.getWalls();
    // With no walls, id 1 is used; otherwise one more than the id of the first wall after sortById
    // ordering, e.g. a first wall with id 7 gives 8.
    std::uint32_t id = 1;
    if (!serverWalls.empty()) {
        std::sort(serverWalls.begin(), serverWalls.end(), sortById);
        id = static_cast<std::uint32_t>(serverWalls[0].id()) + 1;
    }
    if (!platform.clearWallById(id)) {
        return failInfo(" clear not exist Wall By wallId Exception,return false!");
    }
    const std::vector<Line> currentWalls = platform.getWalls();
    if (!wallsEqual(currentWalls, serverWalls, false)) {
        return failInfo(
            "clear not exist Wall By wallId return true, but the walls info is changed!");
    }
    return logPass();
}

bool VelmarisTestArtifacts::testClearById() {
    logger.info_out("%sTestCase_4.2", tab.c_str());
    std::vector<Line> serverWalls = platform.getWalls();
    // The && means addWall is called only when the controller has no walls.
    if (serverWalls.empty() && !platform.addWall(Line(Point(0, 0), Point(10, 10)))) {
        return failInfo(
            "current device has no virtual walls, add one virtual wall for test clearWallById "
            "Exception, return false!");
    }
    // Read again so the wall removed is one the controller listed, with the id it holds.
    serverWalls = platform.getWalls();
    if (serverWalls.empty()) {
        return failInfo("the controller reports no virtual wall to remove!");
    }
    if (!platform.clearWallById(static_cast<std::uint32_t>(serverWalls[0].id()))) {
        return failInfo("clearWallById Exception,return false!");
    }
    // One second passes between the removal and the read-back below.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const std::vector<Line> walls = platform.getWalls();
    // serverWalls[0] comes from the list read before the removal, so this looks for the removed
    // wall itself.
    if (isVirtualWallExist(walls, serverWalls[0])) {
        return failInfo(
            "clearWallById return true, but the virtual walls info can find the clear info!");
    }
    return logPass();
}

bool VelmarisTestArtifacts::testclearWalls() {
    logger.info_out("Testing clearWalls()");
    logger.info_out("%sTestCase_5.1", tab.c_str());
    // This read's result is discarded; it only has to return without throwing.
    platform.getWalls();
    if (!platform.clearWalls()) {
        return failInfo("clearWalls Exception,return false!");
    }
    // The clear counts as working only when a fresh read shows no walls at all.
    if (!platform.getWalls().empty()) {
        return failInfo("clearWalls return true,but not clear all the walls");
    }
    return logPass();
}
