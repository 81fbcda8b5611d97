// The REST front of the simulated controller: an HTTPS server on 127.0.0.1 answering the
// resources under "/api/core/" from the same robot state as the line-protocol front (one robot,
// two fronts), and a plain HTTP listener that takes the cube configuration upload and records it.
// Typical use:
//     TempDir folder;
//     const TestCertificates certificates = make_test_certificates(folder.path());
//     ControllerSim sim;
//     RestSim rest(sim.state());
//     rest.start(certificates);                   // both listeners on free ports
//     rest.setBehaviour("GET /api/core/slam/v1/localization/pose", Behaviour::httpStatus(503));
//     ... send requests to https://127.0.0.1:<rest.port()> trusting certificates.caFile ...
// Behaviours are chosen by "<method> <target>" (the request line's method and target without
// its query), for example "PUT /service/system/cube/config" for the upload listener; what each
// kind means for this front is told in behaviour.h. Request bodies above 64 MiB are refused.
// Maps travel in the binary package form both ways: read with "GET /api/core/locationprovider/map"
// and stored with "POST /velmaris/locationprovider/map" (bitmap maps only).
// A streamed reply (setStreamedReply) answers a route with a body written piece by piece and
// never held whole: replies far larger than memory, replies that trickle, replies that stop.
// Idle writes (setIdleWrites) play a controller that writes on a kept connection after a reply:
// a request handler that answers twice, or TLS records of its own (a key update, a session
// ticket), alone or before bytes that answer nothing.
// One I/O thread serves both listeners; every public member function is thread-safe, but none
// may be called from a Behaviour::compute function.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/behaviour.h"
#include "sim/certificates.h"
#include "sim/robot_state.h"

namespace vexa::test::sim {

// One HTTP request as a listener received it, in arrival order.
struct RestRequest {
    std::string method;
    std::string target;  // the request line's target, query included
    std::string accept;  // the "Accept" header; "" when absent
    std::string contentType;
    std::string body;
    // Every header line as it came, name and value, in arrival order.
    std::vector<std::pair<std::string, std::string>> headers;
    // Which accepted connection of its listener carried it, counting from 1.
    std::size_t connection = 0;
};

// A reply the simulator writes itself: the status line, the two headers "Content-Type:
// application/octet-stream" and "Content-Length: <declaredBytes, else bodyBytes>", then the
// body, `head` first and `fill` bytes after it, in writes of `pieceBytes` with `gap` before every
// write of the body but the first. After `stallAfter` body bytes nothing more is written and the
// connection is held open without reading, as a controller that hangs mid-reply, or with
// `closeAtStall` closed, as one that dies mid-reply.
struct RestStreamedReply {
    unsigned status = 200;
    std::string head;
    std::uint64_t bodyBytes = 0;
    // A length other than the body's, as a peer that lies about it declares.
    std::optional<std::uint64_t> declaredBytes;
    // The length above goes with the first of every `declaredEvery` replies of the route (the
    // first, then every second one with 2, ...); the others declare the body's own length.
    unsigned declaredEvery = 1;
    char fill = '\0';
    std::size_t pieceBytes = std::size_t(256) * 1024;
    std::chrono::milliseconds gap{0};
    std::uint64_t stallAfter = std::numeric_limits<std::uint64_t>::max();
    bool closeAtStall = false;
    // The pieces after the first wait, in place of `gap`, until the client has written its next
    // request on the connection (which is not read): they arrive after that request went out,
    // however fast or slow the machine.
    bool restAfterNextRequest = false;
};

// What a controller writes on a kept connection after a reply, while the client has nothing to
// ask of it. The TLS records come from the server's TLS library, as TLS 1.3 defines them.
enum class RestIdleWrite {
    // The reply once more, whole: a request handler that answers twice.
    replyAgain,
    // A key update of the server's own keys.
    keyUpdate,
    // A key update that asks the client to update its keys too (its answer is a record).
    keyUpdateRequested,
    // A new session ticket.
    sessionTicket,
    // A key update, then the reply once more.
    keyUpdateThenReplyAgain,
    // A key update, then bytes that are no TLS record.
    keyUpdateThenNoise,
    // A key update, then the end of the stream (no TLS close message).
    keyUpdateThenEnd,
};

// Writes while idle: after the first of every `every` replies of the HTTPS front (every reply
// with 1; counted over all routes), or with `firstReplyOfEachConnection` after the first reply of
// each connection only, `what` is written `after` the reply went out. The connection reads its
// next request only once the client's side has acknowledged every byte of it, so that a test
// which waits for it (waitForIdleWrites) knows it lies in the client's socket. Streamed and raw
// replies are not followed by any.
struct RestIdleWrites {
    RestIdleWrite what = RestIdleWrite::replyAgain;
    unsigned every = 1;
    std::chrono::milliseconds after{200};
    bool firstReplyOfEachConnection = false;
};

// The map package of a bitmap layer `kind` of `width` x `height` cells, every cell `cell`, as
// "GET /api/core/locationprovider/map" answers it, streamed: only its head is held.
RestStreamedReply streamed_bitmap_package(int kind, std::uint32_t width, std::uint32_t height,
                                          char cell);

class RestSim {
public:
    // Answers from `robot`, which must outlive this object (ControllerSim::state() shares it).
    explicit RestSim(RobotState& robot);
    // Stops both listeners.
    ~RestSim();
    RestSim(const RestSim&) = delete;
    RestSim& operator=(const RestSim&) = delete;

    // Listens with HTTPS on 127.0.0.1:`port` with the server certificate and key of
    // `certificates`, and with plain HTTP for the cube upload on 127.0.0.1:`cubePort` (0 picks a
    // free port for either), and starts the I/O thread. Throws boost::system::system_error when
    // a port cannot be bound or the certificate not read, std::logic_error when running already.
    void start(const TestCertificates& certificates, unsigned short port = 0,
               unsigned short cubePort = 0);
    // Closes the listeners and every connection, drops replies still delayed and joins the I/O
    // thread. Does nothing when not running. A stopped simulator may start again.
    void stop();
    bool running() const;
    // The HTTPS port and the upload port; 0 when not running.
    unsigned short port() const;
    unsigned short cubePort() const;

    // Behaviour of one "<method> <target>", replacing what was set for it before.
    void setBehaviour(const std::string& route, const Behaviour& behaviour);
    // Behaviour of every route that has none of its own (initially Behaviour::normal()).
    void setDefaultBehaviour(const Behaviour& behaviour);
    // Answers every request of "<method> <target>" with `reply`, whatever its behaviour, until
    // clearBehaviours. The request is recorded as any other. The route's replies are counted
    // (for `declaredEvery`) from here.
    void setStreamedReply(const std::string& route, const RestStreamedReply& reply);
    // Writes while idle from here on (the count of `every` starts anew), until clearBehaviours.
    void setIdleWrites(const RestIdleWrites& writes);
    // Forgets behaviours, streamed replies and idle writes.
    void clearBehaviours();

    // Requests of the HTTPS front, and uploads taken by the plain listener, in arrival order.
    std::vector<RestRequest> requests() const;
    std::vector<RestRequest> cubeUploads() const;
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    // Idle writes made since the start whose bytes the client's side has acknowledged (or whose
    // connection it had closed by then).
    std::size_t idleWriteCount() const;
    bool waitForIdleWrites(std::size_t count, std::chrono::milliseconds timeout) const;
    bool waitForCubeUploads(std::size_t count, std::chrono::milliseconds timeout) const;
    void clearRequests();

    // HTTPS connections accepted since the start (TLS handshake done or not), and those open.
    std::size_t connectionCount() const;
    std::size_t openConnectionCount() const;
    bool waitForOpenConnections(std::size_t count, std::chrono::milliseconds timeout) const;

    // The resources the front answers, one "<method> <path>" per row, the path after
    // "/api/core/"; a path ending in "/" takes one more segment (an id or a name), or for sensor
    // data and diagnosis every segment that follows (a topic or a command of several segments).
    static std::vector<std::string> routes();

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vexa::test::sim
