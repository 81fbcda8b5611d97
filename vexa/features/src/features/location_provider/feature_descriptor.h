// One entry of a bag-of-words feature list: a visual word and its weight.
#pragma once

#include <cstdint>

namespace vexa::features::location_provider::detail {

struct FeatureDescriptor {
    std::uint32_t wordId = 0;
    float wordValue = 0;
};

}  // namespace vexa::features::location_provider::detail
