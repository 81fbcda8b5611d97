// Parses arbitrary text as JSON and hands the document, and each of its members, to every JSON
// reader of the framework's and the feature layer's value types. Readers refuse bad input by
// throwing (std::exception in all its forms: JSON type errors, bad casts, invalid arguments); a
// crash, a sanitizer report or a runaway allocation is a fault.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>

#include <json/value.h>

#include "fuzz_support.h"
#include "support/feature_json_form_types.h"
#include "support/json_form_types.h"
#include "system/util/json_text.h"

namespace json = vexa::system::serialization::json;
namespace core = vexa::core;

namespace {

template <typename T>
void tryRead(const Json::Value& value) {
    try {
        T result = json::Serializer<T>::deserialize(value);
        // The band's reader leaves its bounding rectangle for the caller to compute, as callers
        // do.
        if constexpr (std::is_same_v<T, core::detail::_OrientedRectangle<Eigen::Vector2f>>) {
            result.reset();
        }
    } catch (const std::exception&) {
    }
}

// Every form of the shared lists, so that a form listed for the tests is fuzzed too.
void readAll(const Json::Value& value) {
    const auto read = [&value](auto* type) {
        tryRead<std::remove_pointer_t<decltype(type)>>(value);
    };
    vexa::test::for_each_type(vexa::test::FrameworkRecordForms(), read);
    vexa::test::for_each_type(vexa::test::FrameworkOtherForms(), read);
    vexa::test::for_each_type(vexa::test::FeatureRecordForms(), read);
    vexa::test::for_each_type(vexa::test::FeatureOtherForms(), read);
    try {
        json::jsonStringValueToUInt64(value);
    } catch (const std::exception&) {
    }
    try {
        json::jsonStringValueToInt64(value);
    } catch (const std::exception&) {
    }
}

bool holdsCostlyByteVector(const Json::Value& value) {
    if (value.isString()) {
        return vexa::fuzz::declaresCostlyByteVector(value.asCString());
    }
    if (value.isObject() || value.isArray()) {
        for (const Json::Value& member : value) {
            if (holdsCostlyByteVector(member)) {
                return true;
            }
        }
    }
    return false;
}

// Stored metadata values are JSON texts parsed back on demand.
void readMetadataText(const std::string& text) {
    core::Metadata metadata;
    metadata.set("k", text);
    std::uint32_t unsignedValue = 0;
    std::int32_t signedValue = 0;
    metadata.tryGet("k", unsignedValue);
    metadata.tryGet("k", signedValue);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* begin = reinterpret_cast<const char*>(data);
    Json::Value root;
    if (!vexa::system::util::parse_json_text(begin, begin + size, root)) {
        return 0;
    }
    if (holdsCostlyByteVector(root)) {
        return 0;
    }
    readAll(root);
    // The readers of nested forms see their members as they find them; handing the members
    // over directly reaches the same code with any type in any place.
    if (root.isObject() || root.isArray()) {
        for (const Json::Value& member : root) {
            readAll(member);
        }
    }
    readMetadataText(std::string(begin, size));
    return 0;
}
