// The request template of the REST client, included by the sources that define its operations:
// each operation is one asyncRequest(method, path, body, completion) line. The request is
// built here (resource, the one "Accept" header, the body bytes) and handed to the connection
// with the reply handler of the completion's result type, which calls the completion once on the
// worker. An operation source includes the JSON forms of the records it sends and receives.
#pragma once

#include <string>
#include <type_traits>

#include <boost/bind/bind.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include "vexa/robot_platforms/detail/callback.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_request.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_response.h"
#include "vexa/robot_platforms/https_handle/detail/response_handler.h"

namespace vexa::robot_platforms::detail {

// The response is the callback's to take from (a map download's body becomes the map).
typedef boost::function<void(const boost::system::error_code&, const VelmarisHttpsRequest&,
                             VelmarisHttpsResponse&)>
    HttpsReplyCallback;

// "/api/core/" + path, Accept "application/json", and the compact JSON text of the body with one
// line feed, or no bytes when the body is null, an empty array or an empty object.
boost::shared_ptr<VelmarisHttpsRequest> make_rest_request(const std::string& method,
                                                          const std::string& path,
                                                          const Json::Value& body);
// "/velmaris/" + path, Accept "application/vnd.kestova.cloud.version+json", and the package's
// binary form.
boost::shared_ptr<VelmarisHttpsRequest> make_map_package_request(
    const std::string& method, const std::string& path, const objects::MapPackage& package);
// Hands the request to the connection, following redirects (to the same host only).
void send_rest_request(const boost::shared_ptr<VelmarisHttpsConnection>& connection,
                       const boost::shared_ptr<VelmarisHttpsRequest>& request,
                       HttpsReplyCallback reply);

// The result type of a request: that of its completion, so an operation cannot decode one type
// and hand it to a completion of another. A type the caller names must be the completion's; a
// completion that is a plain function object takes the named type as it is.
template <class Named, class Done>
struct rest_result {
    using type = Named;
};
template <class Done>
struct rest_result<void, Done> {
    using type = typename completion_result<Done>::type;
};
template <class Named, class T>
struct rest_result<Named, boost::function<void(const boost::system::error_code&, const T&)>> {
    static_assert(std::is_same<Named, T>::value,
                  "the named result type differs from the completion's");
    using type = T;
};
template <class T>
struct rest_result<void, boost::function<void(const boost::system::error_code&, const T&)>> {
    using type = T;
};

template <class T, class Done>
HttpsReplyCallback rest_reply_for(const Done& completion) {
    using Result = typename rest_result<T, Done>::type;
    return boost::bind(&https_handle::detail::response_handler_<Result>::handle,
                       typename Callback<Result>::type(completion), boost::placeholders::_1,
                       boost::placeholders::_2, boost::placeholders::_3);
}

template <class T, class Done>
void VelmarisHttpsClient::asyncRequest(const std::string& method, const std::string& path,
                                       const Json::Value& body, const Done& completion) {
    send_rest_request(connection_, make_rest_request(method, path, body),
                      rest_reply_for<T>(completion));
}

template <class T, class Done>
void VelmarisHttpsClient::asyncRequest(const std::string& method, const std::string& path,
                                       const objects::MapPackage& package, const Done& completion) {
    send_rest_request(connection_, make_map_package_request(method, path, package),
                      rest_reply_for<T>(completion));
}

}  // namespace vexa::robot_platforms::detail
