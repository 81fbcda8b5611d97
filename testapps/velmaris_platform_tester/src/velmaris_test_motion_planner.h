// The exerciser's motion suite: moves, turns, rotations, the current action, path search and going
// home, each check judged from the poses the controller reports before and after. Every check
// first drains the robot's actions; the state a check leaves carries over to the next.
#pragma once

#include "velmaris_base_test.h"
#include "vexa/robot_platforms/velmaris_core_platform.h"

class VelmarisTestMotionPlanner : public VelmarisBaseTest {
public:
    ~VelmarisTestMotionPlanner();
    bool run() override;

    // One row of the move-to checks (numbers 27 and 28), defined with the checks.
    struct MoveToCheck;
    // One row of the one-step moves (number 29).
    struct MoveByCheck;

private:
    // Cancels the robot's actions until three polls in a row, 1000 ms apart, find none; false
    // when the robot still reports one after 120 s.
    bool stopCurrentAction();

    bool testmoveTo();
    bool testMoveToVec();
    bool testMoveTo();
    bool testmoveBy();
    bool testrotateTo();
    bool testrotate();
    bool testgetCurrentAction();
    bool testsearchPath();
    bool testgoHome();

    bool testmoveToVecEmptyTaTm();
    bool testmoveToVecEmptyTaFm();
    bool testmoveToVecEmptyFaTm();
    bool testmoveToVecEmptyFaFm();
    bool testmoveToVecEmptyRunTaTm();
    bool testmoveToVecEmptyRunTaFm();
    bool testmoveToVecEmptyRunFaTm();
    bool testmoveToVecEmptyRunFaFm();
    bool testmoveToVecTaTm();
    bool testmoveToVecTaFm();
    bool testmoveToVecFaTm();
    bool testmoveToVecFaFm();
    bool testmoveToVecRunTaTm();
    bool testmoveToVecRunTaFm();
    bool testmoveToVecRunFaTm();
    bool testmoveToVecRunFaFm();
    bool testmoveToTaTm();
    bool testmoveToTaFm();
    bool testmoveToFaTm();
    bool testmoveToFaFm();
    bool testmoveToRunTaTm();
    bool testmoveToRunTaFm();
    bool testmoveToRunFaTm();
    bool testmoveToRunFaFm();

    bool testmoveByForward();
    bool testmoveByBackward();
    bool testmoveByTurnleft();
    bool testmoveByTurnright();
    bool tertgetCurrentActionStatic();
    bool tertgetCurrentActionRunning();
    bool testsearchPathAvalid();
    bool testsearchPathInvalid();

    bool checkMoveTo(const MoveToCheck& check);
    bool checkMoveBy(const MoveByCheck& check);

    vexa::robot_platforms::VelmarisCorePlatform platform;
};
