// The two member forms peculiar to the diagnosis messages; include from their form sources only.
#pragma once

#include <cstdint>

#include <json/value.h>
#include <boost/optional/optional.hpp>

namespace vexa::system::util::diagnosis_message::detail {

// A 64-bit size or offset that travels as a JSON unsigned integer: only the low 32 bits are
// written, and the read value is zero-extended.
struct JsonLow32Form {
    static Json::Value write(uint64_t value) {
        return Json::Value(static_cast<Json::UInt>(value & 0xFFFFFFFFu));
    }
    static uint64_t read(const Json::Value& json) { return json.asUInt(); }
};

// An optional time-out: read only when the member holds a 32-bit integer; a text, a fraction or a
// number out of range leaves it unset (the server then uses its default) instead of failing.
struct JsonIntIfIntForm {
    static Json::Value write(int32_t value) { return Json::Value(value); }
    static boost::optional<int32_t> read(const Json::Value& json) {
        if (!json.isInt()) {
            return boost::none;
        }
        return json.asInt();
    }
};

}  // namespace vexa::system::util::diagnosis_message::detail
