// Mapping state of the auxiliary localisation source. The source defines what each number means;
// the kit passes it through as its integer value.
#pragma once

#include <cstdint>

namespace vexa::service {

enum AuxiliaryMappingStatus : std::int32_t {};

}  // namespace vexa::service
