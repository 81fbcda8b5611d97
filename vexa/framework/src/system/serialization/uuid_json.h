// JSON form of a uuid: its lower-case 8-4-4-4-12 text.
#pragma once

#include <boost/uuid/uuid.hpp>

#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// The reader takes either case, with or without dashes and braces, and throws
// std::runtime_error "invalid uuid string" for anything else, a missing member too.
VEXA_DECLARE_JSON_SERIALIZER(boost::uuids::uuid);

}  // namespace vexa::system::serialization::json
