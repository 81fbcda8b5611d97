// Callers that keep making awaited calls with a short time-out on one line-protocol client while
// the simulated controller stalls or reads slowly, and the count of their frames that reached the
// controller too late. Each call carries its number in its arguments, so every frame the
// controller recorded is matched to the moment its caller gave up:
//
//     StalledCallers callers(sim, client, CallerLoad{});
//     callers.start();
//     sim.stallReading(std::chrono::seconds(3));
//     ... wait ...
//     callers.stop();
//     const LateFrames late = callers.count(noticedBy);
// Used by the transport's tests and by bench/tcp_stall_bench.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/shared_ptr.hpp>

#include "sim/controller_sim.h"
#include "system/util/await_for.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_client.h"
#include "vexa/robot_platforms/detail/velmaris_error_handler.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::test {

struct CallerLoad {
    int callers = 4;
    std::chrono::milliseconds timeout{200};
    // 0: a velocity command, about 100 bytes; otherwise a system parameter of this many bytes.
    std::size_t payloadBytes = 0;
    // The least time between the starts of one caller's calls, so that a healthy controller is
    // not flooded with large frames.
    std::chrono::milliseconds pace{0};
    // A pause of up to this much before each call, drawn afresh for each, so that callers whose
    // time-outs are a multiple of a reader's period do not all call at one moment of it.
    std::chrono::milliseconds jitter{0};
};

struct LateFrames {
    std::size_t calls = 0;
    // Calls that ended with ConnectionTimeOutException, and with any other exception.
    std::size_t timedOutCalls = 0;
    std::size_t otherFailures = 0;
    // Frames of these calls that reached the controller.
    std::size_t arrived = 0;
    // Frames that reached it more than the lateness bound after their caller's time-out.
    std::size_t late = 0;
    // Of those, the frames whose call began after the moment given to count().
    std::size_t lateCalledAfter = 0;
    double latestSeconds = 0.0;
};

// The calls begun within a span of time, and how many of them were answered.
struct AnsweredCalls {
    std::size_t calls = 0;
    std::size_t answered = 0;
};

class StalledCallers {
public:
    typedef std::chrono::steady_clock Clock;

    // `connection`: which of the controller's accepted connections the client is, counting from
    // 1, when it is not the only one; 0 counts every frame of the load's command.
    StalledCallers(vexa::test::sim::ControllerSim& sim,
                   boost::shared_ptr<detail::VelmarisTcpClient> client, CallerLoad load,
                   std::size_t connection = 0)
        : sim_(sim), client_(std::move(client)), load_(load), connection_(connection) {
        // Answers that succeed, so that every failure is a time-out.
        sim_.setBehaviour(command_(), load_.payloadBytes == 0
                                          ? vexa::test::sim::Behaviour::status("done")
                                          : vexa::test::sim::Behaviour::result(true));
    }
    ~StalledCallers() { stop(); }
    StalledCallers(const StalledCallers&) = delete;
    StalledCallers& operator=(const StalledCallers&) = delete;

    void start() {
        for (int i = 0; i < load_.callers; ++i) {
            threads_.emplace_back([this, i] { call_(static_cast<unsigned>(i)); });
        }
    }

    // Returns once every caller has made its last call.
    void stop() {
        stopping_ = true;
        for (std::thread& thread : threads_) {
            thread.join();
        }
        threads_.clear();
    }

    // The frames recorded so far, matched to their calls; `calledAfter` splits the late ones.
    LateFrames count(Clock::time_point calledAfter,
                     std::chrono::milliseconds lateBy = std::chrono::milliseconds(2000)) const {
        LateFrames result;
        std::vector<Call> calls;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            calls = calls_;
            result.timedOutCalls = timedOut_;
            result.otherFailures = otherFailures_;
        }
        result.calls = calls.size();
        for (const vexa::test::sim::RecordedRequest& request : sim_.requests(command_())) {
            const std::size_t number = numberOf_(request);
            if (number >= calls.size() || (connection_ != 0 && request.connection != connection_)) {
                continue;
            }
            ++result.arrived;
            const Call& call = calls[number];
            const Clock::duration after = request.arrival - call.givenUpAt;
            result.latestSeconds =
                std::max(result.latestSeconds, std::chrono::duration<double>(after).count());
            if (after > lateBy) {
                ++result.late;
                if (call.startedAt > calledAfter) {
                    ++result.lateCalledAfter;
                }
            }
        }
        return result;
    }

    // The calls begun from `from` until `to`, and how many of them were answered.
    AnsweredCalls answered(Clock::time_point from, Clock::time_point to) const {
        std::lock_guard<std::mutex> lock(mutex_);
        AnsweredCalls result;
        for (const Call& call : calls_) {
            if (call.startedAt >= from && call.startedAt < to) {
                ++result.calls;
                result.answered += call.answered ? 1 : 0;
            }
        }
        return result;
    }

private:
    struct Call {
        Clock::time_point startedAt;
        Clock::time_point givenUpAt;
        bool answered = false;
    };

    const char* command_() const {
        return load_.payloadBytes == 0 ? "setvelocity" : "setsystemparameter";
    }

    std::size_t numberOf_(const vexa::test::sim::RecordedRequest& request) const {
        if (load_.payloadBytes == 0) {
            return request.args["id"].asUInt();
        }
        return std::strtoul(request.args["value"].asCString(), nullptr, 10);
    }

    void call_(unsigned seed) {
        using detail::VelmarisAsyncClient;
        using detail::VelmarisErrorHandler;
        std::mt19937 random(seed);
        std::uniform_int_distribution<long> jitter(0, load_.jitter.count());
        Clock::time_point next = Clock::now();
        while (!stopping_) {
            std::this_thread::sleep_until(next);
            std::this_thread::sleep_for(std::chrono::milliseconds(jitter(random)));
            next = Clock::now() + load_.pace;
            std::size_t number = 0;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                number = calls_.size();
                const Clock::time_point now = Clock::now();
                calls_.push_back(Call{now, now + load_.timeout, false});
            }
            const int timeoutMs = static_cast<int>(load_.timeout.count());
            try {
                if (load_.payloadBytes == 0) {
                    system::util::awaitFor<system::util::Void, VelmarisErrorHandler>(
                        timeoutMs, boost::bind(&VelmarisAsyncClient::asyncSetVelocity, client_,
                                               static_cast<unsigned int>(number), 0.25f, 0.0f, 0.5f,
                                               boost::placeholders::_1));
                } else {
                    std::string value = std::to_string(number) + ":";
                    value.resize(load_.payloadBytes, 'v');
                    system::util::awaitFor<bool, VelmarisErrorHandler>(
                        timeoutMs,
                        boost::bind(&VelmarisAsyncClient::asyncSetSystemParameter, client_,
                                    std::string("bench"), value, boost::placeholders::_1));
                }
                std::lock_guard<std::mutex> lock(mutex_);
                calls_[number].answered = true;
            } catch (const ConnectionTimeOutException&) {
                std::lock_guard<std::mutex> lock(mutex_);
                ++timedOut_;
            } catch (const std::exception&) {
                std::lock_guard<std::mutex> lock(mutex_);
                ++otherFailures_;
            }
        }
    }

    vexa::test::sim::ControllerSim& sim_;
    const boost::shared_ptr<detail::VelmarisTcpClient> client_;
    const CallerLoad load_;
    const std::size_t connection_;
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> threads_;
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::size_t timedOut_ = 0;
    std::size_t otherFailures_ = 0;
};

}  // namespace vexa::robot_platforms::test
