// The cube configuration upload: two members of a local JSON file go, in the shape the
// controller's configuration service reads, as one synchronous plain-HTTP PUT to that service. It
// uses a connection of its own, not the asynchronous client, which only names the host.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include <json/value.h>
#include <boost/make_shared.hpp>

#include "system/util/file_utils.h"
#include "system/util/json_text.h"
#include "vexa/robot_platforms/detail/features/velmaris_system_resource_impl.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_connection.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_path.h"
#include "vexa/robot_platforms/detail/velmaris_async_client.h"
#include "vexa/robot_platforms/https_handle/detail/response_handler.h"

namespace vexa::robot_platforms::detail {

namespace {

const char* const kCubeConfigResource = "/service/system/cube/config";
// The whole exchange, connecting included.
constexpr unsigned long kCubeConfigTimeoutMs = 30000;
// Only the status counts; what the service says beyond this much is not worth reading.
constexpr std::size_t kCubeConfigReplyBytesKept = 4096;
// Redirects are not followed: the upload goes to this host or nowhere.
constexpr bool kCubeConfigFollowsRedirects = false;
// The time-out alone bounds the exchange; a slow service is not given up on sooner.
constexpr bool kCubeConfigLowSpeedLimit = false;
const unsigned char kCubeConfigByteOrderMark[] = {0xEF, 0xBB, 0xBF};

// The file's document, after an optional UTF-8 byte-order mark; false when it is not one JSON
// document.
bool read_cube_config_file(const std::string& path, Json::Value& document) {
    const std::vector<unsigned char> bytes = system::util::read_all_bytes(path);
    std::size_t skip = 0;
    if (bytes.size() > sizeof kCubeConfigByteOrderMark &&
        std::equal(std::begin(kCubeConfigByteOrderMark), std::end(kCubeConfigByteOrderMark),
                   bytes.begin())) {
        skip = sizeof kCubeConfigByteOrderMark;
    }
    const char* begin = reinterpret_cast<const char*>(bytes.data());
    return system::util::parse_json_text(begin + skip, begin + bytes.size(), document);
}

// {"base": {"user": <base_user_cfg>}, "velmarisd": <velmaris_customized_cfg>} as compact text
// with one closing line feed.
std::vector<unsigned char> cube_config_body(const Json::Value& document) {
    Json::Value body(Json::objectValue);
    body["base"]["user"] = document["base_user_cfg"];
    body["velmarisd"] = document["velmaris_customized_cfg"];
    const std::string text = system::util::to_compact_json_text(body) + "\n";
    return std::vector<unsigned char>(text.begin(), text.end());
}

}  // namespace

bool VelmarisSystemResourceImpl::setCubeConfig(const std::string& path) {
    Json::Value document;
    if (!read_cube_config_file(path, document) || !document.isObject() ||
        !document.isMember("base_user_cfg") || !document.isMember("velmaris_customized_cfg")) {
        return false;
    }
    // The URL is built by hand, so only a bare host may go into it: the host the platform was
    // connected with, whether or not its text names the REST scheme.
    const std::string host = host_part(client_->getHost());
    if (!is_url_host(host)) {
        return false;
    }
    const auto connection = boost::make_shared<VelmarisHttpsConnection>();
    connection->asyncConnect("http://" + host, cubeConfigPort_);
    const auto request = boost::make_shared<VelmarisHttpsRequest>("PUT", kCubeConfigResource);
    request->setHeaders(HttpHeaders());
    request->setBody(cube_config_body(document));
    const boost::shared_ptr<VelmarisHttpsResponse> response =
        connection->syncRequest(request, kCubeConfigTimeoutMs, kCubeConfigFollowsRedirects,
                                kCubeConfigLowSpeedLimit, kCubeConfigReplyBytesKept);
    if (!response) {
        return false;
    }
    const int status = https_handle::detail::status_line_code(response->getStatus());
    return status >= 200 && status < 300;
}

}  // namespace vexa::robot_platforms::detail
