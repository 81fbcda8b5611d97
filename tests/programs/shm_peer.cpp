// The second process of the shared-memory tests: reads one command a line on standard input and
// answers with one line on standard output.
//
//   init RIGHT NAME SIZE      -> ok | fail STATUS
//   publish TOPIC QOS VAL     -> ok | fail
//   publishmany TOPIC COUNT   -> ok | fail     (values 1 to COUNT on a queue topic)
//   subscribe TOPIC MODE      -> ok | fail     (a queue topic when it is new)
//   read TOPIC                -> msg VAL TIMESTAMP | none
//   hold TOPIC AGE_MS         -> held          (takes the topic lock, dated AGE_MS ago)
//   release TOPIC             -> released
//   holdtable AGE_MS          -> held          (the same for the topic table)
//   releasetable              -> released
//   valid                     -> valid RESULT STATUS
//   die                       ends at once, locks and segment left as they are
//   quit                      -> bye, after disconnecting
#include <unistd.h>

#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "framework/system/shared_memory/shm_test_payloads.h"
#include "system/shared_memory/shared_memory.h"
#include "system/shared_memory/shm_topic_manager.h"
#include "system/util/time_utils.h"

namespace shm = vexa::system::shared_memory;
using vexa::system::shared_memory::test::ShmTestNode;

namespace {

int64_t now_ms() {
    return vexa::system::util::high_resolution_clock::get_time_in_ms();
}

}  // namespace

int main() {
    shm::SharedMemory memory;
    std::map<std::string, boost::shared_ptr<shm::ShmTopic<ShmTestNode>>> topics;
    std::map<std::string, boost::shared_ptr<shm::ShmSubscription<ShmTestNode>>> subscriptions;
    auto topic = [&](const std::string& name, int qos) {
        auto& held = topics[name];
        if (!held) {
            held = memory.getTopicManager()->getOrCreateTopic<ShmTestNode>(
                name, static_cast<shm::ShmTopicQos>(qos));
        }
        return held;
    };
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        std::string answer;
        if (command == "init") {
            int right = 0;
            std::string name;
            int size = 0;
            in >> right >> name >> size;
            answer = memory.init(static_cast<shm::MemoryAccessRight>(right), name, size)
                         ? "ok"
                         : "fail " + std::to_string(memory.status());
        } else if (command == "publish") {
            std::string name;
            int qos = 0;
            ShmTestNode node;
            node.id = 11;
            in >> name >> qos >> node.val;
            const auto held = topic(name, qos);
            answer = held && held->publish(node) ? "ok" : "fail";
        } else if (command == "publishmany") {
            std::string name;
            int count = 0;
            in >> name >> count;
            const auto held = topic(name, shm::ShmTopicQosQueue);
            bool published = static_cast<bool>(held);
            for (int val = 1; published && val <= count; ++val) {
                ShmTestNode node;
                node.val = val;
                published = held->publish(node);
            }
            answer = published ? "ok" : "fail";
        } else if (command == "subscribe") {
            std::string name;
            shm::ShmSubscriptionOptions options;
            in >> name >> options.readMode;
            const auto held = topic(name, shm::ShmTopicQosQueue);
            subscriptions[name] = held ? held->subscribe(options) : nullptr;
            answer = subscriptions[name] ? "ok" : "fail";
        } else if (command == "read") {
            std::string name;
            in >> name;
            vexa::message::Message<ShmTestNode> message;
            const auto& subscription = subscriptions[name];
            answer = subscription && subscription->read(message)
                         ? "msg " + std::to_string(message.payload().val) + " " +
                               std::to_string(message.timestamp())
                         : "none";
        } else if (command == "hold" || command == "release") {
            std::string name;
            int64_t age = 0;
            in >> name >> age;
            shm::ShmTopicData* data = topic(name, shm::ShmTopicQosQueue)->data_;
            if (command == "hold") {
                data->mutex_.lock();
                data->lockTime_.store(now_ms() - age);
                answer = "held";
            } else {
                data->mutex_.unlock();
                answer = "released";
            }
        } else if (command == "holdtable" || command == "releasetable") {
            int64_t age = 0;
            in >> age;
            auto* table = memory.getMemory()
                              ->find<shm::ShmTopicMgrData>(boost::interprocess::unique_instance)
                              .first;
            if (command == "holdtable") {
                table->mutex_.lock();
                table->lockTime_.store(now_ms() - age);
                answer = "held";
            } else {
                table->mutex_.unlock();
                answer = "released";
            }
        } else if (command == "valid") {
            shm::SharedMemoryStatus status = shm::SharedMemoryStatusInitFailed;
            const bool result = memory.makeItValid(&status);
            answer = "valid " + std::to_string(result) + " " + std::to_string(status);
        } else if (command == "die") {
            ::_exit(3);
        } else if (command == "quit") {
            subscriptions.clear();
            topics.clear();
            memory.destroy();
            std::cout << "bye" << std::endl;
            return 0;
        } else {
            answer = "unknown";
        }
        std::cout << answer << std::endl;
    }
    return 0;
}
