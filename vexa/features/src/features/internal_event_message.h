// An internal event the system-resource feature sends to the controller: an event code and the
// event's free-form JSON arguments.
#pragma once

#include <cstdint>

#include <json/value.h>

namespace vexa::features {

class InternalEventMessage {
public:
    InternalEventMessage() : internal_event_(0) {}

    std::int32_t internal_event() const { return internal_event_; }
    std::int32_t& internal_event() { return internal_event_; }
    // Null when the event has no arguments.
    const Json::Value& args() const { return args_; }
    Json::Value& args() { return args_; }

private:
    std::int32_t internal_event_;
    Json::Value args_;
};

}  // namespace vexa::features
