// The request template of the REST client, included by the sources that define its operations:
// each operation is one asyncRequest<T>(method, path, body, completion) line. The request is
// built here (resource, the one "Accept" header, the body bytes) and handed to the connection
// with the reply handler of T, which calls the completion once on the worker. An operation
// source includes the JSON forms of the records it sends and receives.
#pragma once

#include <string>

#include <boost/bind/bind.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include "vexa/robot_platforms/detail/velmaris_https_client.h"
#include "vexa/robot_platforms/detail/velmaris_https_request.h"
#include "vexa/robot_platforms/detail/velmaris_https_response.h"
#include "vexa/robot_platforms/https_handle/detail/response_handler.h"

namespace vexa::robot_platforms::detail {

typedef boost::function<void(const boost::system::error_code&, const VelmarisHttpsRequest&,
                             const VelmarisHttpsResponse&)>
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
                       const HttpsReplyCallback& reply);

template <class T>
HttpsReplyCallback rest_reply_for(typename Callback<T>::type callback) {
    return boost::bind(&https_handle::detail::response_handler_<T>::handle, callback,
                       boost::placeholders::_1, boost::placeholders::_2, boost::placeholders::_3);
}

template <class T>
void VelmarisHttpsClient::asyncRequest(const std::string& method, const std::string& path,
                                       const Json::Value& body,
                                       typename Callback<T>::type callback) {
    send_rest_request(connection_, make_rest_request(method, path, body),
                      rest_reply_for<T>(callback));
}

template <class T>
void VelmarisHttpsClient::asyncRequest(const std::string& method, const std::string& path,
                                       const objects::MapPackage& package,
                                       typename Callback<T>::type callback) {
    send_rest_request(connection_, make_map_package_request(method, path, package),
                      rest_reply_for<T>(callback));
}

}  // namespace vexa::robot_platforms::detail
