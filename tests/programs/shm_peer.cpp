// The second process of the shared-memory tests: reads one command a line on standard input and
// answers with one line on standard output.
//
//   init RIGHT NAME SIZE      -> ok | fail STATUS
//   publish TOPIC QOS VAL     -> ok | fail
//   publishmany TOPIC COUNT   -> ok | fail     (values 1 to COUNT on a queue topic)
//   subscribe TOPIC MODE      -> ok | fail     (a queue topic when it is new)
//   read TOPIC                -> msg VAL TIMESTAMP | none
//   hold TOPIC AGE_MS [changing] -> held       (takes the topic lock, dated AGE_MS ago; with
//                                              "changing", as a holder in the middle of a change)
//   release TOPIC             -> released
//   holdtable AGE_MS [changing] -> held        (the same for the topic table)
//   releasetable              -> released
//   holdallocator             -> held          (takes the lock of the segment's allocator)
//   valid                     -> valid RESULT STATUS
//   die                       ends at once, locks and segment left as they are
//   quit                      -> bye, after disconnecting
//
// For a shared-memory file system that runs out of room, on a /dev/shm of this process alone:
//   privateshm BYTES          -> private | unavailable REASON   (the first command; a tmpfs of
//                                BYTES mounted on /dev/shm in a mount namespace of the peer's own)
//   fill NAME BYTES           -> ok | fail REASON  (an object NAME holding BYTES of pages)
//   punch NAME OFFSET         -> ok | fail REASON  (hands back the pages of NAME from OFFSET on,
//                                as a segment made without reserving them has none)
//   adopt NAME SIZE           -> ok | fail STATUS | nopublish   (a second owner of NAME
//                                publishes on it, then disconnects)
//   exists NAME               -> yes | no
//   log                       -> the shared-memory lines logged since the last log, "|"-joined
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>

#include "framework/system/shared_memory/shm_test_payloads.h"
#include "support/log_capture.h"
#include "system/shared_memory/shared_memory.h"
#include "system/shared_memory/shm_topic_manager.h"
#include "system/util/time_utils.h"

namespace shm = vexa::system::shared_memory;
using vexa::system::shared_memory::test::ShmTestNode;

namespace {

int64_t now_ms() {
    return vexa::system::util::high_resolution_clock::get_time_in_ms();
}

// The segment's header, in front of its heap.
volatile char* segment_header(shm::SharedMemory& memory) {
    return static_cast<char*>(memory.getMemory()->get_address()) -
           shm::detail::kShmSegmentHeaderSize;
}

std::string errno_text() {
    return std::generic_category().message(errno);
}

bool write_file(const char* path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    file.flush();
    return static_cast<bool>(file);
}

// Mounts a tmpfs of `bytes` on /dev/shm in a mount namespace of this process alone (in a user
// namespace of its own too when it lacks the privilege). Must run while the process has one
// thread. Empty when mounted, else why not.
std::string mount_private_shm(long long bytes) {
    if (::unshare(CLONE_NEWNS) != 0) {
        const uid_t user = ::geteuid();
        const gid_t group = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return "unshare: " + errno_text();
        }
        if (!write_file("/proc/self/setgroups", "deny") ||
            !write_file("/proc/self/uid_map", "0 " + std::to_string(user) + " 1") ||
            !write_file("/proc/self/gid_map", "0 " + std::to_string(group) + " 1")) {
            return "cannot map the user";
        }
    }
    // Nothing mounted here may reach the namespace the peer came from.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return "private mounts: " + errno_text();
    }
    const std::string options = "size=" + std::to_string(bytes) + ",mode=1777";
    if (::mount("tmpfs", "/dev/shm", "tmpfs", 0, options.c_str()) != 0) {
        return "mount: " + errno_text();
    }
    return std::string();
}

std::string fill_object(const std::string& name, long long bytes) {
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0) {
        return "fail " + errno_text();
    }
    const int result = ::posix_fallocate(fd, 0, bytes);
    ::close(fd);
    return result == 0 ? "ok" : "fail " + std::generic_category().message(result);
}

std::string punch_object(const std::string& name, long long offset) {
    const int fd = ::shm_open(name.c_str(), O_RDWR, 0);
    if (fd < 0) {
        return "fail " + errno_text();
    }
    struct stat status {};
    const bool punched =
        ::fstat(fd, &status) == 0 && ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                                                 offset, status.st_size - offset) == 0;
    const std::string answer = punched ? "ok" : "fail " + errno_text();
    ::close(fd);
    return answer;
}

std::string adopt_and_publish(const std::string& name, int size) {
    shm::SharedMemory second;
    if (!second.init(shm::MemoryAccessRightOwner, name, size)) {
        return "fail " + std::to_string(second.status());
    }
    const auto topic =
        second.getTopicManager()->getOrCreateTopic<ShmTestNode>("adopted", shm::ShmTopicQosQueue);
    return topic && topic->publish(ShmTestNode()) ? "ok" : "nopublish";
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
    std::unique_ptr<vexa::test::LogCapture> log;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        // Made after a private /dev/shm, which needs a process of one thread.
        if (!log && command != "privateshm") {
            log = std::make_unique<vexa::test::LogCapture>(
                std::vector<std::string>{"vexa.system.SharedMemory"});
        }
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
            std::string changing;
            in >> name >> age >> changing;
            shm::ShmTopicData* data = topic(name, shm::ShmTopicQosQueue)->data_;
            if (command == "hold") {
                data->mutex_.lock();
                data->lockTime_.store(now_ms() - age);
                data->changing_.store(changing == "changing");
                answer = "held";
            } else {
                data->mutex_.unlock();
                answer = "released";
            }
        } else if (command == "holdtable" || command == "releasetable") {
            int64_t age = 0;
            std::string changing;
            in >> age >> changing;
            auto* table = memory.getMemory()
                              ->find<shm::ShmTopicMgrData>(boost::interprocess::unique_instance)
                              .first;
            if (command == "holdtable") {
                table->mutex_.lock();
                table->lockTime_.store(now_ms() - age);
                segment_header(memory)[shm::detail::kShmTableChangeMarkOffset] =
                    changing == "changing" ? 1 : 0;
                answer = "held";
            } else {
                table->mutex_.unlock();
                answer = "released";
            }
        } else if (command == "holdallocator") {
            // The allocator's header, its lock first, opens the segment manager at the start of
            // the heap.
            reinterpret_cast<shm::detail::RobustMutex*>(memory.getMemory()->get_segment_manager())
                ->lock();
            answer = "held";
        } else if (command == "valid") {
            shm::SharedMemoryStatus status = shm::SharedMemoryStatusInitFailed;
            const bool result = memory.makeItValid(&status);
            answer = "valid " + std::to_string(result) + " " + std::to_string(status);
        } else if (command == "privateshm") {
            long long bytes = 0;
            in >> bytes;
            const std::string reason = mount_private_shm(bytes);
            answer = reason.empty() ? "private" : "unavailable " + reason;
        } else if (command == "fill" || command == "punch") {
            std::string name;
            long long bytes = 0;
            in >> name >> bytes;
            answer = command == "fill" ? fill_object(name, bytes) : punch_object(name, bytes);
        } else if (command == "adopt") {
            std::string name;
            int size = 0;
            in >> name >> size;
            answer = adopt_and_publish(name, size);
        } else if (command == "exists") {
            std::string name;
            in >> name;
            const int fd = ::shm_open(name.c_str(), O_RDONLY, 0);
            answer = fd >= 0 ? "yes" : "no";
            if (fd >= 0) {
                ::close(fd);
            }
        } else if (command == "log") {
            for (const std::string& message : log->messages()) {
                answer += (answer.empty() ? "" : "|") + message;
            }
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
