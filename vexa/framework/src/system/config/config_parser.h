// Typed configuration read from JSON with defaults. Every configurable type specialises
// ConfigParser<T> (declare with VEXA_DECLARE_CONFIG_PARSER); composite parsers read their children
// with the helpers below, in a fixed order, stopping at the first failing child. Parsers never
// throw: they log the reason at warn level through the logger "vexa.system.config" and return
// false.
#pragma once

#include <string>
#include <vector>

#include "system/util/log.h"

namespace Json {
class Value;
}

namespace vexa::system::config {

// parse(node, out) fills `out` from `node` (members the node does not mention keep their value or
// receive the type's stated default); generate(value, flag) is the JSON form of `value`, passing
// the flag on unchanged to nested generators.
template <typename T>
struct ConfigParser;

#define VEXA_DECLARE_CONFIG_PARSER(...)                                   \
    template <>                                                           \
    struct ConfigParser<__VA_ARGS__> {                                    \
        static bool parse(const Json::Value& node, __VA_ARGS__& out);     \
        static Json::Value generate(const __VA_ARGS__& value, bool flag); \
    }

// The scalar rules. A JSON string; a JSON boolean; a JSON number or a text with units
// ("2MB" reads through the unit parser) for 16-bit numbers; an array of strings (or null, an empty
// list) for string lists, whose elements before a refused one stay in `out`.
VEXA_DECLARE_CONFIG_PARSER(std::string);
VEXA_DECLARE_CONFIG_PARSER(bool);
VEXA_DECLARE_CONFIG_PARSER(unsigned short);
VEXA_DECLARE_CONFIG_PARSER(std::vector<std::string>);

// Logs the formatted message, then "Config content: %s" with the indented JSON of `node`, and
// returns false. String values in the dump are shown as "***": configurations hold passwords, and
// some come from encrypted files.
bool configError(const Json::Value& node, const char* format, ...) VEXA_PRINTF_FORMAT(2, 3);
// Logs the formatted message and returns false.
bool rawConfigError(const char* format, ...) VEXA_PRINTF_FORMAT(1, 2);

// A JSON integer within 32 bits, otherwise the decimal text of the value.
Json::Value integerToJson(long value);
Json::Value integerToJson(unsigned long value);

// Sets parent[key] to the generated form of `value`.
template <typename T>
void generateJsonOfConfig(const T& value, Json::Value& parent, const std::string& key, bool flag);
template <>
void generateJsonOfConfig<std::vector<std::string>>(const std::vector<std::string>& value,
                                                    Json::Value& parent, const std::string& key,
                                                    bool flag);

namespace detail {

// The checks and lookups the child helpers share; they keep JsonCpp out of this header.
// False (after reporting) when `parent` is neither null nor an object.
bool check_config_parent(const Json::Value& parent, const std::string& key);
// The member `key` of `parent`, or null when absent. `parent` has passed check_config_parent.
const Json::Value* find_config_child(const Json::Value& parent, const std::string& key);
const Json::Value& null_config_node();
bool report_config_child_not_found(const Json::Value& parent, const std::string& key);
bool report_config_field_failed(const Json::Value& node, const std::string& key);
// A JSON number member as a double, 0 when absent. A member of another JSON type is refused
// with a report (and "Field: %s") rather than the JSON library's exception.
bool read_config_number(const Json::Value& node, const std::string& key, double& out);

}  // namespace detail

// A required child: when absent, the type's parser runs on null, so a type whose members all have
// defaults is optional; otherwise "Child `%s' not found" is reported on `parent`.
template <typename T>
bool parseChildConfig(const Json::Value& parent, const std::string& key, T& out) {
    if (!detail::check_config_parent(parent, key)) {
        return false;
    }
    if (const Json::Value* child = detail::find_config_child(parent, key)) {
        return ConfigParser<T>::parse(*child, out);
    }
    if (ConfigParser<T>::parse(detail::null_config_node(), out)) {
        return true;
    }
    return detail::report_config_child_not_found(parent, key);
}

// An absent child gives the default.
template <typename T>
bool parseChildConfigWithDefault(const Json::Value& parent, const std::string& key, T& out,
                                 const T& defaultValue) {
    if (!detail::check_config_parent(parent, key)) {
        return false;
    }
    if (const Json::Value* child = detail::find_config_child(parent, key)) {
        return ConfigParser<T>::parse(*child, out);
    }
    out = defaultValue;
    return true;
}

// An absent child leaves `out` unchanged.
template <typename T>
bool parseChildConfigIfExist(const Json::Value& parent, const std::string& key, T& out) {
    if (!detail::check_config_parent(parent, key)) {
        return false;
    }
    if (const Json::Value* child = detail::find_config_child(parent, key)) {
        return ConfigParser<T>::parse(*child, out);
    }
    return true;
}

// The children of one composite node, read in the order the parser lists them; a failing child
// adds the report "Field: %s" on the node, so a failure deep down logs its reason followed by the
// field names from the inside out:
//
//     ConfigFields fields(node);
//     return fields.required("filename", out.filename) &&
//            fields.withDefault("append", out.append, true);
class ConfigFields {
public:
    explicit ConfigFields(const Json::Value& node) : node_(node) {}

    template <typename T>
    bool required(const char* key, T& out) const {
        return parseChildConfig(node_, key, out) || detail::report_config_field_failed(node_, key);
    }
    template <typename T>
    bool withDefault(const char* key, T& out, const T& defaultValue) const {
        return parseChildConfigWithDefault(node_, key, out, defaultValue) ||
               detail::report_config_field_failed(node_, key);
    }
    template <typename T>
    bool ifExist(const char* key, T& out) const {
        return parseChildConfigIfExist(node_, key, out) ||
               detail::report_config_field_failed(node_, key);
    }

private:
    const Json::Value& node_;
};

}  // namespace vexa::system::config
