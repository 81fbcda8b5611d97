// The diagnosis topics that the diagnosis channel's tests publish to and read from.
#pragma once

#include <string>

#include "message/topic_manager.h"
#include "system/util/diagnosis/log_data.h"

namespace vexa::system::util {

inline message::Topic<diagnosis::LogData>& diagnosis_topic(const std::string& name) {
    return message::TopicManager::managerFor("diagnosis")
        ->getOrCreateTopic<diagnosis::LogData>(name);
}

}  // namespace vexa::system::util
