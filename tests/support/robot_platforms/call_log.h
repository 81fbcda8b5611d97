// A record of what a feature asked of a FakeAsyncClient, as text, so that a test table can state
// each operation's request in one cell: "asyncSearchPath({"x":1.0,...}, 5)". Records and
// enumerations with a JSON form appear as that compact form (the test includes its *_json.h),
// other enumerations and numbers as numbers, texts quoted, lists, maps, pairs and optionals
// spelled out ("none" when empty).
//
//     CallLog log;
//     log.answer(*client, &VelmarisAsyncClient::asyncSearchPath, "asyncSearchPath", path);
//     feature.searchPath(target, 5);
//     EXPECT_EQ(log.take(), std::vector<std::string>{CallLog::text("asyncSearchPath", target, 5)});
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <json/value.h>
#include <boost/optional/optional.hpp>

#include "core/direction.h"
#include "core/rotation.h"
#include "support/robot_platforms/fake_async_client.h"
#include "system/serialization/json_serializer.h"
#include "system/util/json_text.h"

namespace vexa::test {

// The text of one argument (specialised below for the kinds without a JSON form of their own).
template <class T>
struct ArgumentText {
    static std::string of(const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            return value ? "true" : "false";
        } else if constexpr (std::is_arithmetic_v<T>) {
            std::ostringstream text;
            text << value;
            return text.str();
        } else if constexpr (std::is_enum_v<T>) {
            return std::to_string(static_cast<long long>(value));
        } else {
            return system::util::to_compact_json_text(
                system::serialization::json::Serializer<T>::serialize(value));
        }
    }
};

template <class T>
std::string argument_text(const T& value) {
    return ArgumentText<T>::of(value);
}

template <>
struct ArgumentText<std::string> {
    static std::string of(const std::string& value) { return "\"" + value + "\""; }
};

template <class T, class Allocator>
struct ArgumentText<std::vector<T, Allocator>> {
    static std::string of(const std::vector<T, Allocator>& values) {
        std::string text = "[";
        for (std::size_t i = 0; i < values.size(); ++i) {
            text += (i == 0 ? "" : ", ") + argument_text(values[i]);
        }
        return text + "]";
    }
};

template <class K, class V>
struct ArgumentText<std::map<K, V>> {
    static std::string of(const std::map<K, V>& entries) {
        std::string text = "{";
        for (const auto& entry : entries) {
            text += (text.size() == 1 ? "" : ", ") + argument_text(entry.first) + ": " +
                    argument_text(entry.second);
        }
        return text + "}";
    }
};

template <class A, class B>
struct ArgumentText<std::pair<A, B>> {
    static std::string of(const std::pair<A, B>& pair) {
        return "(" + argument_text(pair.first) + ", " + argument_text(pair.second) + ")";
    }
};

template <class T>
struct ArgumentText<boost::optional<T>> {
    static std::string of(const boost::optional<T>& value) {
        return value ? argument_text(*value) : "none";
    }
};

template <>
struct ArgumentText<core::Rotation> {
    static std::string of(const core::Rotation& rotation) {
        return "rotation(" + argument_text(rotation.yaw()) + ", " +
               argument_text(rotation.pitch()) + ", " + argument_text(rotation.roll()) + ")";
    }
};

template <>
struct ArgumentText<core::Direction> {
    static std::string of(const core::Direction& direction) {
        return "direction(" + argument_text(direction.direction()) + ")";
    }
};

class CallLog {
public:
    // The text of a call of `operation` with these arguments.
    template <class... Args>
    static std::string text(const std::string& operation, const Args&... args) {
        std::string text = operation + "(";
        std::size_t index = 0;
        ((text += (index++ == 0 ? "" : ", ") + argument_text(args)), ...);
        return text + ")";
    }

    // Makes `client` record each call of `operation` under `name` and complete it at once with
    // success and `answer`.
    template <class... Params, class Answer>
    void answer(FakeAsyncClient& client,
                void (FakeAsyncClient::VelmarisAsyncClient::*operation)(Params...),
                const std::string& name, const Answer& answer) {
        client.on(operation, [this, name, answer](Params... args) {
            auto all = std::forward_as_tuple(args...);
            record_(name, all, std::make_index_sequence<sizeof...(Params) - 1>());
            std::get<sizeof...(Params) - 1>(all)(boost::system::error_code(), answer);
        });
    }

    // The calls recorded since the last take, in call order.
    std::vector<std::string> take() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(calls_, {});
    }

private:
    template <class Tuple, std::size_t... Leading>
    void record_(const std::string& name, const Tuple& all, std::index_sequence<Leading...>) {
        std::string call = text(name, std::get<Leading>(all)...);
        const std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(std::move(call));
    }

    std::mutex mutex_;
    std::vector<std::string> calls_;
};

}  // namespace vexa::test
