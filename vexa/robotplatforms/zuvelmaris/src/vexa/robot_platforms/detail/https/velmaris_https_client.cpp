/*
 * Builds and sends the HTTPS requests and implements the transport-level members of the client. A
 * REST request gets the "/api/core/" root, a JSON Accept header and a compact JSON body followed
 * by a newline. A map-package upload gets its own root and Accept header, with the package's
 * binary stream as the body. `send_rest_request` limits each exchange by the caller's remaining
 * deadline. The client owns one connection, made at construction: `fakeConnect` records the host
 * and starts the connection, and the destructor stops it. Operations this transport lacks fail in
 * one of two ways, either by throwing at the call or by completing the callback at once with
 * `unsupported_command`.
 */
#include "vexa/robot_platforms/detail/https/velmaris_https_client.h"

#include <cstdint>
#include <vector>

#include <json/value.h>
#include <boost/make_shared.hpp>

#include "features/system_resource/lidar_extrinsic_calibration_data.h"
#include "system/serialization/buffer_stream_adaptor.h"
#include "system/util/caller_deadline.h"
#include "system/util/json_text.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client_request.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_connection.h"
#include "vexa/robot_platforms/detail/objects/map_package.h"
#include "vexa/robot_platforms/detail/objects/system_resource_info.h"
#include "vexa/robot_platforms/detail/velmaris_client_calls.h"
#include "vexa/robot_platforms/velmaris/error_code.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::detail {
namespace {

const char kRestResourcePrefix[] = "/api/core/";
// The binary map upload is served under a root of its own, outside the REST interface's.
const char kMapPackageResourcePrefix[] = "/velmaris/";
const char kRestAccept[] = "application/json";
const char kMapPackageAccept[] = "application/vnd.kestova.cloud.version+json";

boost::shared_ptr<VelmarisHttpsRequest> rest_request_with_accept(const std::string& method,
                                                                 const std::string& resource,
                                                                 const char* accept) {
    boost::shared_ptr<VelmarisHttpsRequest> request(new VelmarisHttpsRequest(method, resource));
    HttpHeaders headers;
    // `setHeaders` receives this map as built, so Accept is the only header set here.
    headers["Accept"].setAsString(accept);
    request->setHeaders(headers);
    return request;
}

// What an operation this transport does not offer completes with, at once.
boost::system::error_code unsupported() {
    return velmaris::make_error_code(velmaris::unsupported_command);
}

}  // namespace

boost::shared_ptr<VelmarisHttpsRequest> make_rest_request(const std::string& method,
                                                          const std::string& path,
                                                          const Json::Value& body) {
    boost::shared_ptr<VelmarisHttpsRequest> request =
        rest_request_with_accept(method, kRestResourcePrefix + path, kRestAccept);
    std::vector<unsigned char> bytes;
    // `Json::Value::empty()` is true for null and for an empty array or object, so these send no
    // body. A `false` or `0` value is not empty and is sent as "false\n" or "0\n".
    if (!body.empty()) {
        // The body is the compact JSON text with a newline appended.
        const std::string text = system::util::to_compact_json_text(body) + "\n";
        bytes.assign(text.begin(), text.end());
    }
    request->setBody(bytes);
    return request;
}

boost::shared_ptr<VelmarisHttpsRequest> make_map_package_request(
    const std::string& method, const std::string& path, const objects::MapPackage& package) {
    boost::shared_ptr<VelmarisHttpsRequest> request =
        rest_request_with_accept(method, kMapPackageResourcePrefix + path, kMapPackageAccept);
    std::vector<std::uint8_t> bytes;
    // The adaptor writes into `bytes`, so after `writeToStream` the vector holds exactly the bytes
    // the package streamed.
    system::serialization::BufferStreamAdaptor stream(&bytes);
    package.writeToStream(stream);  // the bytes written are the body, whatever it reports
    request->setBody(bytes);
    return request;
}

void send_rest_request(const boost::shared_ptr<VelmarisHttpsConnection>& connection,
                       const boost::shared_ptr<VelmarisHttpsRequest>& request,
                       HttpsReplyCallback reply) {
    // A caller that waits not at all gets its failure at once, before anything is sent.
    const int timeoutMs = system::util::CallerDeadline::remainingMs(kRequestTimeoutMs);
    connection->asyncRequest(request, static_cast<unsigned long>(timeoutMs), std::move(reply),
                             true);
}

VelmarisHttpsClient::VelmarisHttpsClient()
    : connection_(boost::make_shared<VelmarisHttpsConnection>()) {}

VelmarisHttpsClient::VelmarisHttpsClient(const std::string& caPath)
    : connection_(boost::make_shared<VelmarisHttpsConnection>(caPath)) {}

VelmarisHttpsClient::~VelmarisHttpsClient() {
    // Stops the connection so that its work ends with the client.
    close();
}

std::string VelmarisHttpsClient::getHost() {
    // Locked because `fakeConnect` may replace `host_` from another thread.
    std::lock_guard<std::mutex> lock(hostMutex_);
    return host_;
}

void VelmarisHttpsClient::fakeConnect(const std::string& host, int port) {
    {
        std::lock_guard<std::mutex> lock(hostMutex_);
        host_ = host;
    }
    connection_->asyncConnect(host.find("://") == std::string::npos ? "https://" + host : host,
                              port);
    // Started after `asyncConnect` has been queued, so the connection begins with its target
    // already set.
    connection_->start();
}

void VelmarisHttpsClient::close() {
    connection_->stop();
}

void VelmarisHttpsClient::asyncSetNeighborRobots(const std::vector<NeighborRobotInfo>&,
                                                 Completion<Void>) {
    // Throws on the calling thread, and the completion is never called. Callers must catch the
    // exception rather than wait for a callback.
    throw UnsupportedCommandException("");
}

void VelmarisHttpsClient::asyncGetSystemResource(Completion<SystemResourceInfo> callback) {
    // Completes synchronously, on the caller's thread, with `unsupported_command` and a
    // default-constructed value.
    callback(unsupported(), SystemResourceInfo());
}

void VelmarisHttpsClient::asyncStartCalibration(CalibrationType, Completion<Void>) {
    // Calibration, heartbeats and time sync throw `UnauthorizedRequestException`, unlike the
    // `UnsupportedCommandException` group. Callers telling these cases apart must catch the two
    // types separately.
    throw UnauthorizedRequestException("");
}

void VelmarisHttpsClient::asyncStopCalibration(Completion<Void>) {
    throw UnauthorizedRequestException("");
}

void VelmarisHttpsClient::asyncStartHeartBeat(int, Completion<unsigned int>) {
    throw UnauthorizedRequestException("");
}

void VelmarisHttpsClient::asyncRefreshHeartBeat(unsigned int, Completion<Void>) {
    throw UnauthorizedRequestException("");
}

void VelmarisHttpsClient::asyncStopHeartBeat(unsigned int, Completion<Void>) {
    throw UnauthorizedRequestException("");
}

void VelmarisHttpsClient::asyncSyncTime(Completion<Json::Value>) {
    throw UnauthorizedRequestException("");
}

void VelmarisHttpsClient::asyncSendInternalEvent(const InternalEventMessage&, Completion<Void>) {
    throw UnsupportedCommandException("");
}

void VelmarisHttpsClient::asyncRemoveRectangleAreaByIds(ArtifactUsage,
                                                        const std::vector<unsigned int>&,
                                                        Completion<bool>) {
    throw UnsupportedCommandException("");
}

void VelmarisHttpsClient::asyncAddLines(ArtifactUsage, const std::vector<Line>&, Completion<bool>) {
    throw UnsupportedCommandException("");
}

void VelmarisHttpsClient::asyncStartFirmwareUpgrade(const std::vector<unsigned char>&,
                                                    Completion<Void> callback) {
    // Completes at once with the error and sends nothing; the image is not looked at.
    callback(unsupported());
}

void VelmarisHttpsClient::asyncLidarExtrinsicCalibrationStart(Completion<Void> callback) {
    callback(unsupported());
}

void VelmarisHttpsClient::asyncLidarExtrinsicCalibrationDone(
    Completion<LidarExtrinsicCalibrationData> callback) {
    // The completion gets a default-constructed calibration result along with the error.
    callback(unsupported(), LidarExtrinsicCalibrationData());
}

}  // namespace vexa::robot_platforms::detail
