// Pure checks of the location cases, kept apart from the case file so the unit tests can call them.
#pragma once

#include <vector>

// True when every byte is 0 (also for no bytes): a map's cells that hold nothing.
bool allZero(const std::vector<unsigned char>& bytes);
