#include "vexa/robot_platforms/detail/https/velmaris_https_service_put.h"

#include <boost/make_shared.hpp>

#include "vexa/robot_platforms/detail/https/velmaris_https_connection.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_path.h"
#include "vexa/robot_platforms/https_handle/detail/response_handler.h"

namespace vexa::robot_platforms::detail {

namespace {

// Redirects are not followed: the PUT goes to this host or nowhere.
constexpr bool kServicePutFollowsRedirects = false;
// The time-out alone bounds the exchange; a slow service is not given up on sooner.
constexpr bool kServicePutLowSpeedLimit = false;

}  // namespace

int send_service_put(const ServicePut& put) {
    // The URL is built by hand, so only a bare host may go into it: the host the platform was
    // connected with, whether or not its text names the REST scheme.
    const std::string host = host_part(put.hostText);
    if (!is_url_host(host)) {
        return -1;
    }
    const auto connection = boost::make_shared<VelmarisHttpsConnection>();
    // The controller's services beside the REST interface speak plain HTTP.
    connection->asyncConnect("http://" + host, put.port);
    const auto request = boost::make_shared<VelmarisHttpsRequest>("PUT", put.resource);
    request->setHeaders(HttpHeaders());
    request->setBody(put.body);
    const boost::shared_ptr<VelmarisHttpsResponse> response =
        connection->syncRequest(request, put.timeoutMs, kServicePutFollowsRedirects,
                                kServicePutLowSpeedLimit, put.replyBytesKept);
    if (!response) {
        return -1;
    }
    return https_handle::detail::status_line_code(response->getStatus());
}

}  // namespace vexa::robot_platforms::detail
