#include "location_test_help.h"

bool allZero(const std::vector<unsigned char>& bytes) {
    for (unsigned char byte : bytes) {
        if (byte != 0) {
            return false;
        }
    }
    return true;
}
