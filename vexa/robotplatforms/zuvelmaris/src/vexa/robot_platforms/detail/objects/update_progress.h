// The progress of a running firmware update. The numbers' meanings belong to the controller; the
// record only carries them.
#pragma once

#include <cstdint>
#include <string>

namespace vexa::robot_platforms::detail::objects {

struct UpdateProgress {
    std::int32_t currentStep = 0;
    std::uint32_t totalSteps = 0;
    std::string currentStepName;
    std::uint32_t currentStepProgress = 0;
    std::int32_t status = 0;
    std::int32_t errorCode = 0;
};

}  // namespace vexa::robot_platforms::detail::objects
