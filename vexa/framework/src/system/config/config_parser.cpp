/*
 * Implements the parsers for strings, booleans, 16-bit unsigned numbers and string lists, plus the
 * helpers that the header's child-reading templates call. Failure paths go through configError or
 * rawConfigError, which log at warn level and return false, so a parser can end with `return
 * configError(...)`. configError also dumps the offending node with its strings masked. The
 * integer writers keep large values exact by falling back to decimal text.
 */
#include "system/config/config_parser.h"

#include <cstdarg>
#include <cstdint>
#include <limits>

#include <json/value.h>
#include <json/writer.h>

#include "system/util/log_scope.h"
#include "system/util/string_utils.h"
#include "system/util/units.h"

static vexa::system::util::LogScope s_logger("vexa.system.config");

namespace vexa::system::config {

namespace {

// The dump of a refused node shows its shape, never its texts.
Json::Value mask_strings(const Json::Value& node) {
    // Only values are masked; member names stay visible, and numbers, booleans and nulls are shown
    // as they are.
    if (node.isString()) {
        return Json::Value("***");
    }
    // Copying first keeps the node's type, so empty arrays and objects come out unchanged.
    Json::Value masked = node;
    if (node.isArray()) {
        for (Json::ArrayIndex i = 0; i < node.size(); ++i) {
            masked[i] = mask_strings(node[i]);
        }
    } else if (node.isObject()) {
        for (const std::string& name : node.getMemberNames()) {
            masked[name] = mask_strings(node[name]);
        }
    }
    return masked;
}

}  // namespace

bool configError(const Json::Value& node, const char* format, ...) {
    va_list args;
    va_start(args, format);
    s_logger.vwarn_out(format, args);
    va_end(args);
    Json::StyledWriter writer;
    s_logger.warn_out("Config content: %s", writer.write(mask_strings(node)).c_str());
    return false;
}

bool rawConfigError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    s_logger.vwarn_out(format, args);
    va_end(args);
    return false;
}

// For example, 3000000000 falls outside int32 and becomes the text "3000000000", while -5 stays a
// JSON integer.
Json::Value integerToJson(long value) {
    if (value >= std::numeric_limits<int32_t>::min() &&
        value <= std::numeric_limits<int32_t>::max()) {
        return Json::Value(static_cast<Json::Int>(value));
    }
    return Json::Value(util::to_string(value));
}

// 4294967295 stays a JSON integer; 4294967296 becomes the text "4294967296".
Json::Value integerToJson(unsigned long value) {
    if (value <= std::numeric_limits<uint32_t>::max()) {
        return Json::Value(static_cast<Json::UInt>(value));
    }
    return Json::Value(util::to_string(value));
}

namespace detail {

bool check_config_parent(const Json::Value& parent, const std::string& key) {
    // A null parent is accepted, so a missing composite reads as if all of its children were
    // absent.
    if (parent.isNull() || parent.isObject()) {
        return true;
    }
    return configError(parent, "Failed to parse child `%s': config node is not a JSON object",
                       key.c_str());
}

const Json::Value* find_config_child(const Json::Value& parent, const std::string& key) {
    // The pointer-range lookup compares the whole key, including any embedded zero bytes.
    return parent.find(key.data(), key.data() + key.size());
}

const Json::Value& null_config_node() {
    // A function-local static, so the reference handed to parsers stays valid after the call.
    static const Json::Value null;
    return null;
}

bool report_config_child_not_found(const Json::Value& parent, const std::string& key) {
    return configError(parent, "Child `%s' not found", key.c_str());
}

bool report_config_field_failed(const Json::Value& node, const std::string& key) {
    return configError(node, "Field: %s", key.c_str());
}

bool read_config_number(const Json::Value& node, const std::string& key, double& out) {
    const Json::Value* member = find_config_child(node, key);
    if (member == nullptr) {
        out = 0;
        return true;
    }
    // The isBool test keeps booleans out, whichever way the library classes them as numbers.
    if (!member->isNumeric() || member->isBool()) {
        // This gives two reports: the refusal on the member, then "Field: key" on the enclosing
        // node.
        configError(*member, "Failed to parse numberic value: config node is not a number");
        return report_config_field_failed(node, key);
    }
    out = member->asDouble();
    return true;
}

}  // namespace detail

bool ConfigParser<std::string>::parse(const Json::Value& node, std::string& out) {
    if (!node.isString()) {
        return configError(node, "Failed to parse string value: config node is not a string");
    }
    out = node.asString();
    return true;
}

Json::Value ConfigParser<std::string>::generate(const std::string& value, bool) {
    return Json::Value(value);
}

bool ConfigParser<bool>::parse(const Json::Value& node, bool& out) {
    if (!node.isBool()) {
        return configError(node, "Failed to parse boolean value: config node is not a bool");
    }
    out = node.asBool();
    return true;
}

Json::Value ConfigParser<bool>::generate(const bool& value, bool) {
    return Json::Value(value);
}

bool ConfigParser<unsigned short>::parse(const Json::Value& node, unsigned short& out) {
    // The whole text is handed to the unit parser, which writes `out` itself; no range test
    // follows here.
    if (node.isString()) {
        if (!util::try_parse_with_unit(node.asString(), out)) {
            return configError(
                node, "Failed to parse numberic value: string cannot be parsed with uom subsystem");
        }
        return true;
    }
    if (!node.isNumeric() || node.isBool()) {
        return configError(node, "Failed to parse numberic value: config node is not a number");
    }
    // Wrapping 70000 into 4464 (or throwing on -1) would hand a file size or backup count that
    // nobody wrote to the caller: a number outside the field's range is refused.
    const double number = node.asDouble();
    // The range is open above, so 65535.9 passes and truncates to 65535, while 65536 is refused.
    if (!(number >= 0.0 && number < 65536.0)) {
        return configError(node,
                           "Failed to parse numberic value: number is out of the 16-bit range");
    }
    out = static_cast<unsigned short>(number);
    return true;
}

Json::Value ConfigParser<unsigned short>::generate(const unsigned short& value, bool) {
    return Json::Value(static_cast<Json::UInt>(value));
}

bool ConfigParser<std::vector<std::string>>::parse(const Json::Value& node,
                                                   std::vector<std::string>& out) {
    // Null reads as an empty list because its size() is 0.
    if (!node.isNull() && !node.isArray()) {
        return configError(node, "Failed to parse array: config node is not a JSON array");
    }
    // Cleared before reading, so after a refused element `out` holds only the elements before it,
    // never older contents.
    out.clear();
    for (Json::ArrayIndex i = 0; i < node.size(); ++i) {
        std::string element;
        if (!ConfigParser<std::string>::parse(node[i], element)) {
            return false;
        }
        out.push_back(element);
    }
    return true;
}

Json::Value ConfigParser<std::vector<std::string>>::generate(const std::vector<std::string>& value,
                                                             bool flag) {
    Json::Value result(Json::arrayValue);
    for (const std::string& element : value) {
        // Each element goes through the string generator, so `flag` reaches it as it would any
        // nested value.
        result.append(ConfigParser<std::string>::generate(element, flag));
    }
    return result;
}

template <>
void generateJsonOfConfig<std::vector<std::string>>(const std::vector<std::string>& value,
                                                    Json::Value& parent, const std::string& key,
                                                    bool flag) {
    // Assigning replaces any existing member `key` of `parent`.
    parent[key] = ConfigParser<std::vector<std::string>>::generate(value, flag);
}

}  // namespace vexa::system::config
