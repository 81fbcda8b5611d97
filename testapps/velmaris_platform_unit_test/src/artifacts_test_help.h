// Ordering and comparison of virtual-wall lists, shared by the conformance cases and the
// exerciser's artifacts suite: a controller may report walls in any order and numbers the walls
// it is given, so lists are compared as multisets, with or without their ids.
#pragma once

#include <vector>

#include "core/line.h"

// A sort ordering that puts the highest id first; ids compare as unsigned 32-bit numbers.
bool sortById(const vexa::core::Line& first, const vexa::core::Line& second);

// True when both lists hold the same walls in any order: each wall of `first` takes one wall of
// `second` with exactly the same start and end points (and the same id unless `ignoreId`).
bool wallsEqual(std::vector<vexa::core::Line> first, std::vector<vexa::core::Line> second,
                bool ignoreId = true);

// True when some wall of `walls` carries the id of `wall`; the points are not compared.
bool isVirtualWallExist(const std::vector<vexa::core::Line>& walls, vexa::core::Line wall);
