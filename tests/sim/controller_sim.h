// A simulated robot controller speaking the line protocol on 127.0.0.1, for tests of the client
// and for programs that need a controller. It cuts request frames at CR LF CR LF, answers every
// command with a reply of the right shape from its robot state (state()), records every request,
// and can be told per command to misbehave (Behaviour). Typical use:
//     ControllerSim sim;
//     const unsigned short port = sim.start();         // port 0: a free port is chosen
//     sim.state().setPose({1.0, 2.0});
//     sim.setBehaviour("getpose", Behaviour::delay(std::chrono::milliseconds(50)));
//     ... connect the client to 127.0.0.1:port and call it ...
//     ASSERT_TRUE(sim.waitForRequests(1, std::chrono::seconds(5)));
//     EXPECT_EQ(sim.requests()[0].command, "getpose");
// A client that sends more than 64 MiB without a separator is disconnected rather than buffered.
// For connects that never finish, startWithoutAccepting() listens with a full accept queue.
// One I/O thread serves every connection; every public member function is thread-safe, but none
// may be called from a Behaviour::compute function (that runs on the I/O thread).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "sim/behaviour.h"
#include "sim/robot_state.h"

namespace vexa::test::sim {

// One frame as the controller received it, in arrival order.
struct RecordedRequest {
    std::string command;          // "" when the frame was not a request object
    Json::Value args;             // null when the member was absent or null
    std::uint32_t requestId = 0;  // 0 when "request_id" was not an unsigned 32-bit integer
    // The frame's bytes, without the separator.
    std::string frame;
    // A JSON object with a string "command" and an unsigned 32-bit "request_id"; only such
    // requests are answered.
    bool wellFormed = false;
    // Exactly the bytes a conforming client writes: the compact object with the members "args",
    // "command" and "request_id" and nothing else, then one line feed.
    bool canonical = false;
    // Which accepted connection carried it, counting from 1.
    std::size_t connection = 0;
    // When the controller took the frame from what it had read.
    std::chrono::steady_clock::time_point arrival;
};

class ControllerSim {
public:
    ControllerSim();
    // Stops the simulator.
    ~ControllerSim();
    ControllerSim(const ControllerSim&) = delete;
    ControllerSim& operator=(const ControllerSim&) = delete;

    // Listens on 127.0.0.1:`port` (0 picks a free port) and starts the I/O thread; returns the
    // port. Throws boost::system::system_error when the port cannot be bound and
    // std::logic_error when the simulator runs already. A stopped simulator may start again.
    unsigned short start(unsigned short port = 0);
    // Listens as start() does but never accepts, and fills the accept queue with connects of its
    // own, so that a client's connect stays in progress (its SYNs are dropped) until it gives
    // up. Returns the port; acceptQueueFull() tells whether the queue could be filled.
    unsigned short startWithoutAccepting(unsigned short port = 0);
    bool acceptQueueFull() const;
    // Closes the listener and every connection (clients see the end of the stream), drops what
    // is still delayed or held and joins the I/O thread. Does nothing when not running.
    void stop();
    bool running() const;
    // The listening port; 0 when not running.
    unsigned short port() const;

    // Behaviour of one command, replacing what was set for it before.
    void setBehaviour(const std::string& command, const Behaviour& behaviour);
    // Behaviour of every command that has none of its own (initially Behaviour::normal()).
    void setDefaultBehaviour(const Behaviour& behaviour);
    // Every command back to Behaviour::normal().
    void clearBehaviours();

    // The simulated robot. Lives as long as the simulator and keeps its state across restarts.
    RobotState& state();

    std::vector<RecordedRequest> requests() const;
    // The requests of one command, in arrival order.
    std::vector<RecordedRequest> requests(const std::string& command) const;
    std::size_t requestCount() const;
    // True once at least `count` requests (of `command`) have been recorded; false when the
    // timeout passed first.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    bool waitForRequests(const std::string& command, std::size_t count,
                         std::chrono::milliseconds timeout) const;
    // Forgets the recorded requests; counting starts again from 0.
    void clearRequests();

    // Connections accepted since the start, and those still open.
    std::size_t connectionCount() const;
    std::size_t openConnectionCount() const;
    // True once at least `count` connections have been accepted.
    bool waitForConnections(std::size_t count, std::chrono::milliseconds timeout) const;
    // True once exactly `count` connections are open (0: every client has gone).
    bool waitForOpenConnections(std::size_t count, std::chrono::milliseconds timeout) const;
    // Writes these bytes to every open connection, behind the replies already queued there.
    void sendRaw(const std::string& bytes);
    // Closes every open connection from the controller's side.
    void closeConnections();
    // Connections stopped by Behaviour::stall() read again: the frames that waited are answered.
    void resumeReading();
    // Every open connection stops reading its socket now, as a controller that hangs, and reads
    // again after `duration`: what the client writes meanwhile waits in the sockets.
    void stallReading(std::chrono::milliseconds duration);
    // When a slow reader reads: a period after its last read (so bytes that arrive after a pause
    // are read at once), or on the clock, at every multiple of the period from when the rate was
    // set (what arrived between ticks waits for the next one).
    enum class ReadTiming { kAfterEachRead, kOnTheClock };
    // Reads at most this many bytes a second from each connection, in one read every `period`
    // (a tenth of them every 100 ms by default, all of them once a second with a period of 1 s);
    // 0, the default, reads as fast as bytes come.
    void setReadRate(std::size_t bytesPerSecond,
                     std::chrono::milliseconds period = std::chrono::milliseconds(100),
                     ReadTiming timing = ReadTiming::kAfterEachRead);
    // The receive buffer of the connections accepted after the next start(), in bytes (the kernel
    // may double it); 0, the default, leaves the system's, which grows as the controller reads. A
    // small one bounds what a client can write while the controller stalls.
    void setReceiveBufferSize(std::size_t bytes);

    // A reply frame as the simulator writes it: {"request_id":id,"result":result} and the
    // separator. For tests that build raw replies.
    static std::string replyFrame(std::uint32_t requestId, const Json::Value& result);

    class Impl;

private:
    std::unique_ptr<RobotState> state_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vexa::test::sim
