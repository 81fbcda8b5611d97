// The exerciser's checks of the virtual walls: read, add one, add a list, remove by id, remove
// all, each logged as a numbered case with its verdict.
#pragma once

#include <vector>

#include "core/line.h"
#include "velmaris_base_test.h"
#include "vexa/robot_platforms/velmaris_core_platform.h"

class VelmarisTestArtifacts : public VelmarisBaseTest {
public:
    VelmarisTestArtifacts();
    ~VelmarisTestArtifacts();

    // Connects, then runs every case; true when all passed.
    bool run() override;

    bool testgetWalls();
    bool testaddWall();
    bool testaddWalls();
    bool testaddWallsEmpty();
    bool testaddWallsLargeLines();
    bool testclearById();
    bool testclearByIdEmpty();
    bool testClearById();
    bool testclearWalls();

    bool wallsEqual(std::vector<vexa::core::Line> first, std::vector<vexa::core::Line> second,
                    bool ignoreId);
    bool isVirtualWallExist(const std::vector<vexa::core::Line>& walls, vexa::core::Line wall);

private:
    vexa::robot_platforms::VelmarisCorePlatform platform;
};
