// Pure pieces of the location cases that both programs share, kept apart from the case files so
// the unit tests can call them: map cells that hold nothing, the walled arena both programs build
// before their map cases, and the quarters of a known area that the partial uploads use.
#pragma once

#include <vector>

#include "core/line.h"
#include "core/location.h"
#include "features/location_provider/map.h"

// True when every byte is 0 (also for no bytes): a map's cells that hold nothing.
bool allZero(const std::vector<unsigned char>& bytes);

// Four walls forming a 4 m square around the origin, in the order the cases add them.
std::vector<vexa::core::Line> arenaWalls();
// The loop 0.5 m inside the walls, in the order the robot drives it.
std::vector<vexa::core::Location> arenaLoop();

// The quarter of a known area at its origin corner, and the quarter next to it along x; halves
// in single precision.
vexa::features::location_provider::RectangleF originQuarter(
    const vexa::features::location_provider::RectangleF& knownArea);
vexa::features::location_provider::RectangleF neighbourQuarter(
    const vexa::features::location_provider::RectangleF& knownArea);
