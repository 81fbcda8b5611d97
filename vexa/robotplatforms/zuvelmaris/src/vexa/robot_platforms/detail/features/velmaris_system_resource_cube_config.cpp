// The cube configuration upload: two members of a local JSON file go, in the shape the
// controller's configuration service reads, as one synchronous plain-HTTP PUT to that service. The
// PUT goes through the sender the platform handed the feature, not the asynchronous client, which
// only names the host.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include <json/value.h>

#include "system/util/file_utils.h"
#include "system/util/json_text.h"
#include "vexa/robot_platforms/detail/features/velmaris_system_resource_impl.h"
#include "vexa/robot_platforms/detail/velmaris_async_client.h"

namespace vexa::robot_platforms::detail {

namespace {

const char* const kCubeConfigResource = "/service/system/cube/config";
// The whole exchange, connecting included.
constexpr unsigned long kCubeConfigTimeoutMs = 30000;
// Only the status counts; what the service says beyond this much is not worth reading.
constexpr std::size_t kCubeConfigReplyBytesKept = 4096;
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
    if (!sendServicePut_) {
        return false;
    }
    ServicePut put;
    put.hostText = client_->getHost();
    put.port = cubeConfigPort_;
    put.resource = kCubeConfigResource;
    put.body = cube_config_body(document);
    put.timeoutMs = kCubeConfigTimeoutMs;
    put.replyBytesKept = kCubeConfigReplyBytesKept;
    const int status = sendServicePut_(put);
    return status >= 200 && status < 300;
}

}  // namespace vexa::robot_platforms::detail
