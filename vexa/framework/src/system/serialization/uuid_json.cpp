/*
 * Converts a Boost uuid to and from its JSON string form, using Boost's uuid text writer and
 * string parser.
 */
#include "system/serialization/uuid_json.h"

#include <json/value.h>
#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace vexa::system::serialization::json {

Json::Value Serializer<boost::uuids::uuid>::serialize(const boost::uuids::uuid& value) {
    // to_string gives the lower-case dashed form, which deserialize reads back unchanged.
    return Json::Value(boost::uuids::to_string(value));
}

boost::uuids::uuid Serializer<boost::uuids::uuid>::deserialize(const Json::Value& value) {
    return boost::uuids::string_generator()(value.asString());
}

}  // namespace vexa::system::serialization::json
