// Feeds arbitrary replies to the REST reply decoding: the bytes up to the first line feed are the
// status line, the rest the body. Whatever arrives, every result type completes exactly once, and
// only with success or a code the decoding makes.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/line.h"
#include "core/location_json.h"
#include "core/pose_json.h"
#include "features/impact_sensor/impact_sensor_info.h"
#include "features/location_provider/map.h"
#include "features/motion_planner/path.h"
#include "features/motion_planner/path_json.h"
#include "fuzz_support.h"
#include "vexa/robot_platforms/detail/objects/scheduled_task.h"
#include "vexa/robot_platforms/https_handle/detail/response_handler.h"

namespace {

using vexa::robot_platforms::detail::VelmarisHttpsRequest;
using vexa::robot_platforms::detail::VelmarisHttpsResponse;
using vexa::robot_platforms::https_handle::detail::response_handler_;

bool is_decoding_code(const boost::system::error_code& code) {
    switch (code.value()) {
        case 0:
        case 8:
        case 9:
        case 400:
        case 401:
        case 403:
        case 404:
        case 500:
        case 504:
            return true;
        default:
            return false;
    }
}

// By value: a handler may take the body of the response it is given.
template <class T>
void decode_once(VelmarisHttpsResponse response) {
    int calls = 0;
    response_handler_<T>::handle(
        [&calls](const boost::system::error_code& code, const T&) {
            VEXA_FUZZ_CHECK(is_decoding_code(code));
            ++calls;
        },
        boost::system::error_code(), VelmarisHttpsRequest("GET", "/api/core/fuzz"), response);
    VEXA_FUZZ_CHECK(calls == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = bytes.find('\n');
    VelmarisHttpsResponse response;
    response.setStatus(bytes.substr(0, lineEnd));
    if (lineEnd != std::string::npos) {
        response.setBody(std::vector<unsigned char>(bytes.begin() + lineEnd + 1, bytes.end()));
    }
    decode_once<bool>(response);
    decode_once<vexa::core::Pose>(response);
    decode_once<boost::optional<vexa::core::Pose>>(response);
    decode_once<std::vector<std::string>>(response);
    decode_once<std::vector<vexa::core::Line>>(response);
    decode_once<vexa::features::motion_planner::Path>(response);
    decode_once<std::map<int, vexa::features::impact_sensor::ImpactSensorValue>>(response);
    decode_once<vexa::robot_platforms::detail::objects::ScheduledTask>(response);
    decode_once<vexa::features::location_provider::Map>(response);

    int calls = 0;
    response_handler_<vexa::system::util::Void>::handle(
        [&calls](const boost::system::error_code& code) {
            VEXA_FUZZ_CHECK(is_decoding_code(code) && code.value() != 9);
            ++calls;
        },
        boost::system::error_code(), VelmarisHttpsRequest("POST", "/api/core/fuzz"), response);
    VEXA_FUZZ_CHECK(calls == 1);
    return 0;
}
