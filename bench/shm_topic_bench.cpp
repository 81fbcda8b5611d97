// A shared-memory topic between two processes against a pipe between the same two processes:
// the time from publishing a 64-byte message in one process to reading it in the other. Each
// side runs as a ping-pong (the second process answers every message on a second channel), and
// the one-way time is half a round trip. Blocks of round trips alternate between the two
// channels (which goes first alternating too), so load from other processes hits both sides of a
// pair; the table shows the median of the paired ratios (shared memory / pipe: below 1 shared
// memory is faster) with the lower and upper quartiles.
//
//   shm_topic_bench [--reps=N] [--round-trips=N] [--spins=N] [--separate-cores]
//
// Readers of the topic poll without sleeping, as a latency-bound reader would, but after --spins
// polls that found nothing (default 20, about what one yield costs) they give up their time slice
// before every poll, so that a reader whose publisher shares its core lets the publisher run.
// --separate-cores puts the two processes on the first and second processor the affinity mask
// allows (taskset -c A,B shm_topic_bench --separate-cores); without it the scheduler places them.
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "system/shared_memory/shared_memory.h"
#include "system/shared_memory/shm_topic_manager.h"

namespace {

namespace shm = vexa::system::shared_memory;
using vexa::bench::argument;
using vexa::bench::quantile;
using Clock = std::chrono::steady_clock;

struct BenchNode {
    int32_t id = 0;
    int32_t val = 0;
    char extra[56] = {};
};

// Pins the calling process to the `index`th processor of its affinity mask; false when the mask
// has fewer.
bool pin_to_allowed_cpu(int index) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof(allowed), &allowed) != 0) {
        return false;
    }
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed) && index-- == 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            return ::sched_setaffinity(0, sizeof(one), &one) == 0;
        }
    }
    return false;
}

// One channel of commands and pipe messages each way.
struct Pipes {
    int toChild[2];
    int toParent[2];
};

bool write_all(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t count = ::write(fd, bytes, size);
        if (count <= 0) {
            return false;
        }
        bytes += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

bool read_all(int fd, void* data, std::size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t count = ::read(fd, bytes, size);
        if (count <= 0) {
            return false;
        }
        bytes += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

struct Endpoint {
    std::size_t spins = 20;
    shm::SharedMemory memory;
    boost::shared_ptr<shm::ShmTopic<BenchNode>> out;
    boost::shared_ptr<shm::ShmSubscription<BenchNode>> in;

    bool open(shm::MemoryAccessRight right, const std::string& name, const char* outName,
              const char* inName) {
        if (!memory.init(right, name, 4 << 20)) {
            return false;
        }
        const auto manager = memory.getTopicManager();
        out = manager->getOrCreateTopic<BenchNode>(outName, shm::ShmTopicQosQueue);
        const auto inTopic = manager->getOrCreateTopic<BenchNode>(inName, shm::ShmTopicQosQueue);
        shm::ShmSubscriptionOptions options;
        options.readMode = shm::ShmReadModeInOrder;
        options.timeoutInSeconds = -1;
        in = inTopic ? inTopic->subscribe(options) : nullptr;
        return out && in;
    }

    // Polls until a message arrives, yielding the processor between polls after the first
    // `spins`.
    BenchNode receive() {
        vexa::message::Message<BenchNode> message;
        for (std::size_t polls = 0; !in->read(message); ++polls) {
            if (polls >= spins) {
                ::sched_yield();
            }
        }
        return message.payload();
    }
};

// The second process: answers each message on the channel the parent names per block.
int run_child(const Pipes& pipes, const std::string& name, std::size_t roundTrips,
              std::size_t spins, bool separateCores) {
    char command = 0;
    if (!read_all(pipes.toChild[0], &command, 1) || command != 'r') {
        return 1;
    }
    Endpoint endpoint;
    endpoint.spins = spins;
    if (separateCores && !pin_to_allowed_cpu(1)) {
        const char refused = 'n';
        write_all(pipes.toParent[1], &refused, 1);
        return 1;
    }
    const bool opened = endpoint.open(shm::MemoryAccessRightOpenOnly, name, "pong", "ping");
    const char ready = opened ? 'y' : 'n';
    write_all(pipes.toParent[1], &ready, 1);
    if (!opened) {
        return 1;
    }
    while (read_all(pipes.toChild[0], &command, 1) && command != 'q') {
        for (std::size_t i = 0; i < roundTrips; ++i) {
            BenchNode node;
            if (command == 's') {
                node = endpoint.receive();
                endpoint.out->publish(node);
            } else {
                read_all(pipes.toChild[0], &node, sizeof(node));
                write_all(pipes.toParent[1], &node, sizeof(node));
            }
        }
    }
    endpoint.in.reset();
    endpoint.memory.destroy();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t reps = argument(argc, argv, "--reps=", 40);
    const std::size_t roundTrips = argument(argc, argv, "--round-trips=", 2000);
    const std::size_t spins = argument(argc, argv, "--spins=", 20);
    bool separateCores = false;
    for (int i = 1; i < argc; ++i) {
        separateCores = separateCores || std::string(argv[i]) == "--separate-cores";
    }
    const std::string name = "vexa_bench_" + std::to_string(::getpid());
    Pipes pipes{};
    if (::pipe(pipes.toChild) != 0 || ::pipe(pipes.toParent) != 0) {
        std::fprintf(stderr, "cannot create pipes\n");
        return 1;
    }
    // Fork before any thread starts: the child makes its own connection.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(run_child(pipes, name, roundTrips, spins, separateCores));
    }
    if (separateCores && !pin_to_allowed_cpu(0)) {
        std::fprintf(stderr, "cannot pin to a processor\n");
        return 1;
    }
    Endpoint endpoint;
    endpoint.spins = spins;
    if (!endpoint.open(shm::MemoryAccessRightOwnerRecreate, name, "ping", "pong")) {
        std::fprintf(stderr, "cannot open the segment\n");
        return 1;
    }
    char reply = 0;
    if (!write_all(pipes.toChild[1], "r", 1) || !read_all(pipes.toParent[0], &reply, 1) ||
        reply != 'y') {
        std::fprintf(stderr, "the second process could not pin itself or open the segment\n");
        return 1;
    }

    auto shmBlock = [&] {
        write_all(pipes.toChild[1], "s", 1);
        const auto start = Clock::now();
        BenchNode node;
        for (std::size_t i = 0; i < roundTrips; ++i) {
            node.val = static_cast<int32_t>(i);
            endpoint.out->publish(node);
            if (endpoint.receive().val != node.val) {
                std::fprintf(stderr, "wrong answer over shared memory\n");
                std::exit(1);
            }
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    auto pipeBlock = [&] {
        write_all(pipes.toChild[1], "p", 1);
        const auto start = Clock::now();
        BenchNode node;
        for (std::size_t i = 0; i < roundTrips; ++i) {
            node.val = static_cast<int32_t>(i);
            BenchNode answer;
            write_all(pipes.toChild[1], &node, sizeof(node));
            if (!read_all(pipes.toParent[0], &answer, sizeof(answer)) || answer.val != node.val) {
                std::fprintf(stderr, "wrong answer over the pipe\n");
                std::exit(1);
            }
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    };

    // One warm-up pair, then the measured pairs.
    shmBlock();
    pipeBlock();
    std::vector<double> ratios;
    std::vector<double> shmSeconds;
    std::vector<double> pipeSeconds;
    for (std::size_t rep = 0; rep < reps; ++rep) {
        double shmTime = 0;
        double pipeTime = 0;
        if (rep % 2 == 0) {
            shmTime = shmBlock();
            pipeTime = pipeBlock();
        } else {
            pipeTime = pipeBlock();
            shmTime = shmBlock();
        }
        ratios.push_back(shmTime / pipeTime);
        shmSeconds.push_back(shmTime);
        pipeSeconds.push_back(pipeTime);
    }
    write_all(pipes.toChild[1], "q", 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    endpoint.in.reset();
    endpoint.memory.destroy();

    // Half a round trip: one publish-to-read.
    const double oneWay = 1e6 / static_cast<double>(2 * roundTrips);
    std::printf("%zu pairs of %zu round trips, 64-byte messages, %s, %zu polls before yielding\n",
                reps, roundTrips, separateCores ? "separate cores" : "placed by the scheduler",
                spins);
    std::printf("%-36s %-18s %8s %8s %8s %10s %10s\n", "measure", "peer", "ratio", "q25", "q75",
                "kit us", "peer us");
    std::printf("%-36s %-18s %7.2fx %7.2fx %7.2fx %10.2f %10.2f\n",
                "shared-memory topic publish-to-read", "pipe ping-pong", quantile(ratios, 0.5),
                quantile(ratios, 0.25), quantile(ratios, 0.75), quantile(shmSeconds, 0.5) * oneWay,
                quantile(pipeSeconds, 0.5) * oneWay);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
