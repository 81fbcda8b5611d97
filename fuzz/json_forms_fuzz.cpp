// Parses arbitrary text as JSON and hands the document, and each of its members, to every JSON
// reader of the framework's value types. Readers refuse bad input by throwing (std::exception in
// all its forms: JSON type errors, bad casts, invalid arguments); a crash, a sanitizer report or
// a runaway allocation is a fault.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <json/reader.h>
#include <json/value.h>
#include <boost/shared_ptr.hpp>
#include <boost/uuid/uuid.hpp>

#include "core/metadata.h"
#include "fuzz_support.h"
#include "system/serialization/json_bytes_serializer.h"
#include "system/serialization/json_geometry_serializer.h"
#include "system/serialization/json_pose_serializer.h"
#include "system/serialization/json_scalar_serializer.h"
#include "system/serialization/json_sensor_serializer.h"
#include "system/serialization/log_data_serializer.h"

namespace json = vexa::system::serialization::json;
namespace core = vexa::core;

namespace {

template <typename T>
void tryRead(const Json::Value& value) {
    try {
        const T result = json::Serializer<T>::deserialize(value);
        static_cast<void>(result);
    } catch (const std::exception&) {
    }
}

// The band's reader leaves its bounding rectangle for the caller to compute, as callers do.
void readOrientedRectangle(const Json::Value& value) {
    try {
        auto rectangle =
            json::Serializer<core::detail::_OrientedRectangle<Eigen::Vector2f>>::deserialize(value);
        rectangle.reset();
    } catch (const std::exception&) {
    }
}

void readAll(const Json::Value& value) {
    tryRead<core::Location>(value);
    tryRead<core::Point>(value);
    tryRead<core::Quaternion>(value);
    tryRead<core::Pose>(value);
    tryRead<core::detail::_Rectangle<Eigen::Vector2f>>(value);
    tryRead<core::detail::_Rectangle<Eigen::Vector2i>>(value);
    readOrientedRectangle(value);
    tryRead<core::Line>(value);
    tryRead<std::vector<core::Line>>(value);
    tryRead<std::vector<core::Location>>(value);
    tryRead<core::HomeDesc>(value);
    tryRead<core::DoorDesc>(value);
    tryRead<core::WeightedPose>(value);
    tryRead<core::TimedPose>(value);
    tryRead<core::KeyFramePose>(value);
    tryRead<std::vector<core::KeyFramePose>>(value);
    tryRead<core::VisualTagPose>(value);
    tryRead<core::Metadata>(value);
    tryRead<core::PoseEntry>(value);
    tryRead<std::pair<std::string, core::PoseEntry>>(value);
    tryRead<std::map<std::string, core::PoseEntry>>(value);
    tryRead<core::Imu>(value);
    tryRead<core::SensorType>(value);
    tryRead<core::ActionStatus>(value);
    tryRead<boost::uuids::uuid>(value);
    tryRead<Eigen::Vector2i>(value);
    tryRead<Eigen::Vector3i>(value);
    tryRead<Eigen::Vector4i>(value);
    tryRead<Eigen::Vector2f>(value);
    tryRead<Eigen::Vector3f>(value);
    tryRead<Eigen::Vector4f>(value);
    tryRead<Eigen::Matrix4d>(value);
    tryRead<std::vector<std::uint8_t>>(value);
    tryRead<vexa::system::util::LogLevel>(value);
    tryRead<vexa::system::util::LogData>(value);
    tryRead<boost::shared_ptr<const vexa::system::util::LogData>>(value);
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
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    if (!reader->parse(begin, begin + size, &root, nullptr)) {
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
