// Pure checks of the system-resource cases, kept apart from the case file so the unit tests can
// call them.
#pragma once

#include "features/system_resource/base_health_info.h"

// True when both reports list the same error ids, as often each, in any order; only the ids count.
bool isEqualBaseHealthError(const vexa::features::system_resource::BaseHealthInfo& first,
                            const vexa::features::system_resource::BaseHealthInfo& second);
