// What the simulator program's robot holds beyond a fresh RobotState, so that the kit's programs
// find a whole map to download: a home dock at the origin, a point of interest, a virtual track
// and a points map of radio anchors beside the bitmap maps. Like the controllers those programs
// are written for, it also confirms the removal of a wall by an id that no wall has, answers a map
// read through an empty rectangle (sent without an area) with a map of no cells rather than the
// whole map, refuses system parameters it does not have, and ends a motion by the first status
// request, so that a run of the programs, which ask once a second, is not made of waits.
// In-process tests keep the fresh robot unless they stand in for the program.
#pragma once

#include "sim/robot_state.h"

namespace vexa::test::sim {

void furnish_program_robot(RobotState& robot);

}  // namespace vexa::test::sim
