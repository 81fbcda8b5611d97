// The line-protocol connection under threads: many callers on one connection, a stop racing
// requests in flight, a stop during a connect that does not finish, the worker's name.
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_connection.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/asio/error.hpp>
#include <boost/make_shared.hpp>

#include "sim/controller_sim.h"
#include "support/robot_platforms/sim_connection.h"
#include "vexa/robot_platforms/velmaris/error_code.h"

namespace vexa::robot_platforms::detail {
namespace {

using robot_platforms::test::await;
using robot_platforms::test::issue;
using robot_platforms::test::kReplyWait;
using robot_platforms::test::Reply;
using std::chrono::milliseconds;
using vexa::test::sim::Behaviour;
using vexa::test::sim::RecordedRequest;

// Adds nothing to the shared fixture; the tests use its simulated controller `sim_`, its
// `connection_` and its `connect()` helper.
class VelmarisTcpConnectionConcurrencyTest : public robot_platforms::test::SimConnectionTest {};

TEST_F(VelmarisTcpConnectionConcurrencyTest, ManyCallersShareOneConnection) {
    // Eight threads of 100 requests each give 800 caller requests, which the count check below
    // expects exactly.
    const int kThreads = 8;
    const int kRequestsPerThread = 100;
    // Replies overtake each other and some arrive gathered.
    sim_.setBehaviour("getlocation", Behaviour::delay(milliseconds(2)));
    ASSERT_FALSE(connect());

    std::atomic<int> failures(0);
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t) {
        callers.emplace_back([&, t] {
            std::vector<std::future<Reply>> replies;
            for (int i = 0; i < kRequestsPerThread; ++i) {
                // Commands alternate by `(i + t) % 2`: thread 0 asks getlocation, getpose,
                // getlocation and so on, while thread 1 starts with getpose. Only getlocation
                // carries the 2 ms delay, so replies come back out of order.
                replies.push_back(issue(*connection_, (i + t) % 2 ? "getpose" : "getlocation"));
            }
            // Every future is issued before any is awaited, so up to 100 requests per thread are
            // in flight together.
            for (std::future<Reply>& future : replies) {
                if (await(future).error) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(failures, 0);
    // Beside the callers' requests, the connection's own queries when requests waited long (on a
    // loaded machine); those ask another command here, as no caller's frame is overdue.
    const std::vector<RecordedRequest> requests = sim_.requests();
    // Only the two caller commands are counted, because the connection's own queries also appear
    // in `requests`.
    const std::size_t callersRequests =
        sim_.requests("getpose").size() + sim_.requests("getlocation").size();
    ASSERT_EQ(callersRequests, std::size_t(kThreads * kRequestsPerThread));
    std::set<std::uint32_t> ids;
    for (const RecordedRequest& request : requests) {
        EXPECT_TRUE(request.canonical) << request.frame;
        ids.insert(request.requestId);
    }
    // A repeated id would collapse in the set, so equal sizes mean ids are unique across caller
    // requests and queries alike.
    EXPECT_EQ(ids.size(), requests.size());
}

// Every request ends exactly once, whichever of reply, abort or immediate failure ends it.
TEST_F(VelmarisTcpConnectionConcurrencyTest, AStopAmongRequestsInFlightEndsEachRequestOnce) {
    ASSERT_FALSE(connect());
    std::mutex mutex;
    std::condition_variable ended;
    int issued = 0;
    int callbacks = 0;
    std::atomic<bool> stopIssuing(false);

    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
        callers.emplace_back([&] {
            while (!stopIssuing) {
                {
                    // `issued` is raised before `asyncRequest`, so a callback that runs at once on
                    // this thread can never push `callbacks` past `issued`.
                    std::lock_guard<std::mutex> lock(mutex);
                    ++issued;
                }
                const boost::shared_ptr<VelmarisTcpRequest> request(
                    new VelmarisTcpRequest("getpose"));
                connection_->asyncRequest(
                    request, [&](const boost::system::error_code&, const VelmarisTcpRequest&,
                                 const VelmarisTcpResponse&) {
                        std::lock_guard<std::mutex> lock(mutex);
                        ++callbacks;
                        ended.notify_all();
                    });
            }
        });
    }
    // Waiting for 200 recorded requests makes the stop land while traffic is flowing.
    ASSERT_TRUE(sim_.waitForRequests(200, milliseconds(10000)));
    connection_->stop();
    // Issuing goes on until the controller sees the socket closed, so later requests take the
    // failure path used after a stop.
    ASSERT_TRUE(sim_.waitForOpenConnections(0, milliseconds(10000)));
    stopIssuing = true;
    for (std::thread& caller : callers) {
        caller.join();
    }
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate is checked under `mutex`, the same lock the callbacks take.
    EXPECT_TRUE(ended.wait_for(lock, kReplyWait, [&] { return callbacks == issued; }))
        << callbacks << " callbacks for " << issued << " requests";
    // The mutex is released before `join`, since callbacks still running on the worker lock it and
    // would block the join.
    lock.unlock();
    connection_->join();
    lock.lock();
    // After `join` no more callbacks can run, so a request ended twice would show here as
    // `callbacks` exceeding `issued`.
    EXPECT_EQ(callbacks, issued);
}

// A connect that the kernel keeps retrying must not hold the owner: stop ends it at once.
TEST_F(VelmarisTcpConnectionConcurrencyTest, AStopDuringAConnectThatDoesNotFinishEndsItAtOnce) {
    vexa::test::sim::ControllerSim listener;
    // The listener never accepts, and its backlog is full, so the kernel keeps retrying the
    // connect and it does not finish.
    const unsigned short port = listener.startWithoutAccepting();
    ASSERT_TRUE(listener.acceptQueueFull());
    // This request is issued before the connect and waits unsent until the connection is ready.
    std::future<Reply> pending = issue(*connection_, "getpose");
    std::future<boost::system::error_code> connected =
        robot_platforms::test::connect(*connection_, port);
    // Confirms that the connect is still unfinished after 100 ms before the stop is timed.
    EXPECT_EQ(connected.wait_for(milliseconds(100)), std::future_status::timeout);

    const auto stopped = std::chrono::steady_clock::now();
    connection_->stop();
    connection_->join();
    // A stop that waited on the kernel's connect retries would take far longer than one second.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(1));
    EXPECT_EQ(await(connected), boost::asio::error::operation_aborted);
    EXPECT_EQ(await(pending).error, boost::asio::error::operation_aborted);
}

// Callers on several threads time out while the controller does not read; however their expiry
// and the writes interleave, none of their requests reaches the controller once it reads again.
TEST_F(VelmarisTcpConnectionConcurrencyTest, RequestsThatExpireDuringAStallAreNeverWritten) {
    std::future<Reply> stalling = connectToStalledController();
    ASSERT_FALSE(HasFailure());

    std::atomic<int> unexpected(0);
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
        callers.emplace_back([&] {
            std::vector<std::future<Reply>> replies;
            for (int i = 0; i < 50; ++i) {
                // Time-outs cycle from 1 to 20 ms (`1 + i % 20`), so expiries interleave with one
                // another and with the writes.
                replies.push_back(issue(*connection_, "getpose", Json::Value(), 1 + i % 20));
            }
            for (std::future<Reply>& future : replies) {
                // Any outcome other than the connection's time-out code, including success, counts
                // as unexpected.
                if (await(future).error !=
                    velmaris::make_error_code(velmaris::connection_timeout)) {
                    ++unexpected;
                }
            }
        });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(unexpected, 0);

    sim_.resumeReading();
    // A long time-out lets this request wait behind the backlog; its reply proves the controller
    // has read past where the expired requests would be.
    std::future<Reply> next = issue(*connection_, "getlocalization", Json::Value(), 60000);
    EXPECT_FALSE(await(next).error);
    // None of the 200 expired getpose requests may appear in the controller's record.
    EXPECT_TRUE(sim_.requests("getpose").empty());
}

TEST_F(VelmarisTcpConnectionConcurrencyTest, CallbacksRunOnTheWorkerNamedTcpClient) {
    ASSERT_FALSE(connect());
    // The promise is held through a `shared_ptr` copied into the callback, so it stays alive
    // however late the callback runs.
    const auto promise = std::make_shared<std::promise<std::string>>();
    std::future<std::string> name = promise->get_future();
    const boost::shared_ptr<VelmarisTcpRequest> request(new VelmarisTcpRequest("getpose"));
    connection_->asyncRequest(request,
                              [promise](const boost::system::error_code&, const VelmarisTcpRequest&,
                                        const VelmarisTcpResponse&) {
                                  // The buffer is zeroed and sized 16, the limit for thread names
                                  // that `pthread_getname_np` enforces on Linux, terminator
                                  // included.
                                  char buffer[16] = {};
                                  ::pthread_getname_np(::pthread_self(), buffer, sizeof(buffer));
                                  promise->set_value(buffer);
                              });
    EXPECT_EQ(await(name), "TcpClient");
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
