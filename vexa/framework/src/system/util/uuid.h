// Random version-4 uuids for subscription, request and record identifiers; safe from any thread.
#pragma once

#include <string>

#include <boost/uuid/uuid.hpp>

namespace vexa::system::util {

// Throws the uuid or thread layer's exception when the kernel's random source or the lock fails.
boost::uuids::uuid generateUuid();
// 36 lower-case characters in groups of 8-4-4-4-12.
std::string generateUuidString();

}  // namespace vexa::system::util
