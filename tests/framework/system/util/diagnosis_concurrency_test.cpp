/*
 * Exercises the diagnosis subscription paths from several threads at once: a blocking read that a
 * publish must wake, the manager's cap on how long a read may wait, and readers, a publisher and a
 * thread that keeps re-registering the topic and cycling resumable subscriptions, all on one
 * manager. Records go in through the LogData topic of the "diagnosis" topic manager, and the
 * subscription side reads them from that same topic. Each record's time stamp and its log message
 * text are set from the same number, so a reader can rebuild the publish order from the payloads
 * alone.
 */
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "message/topic_manager.h"
#include "support/json_form.h"
#include "system/serialization/diagnosis_log_data_json.h"
#include "system/util/diagnosis_manager.h"
#include "system/util/json_text.h"

namespace vexa::system::util {
namespace {

using Clock = std::chrono::steady_clock;

// Resolves the LogData topic by name in the "diagnosis" topic manager; publishes only reach
// subscribers made by that name if this returns the very topic they were attached to.
message::Topic<diagnosis::LogData>& diagnosis_topic(const std::string& name) {
    return message::TopicManager::managerFor("diagnosis")
        ->getOrCreateTopic<diagnosis::LogData>(name);
}

// The number becomes both the time stamp and, as text, the log message; readers parse it back from
// "logMessage".
void publish(const std::string& topic, int number) {
    diagnosis_topic(topic).publish(message::Message<diagnosis::LogData>(
        number, diagnosis::LogData{"vexa.test", 1, std::to_string(number)}));
}

// The read runs on its own thread with a 60 s wait, once for a single read and once for a multiple
// read; each publish must end its wait and hand over exactly one entry.
TEST(DiagnosisConcurrencyTest, AWaitingReadEndsAtThePublish) {
    const std::string topic = "diagnosis_concurrency/wake";
    DiagnosisSubscriptionFactory<diagnosis::LogData> factory;
    auto subscription = factory.subscribe(topic, {message::at_most_once, 30},
                                          *message::TopicManager::managerFor("diagnosis"));
    for (bool multiple : {false, true}) {
        // Far longer than the test may take: only the publish can end the wait in time.
        std::future<Json::Value> reply =
            std::async(std::launch::async, [&] { return subscription->read(multiple, 60000); });
        // The publish may happen before or after the read starts waiting; either way the reply
        // must hold this one entry, so a record published early must stay queued for the read.
        publish(topic, multiple ? 2 : 1);
        ASSERT_EQ(reply.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        const Json::Value entries = reply.get()["response"];
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0]["payload"]["logMessage"], multiple ? "2" : "1");
    }
}

// Asks for a 5000 ms wait, no wait at all and a negative wait; with nothing published, each read
// must come back empty and quickly, so the manager never honours the requested length as given.
TEST(DiagnosisConcurrencyTest, TheManagerBoundsEveryWait) {
    const std::string topic = "diagnosis_concurrency/bounds";
    DiagnosisManager manager;
    manager.registerTopic<diagnosis::LogData>(topic);
    // A fresh manager hands out ids from 0, which is why the reads below can name subscription 0.
    manager.handleCommand(
        "topic/subscribe",
        test::jsonOf(R"({"topic":")" + topic +
                     R"(","options":{"qos":"at_most_once","timeoutInSeconds":30}})"));
    for (const char* timeOut : {R"(,"timeoutInMs":5000)", "", R"(,"timeoutInMs":-3)"}) {
        const auto start = Clock::now();
        const Json::Value reply = manager.handleCommand(
            "subscription/read",
            test::jsonOf(std::string(R"({"subscriptionId":0)") + timeOut + "}"));
        EXPECT_EQ(vexa::system::util::to_compact_json_text(reply),
                  R"({"response":[],"result":"success"})");
        // At most 100 ms by the clock; the bound leaves room for a loaded machine.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(2)) << timeOut;
    }
}

// Clients subscribe, read with waits, acknowledge and unsubscribe while records are published
// and the topic is registered again; every reader gets each message once, in order.
TEST(DiagnosisConcurrencyTest, ClientsAndPublishersShareTheManager) {
    const std::string topic = "diagnosis_concurrency/shared";
    DiagnosisManager manager;
    manager.registerTopic<diagnosis::LogData>(topic);
    constexpr int kMessages = 1000;
    // Three at_least_once readers, each of which must see all 1000 records in publish order.
    constexpr int kReaders = 3;
    std::vector<int> ids;
    for (int i = 0; i < kReaders; ++i) {
        const Json::Value reply = manager.handleCommand(
            "topic/subscribe",
            test::jsonOf(R"({"topic":")" + topic +
                         R"(","options":{"qos":"at_least_once","timeoutInSeconds":30}})"));
        ids.push_back(reply["response"]["subscriptionId"].asInt());
    }
    std::atomic<bool> running{true};
    std::vector<std::future<std::vector<int>>> readers;
    for (int id : ids) {
        // Each reader polls with 20 ms waits and multiple reads, gathering entries until it has
        // kKessages numbers or its deadline passes.
        readers.push_back(std::async(std::launch::async, [&, id] {
            std::vector<int> numbers;
            const Json::Value args =
                test::jsonOf(R"({"readMultipleMessages":true,"timeoutInMs":20,"subscriptionId":)" +
                             std::to_string(id) + "}");
            // Bounded, so that a lost message fails the test instead of hanging it.
            const auto deadline = Clock::now() + std::chrono::seconds(30);
            while (numbers.size() < kMessages && Clock::now() < deadline) {
                const Json::Value reply = manager.handleCommand("subscription/read", args);
                for (const Json::Value& entry : reply["response"]) {
                    numbers.push_back(std::stoi(entry["payload"]["logMessage"].asString()));
                }
            }
            return numbers;
        }));
    }
    // Keeps changing the manager's state while readers read: it registers the same topic again and
    // takes a resumable subscription through read, acknowledge and unsubscribe; none of this may
    // drop, repeat or reorder entries for the plain readers.
    std::thread churn([&] {
        while (running) {
            manager.registerTopic<diagnosis::LogData>(topic);
            const Json::Value reply = manager.handleCommand(
                "topic/resumableSubscribe",
                test::jsonOf(R"({"topic":")" + topic + R"(","options":{"qos":"resumable_mode"}})"));
            const std::string id = std::to_string(reply["response"]["subscriptionId"].asInt());
            manager.handleCommand("subscription/resumableRead",
                                  test::jsonOf(R"({"timeoutInMs":1,"subscriptionId":)" + id + "}"));
            manager.handleCommand("subscription/resumableAck",
                                  test::jsonOf(R"({"ackSeqNum":"3","subscriptionId":)" + id + "}"));
            manager.handleCommand("subscription/unsubscribe",
                                  test::jsonOf(R"({"subscriptionId":)" + id + "}"));
        }
    });
    // Publishes 1 to 1000 from this thread alone, so the expected order is simply ascending.
    for (int number = 1; number <= kMessages; ++number) {
        publish(topic, number);
    }
    for (auto& reader : readers) {
        const std::vector<int> numbers = reader.get();
        // A short list means a record was lost before the deadline; numbers[i] == i + 1 rules out
        // repeats and reordering.
        ASSERT_EQ(numbers.size(), static_cast<std::size_t>(kMessages));
        for (int i = 0; i < kMessages; ++i) {
            ASSERT_EQ(numbers[i], i + 1);
        }
    }
    // The churn thread is only stopped after every reader is done, so it overlaps the whole run.
    running = false;
    churn.join();
}

}  // namespace
}  // namespace vexa::system::util
