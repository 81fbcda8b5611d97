/*
 * Compares the error lists of two base health reports as multisets of ids, by striking each id of
 * the first from a copy of the second.
 */
#include "system_resource_test_help.h"

#include <vector>

bool isEqualBaseHealthError(const vexa::features::system_resource::BaseHealthInfo& first,
                            const vexa::features::system_resource::BaseHealthInfo& second) {
    using vexa::features::system_resource::BaseError;
    const std::vector<BaseError> firstErrors = first.baseError;
    std::vector<BaseError> unmatched = second.baseError;
    if (firstErrors.size() != unmatched.size()) {
        return false;
    }
    for (const BaseError& error : firstErrors) {
        for (auto it = unmatched.begin(); it != unmatched.end(); ++it) {
            // Removing one match per error makes the counts matter: [1, 1] against [1, 2] leaves 2
            // unmatched, so the result is false.
            if (it->id == error.id) {
                unmatched.erase(it);
                break;
            }
        }
    }
    return unmatched.empty();
}
