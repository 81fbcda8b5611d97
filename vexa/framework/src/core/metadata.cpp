/*
 * Stores Metadata values in its string dictionary. Strings are stored and read as given. Typed
 * values go through JSON: one of the local to_json overloads converts the value, it is written as
 * compact text with a trailing line feed, and on read it is parsed back and converted with the
 * JSON library's as<T>. The typed templates are defined here and explicitly instantiated at the
 * end, so only the listed types link.
 */
#include "core/metadata.h"

#include <cstdint>

#include <json/value.h>

#include "system/serialization/eigen_json.h"
#include "system/util/json_text.h"

namespace vexa::core {

namespace {

Json::Value to_json(std::uint32_t value) {
    return Json::Value(static_cast<Json::UInt>(value));
}

Json::Value to_json(std::int32_t value) {
    return Json::Value(static_cast<Json::Int>(value));
}

Json::Value to_json(const Eigen::Vector3f& value) {
    return vexa::system::serialization::json::Serializer<Eigen::Vector3f>::serialize(value);
}

// The text of the compact writer that peers read these values with: no spaces, and a line feed
// closing the document, which stored values keep byte for byte.
std::string to_stored_text(const Json::Value& value) {
    return vexa::system::util::to_compact_json_text(value) + "\n";
}

}  // namespace

void Metadata::set(const std::string& key, const std::string& value) {
    dict_[key] = value;
}

bool Metadata::tryGet(const std::string& key, std::string& value) const {
    const auto it = dict_.find(key);
    if (it == dict_.end()) {
        return false;
    }
    value = it->second;
    return true;
}

const std::string& Metadata::get(const std::string& key) const {
    // A function-local static gives the returned reference a lifetime beyond the call when the key
    // is absent.
    static const std::string kEmpty;
    const auto it = dict_.find(key);
    return it == dict_.end() ? kEmpty : it->second;
}

// The to_json overload is chosen by T, so only uint32, int32 and Vector3f compile; the value 7,
// for instance, is stored as the text "7" followed by a line feed.
template <typename T, typename>
void Metadata::set(const std::string& key, const T& value) {
    set(key, to_stored_text(to_json(value)));
}

template <typename T, typename>
bool Metadata::tryGet(const std::string& key, T& value) const {
    std::string text;
    if (!tryGet(key, text)) {
        return false;
    }
    Json::Value document;
    // The whole stored text is parsed, line feed included; a value stored through the string
    // overload that is not JSON text fails here and returns false.
    if (!vexa::system::util::parse_json_text(text.data(), text.data() + text.size(), document)) {
        return false;
    }
    try {
        // as<T> throws Json::Exception for a value of the wrong type or outside T's range; that
        // becomes a false return with `value` untouched.
        value = document.as<T>();
    } catch (const Json::Exception&) {
        return false;
    }
    return true;
}

// The templates are defined in this file, so types not listed here fail at link time; Vector3f has
// a setter but no getter.
template void Metadata::set<std::uint32_t>(const std::string&, const std::uint32_t&);
template void Metadata::set<std::int32_t>(const std::string&, const std::int32_t&);
template void Metadata::set<Eigen::Vector3f>(const std::string&, const Eigen::Vector3f&);
template bool Metadata::tryGet<std::uint32_t>(const std::string&, std::uint32_t&) const;
template bool Metadata::tryGet<std::int32_t>(const std::string&, std::int32_t&) const;

}  // namespace vexa::core
