// What the comparison benchmarks share: quantiles of paired samples, their command-line options
// ("--name=value"), map-like payloads and the paired, interleaved run of the kit against a peer
// doing the same job.
#pragma once

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace vexa::bench {

// The q-quantile (0..1) of the values, interpolated between the two nearest ranks.
inline double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const double index = q * static_cast<double>(values.size() - 1);
    const auto low = static_cast<std::size_t>(index);
    const std::size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (index - static_cast<double>(low));
}

// The text after the first argument that starts with the prefix (e.g. "--only="), or the fallback.
inline const char* text_argument(int argc, char** argv, const char* prefix, const char* fallback) {
    const std::size_t length = std::strlen(prefix);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, length) == 0) {
            return argv[i] + length;
        }
    }
    return fallback;
}

// A numeric option, or the fallback when it is not given.
inline std::size_t argument(int argc, char** argv, const char* prefix, std::size_t fallback) {
    const char* text = text_argument(argc, argv, prefix, nullptr);
    return text != nullptr ? std::strtoull(text, nullptr, 10) : fallback;
}

// The processors this process was allowed to run on when it started, in order.
inline std::vector<int> allowed_cpus() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    std::vector<int> cpus;
    if (::sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                cpus.push_back(cpu);
            }
        }
    }
    return cpus;
}

// Pins the calling thread, and the threads it starts from now on, to one processor.
inline bool pin_current_thread(int cpu) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return ::sched_setaffinity(0, sizeof(one), &one) == 0;
}

// Whether a flag ("--name") is among the arguments.
inline bool has_flag(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0) {
            return true;
        }
    }
    return false;
}

// The arguments that are not options ("--..."), in order, the program's name excluded.
inline std::vector<std::string> positional_arguments(int argc, char** argv) {
    std::vector<std::string> values;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--", 2) != 0) {
            values.push_back(argv[i]);
        }
    }
    return values;
}

// The round-trip benchmarks' command line: [seconds per block] [blocks] [measurement]
// [--separate-cores]. With --separate-cores the controller runs on the first processor of the
// affinity mask and the client on the second.
struct RoundTripRun {
    std::chrono::duration<double> block{0.5};
    int blocks = 10;
    std::string only;
    bool separateCores = false;
    std::vector<int> cpus;

    void pinController() const {
        if (separateCores) {
            pin_current_thread(cpus[0]);
        }
    }
    void pinClient() const {
        if (separateCores) {
            pin_current_thread(cpus[1]);
        }
    }
};

// False, with the reason on stderr, when --separate-cores lacks two processors.
inline bool parse_round_trip_run(int argc, char** argv, RoundTripRun& run) {
    const std::vector<std::string> positional = positional_arguments(argc, argv);
    if (positional.size() > 0) {
        run.block = std::chrono::duration<double>(std::atof(positional[0].c_str()));
    }
    if (positional.size() > 1) {
        run.blocks = std::atoi(positional[1].c_str());
    }
    if (positional.size() > 2) {
        run.only = positional[2];
    }
    run.cpus = allowed_cpus();
    run.separateCores = has_flag(argc, argv, "--separate-cores");
    if (run.separateCores && run.cpus.size() < 2) {
        std::fprintf(stderr, "--separate-cores needs two processors in the affinity mask\n");
        return false;
    }
    return true;
}

// The latency lines both round-trip benchmarks print: the floor (a), one awaited caller (b) and
// their ratio with its quartiles.
inline void print_latency(bool separateCores, const char* floorName,
                          const std::vector<double>& floorMicros,
                          const std::vector<double>& clientMicros,
                          const std::vector<double>& ratios, const char* goal) {
    std::printf("controller and client: %s\n",
                separateCores ? "separate cores" : "placed by the scheduler");
    const std::string floorLabel = std::string("(a) floor, ") + floorName + ":";
    std::printf("%-34s%8.1f us per round trip\n", floorLabel.c_str(), quantile(floorMicros, 0.5));
    std::printf("%-34s%8.1f us per round trip\n",
                "(b) client, one awaited caller:", quantile(clientMicros, 0.5));
    std::printf("    latency ratio (b)/(a):        %8.2f   q25 %.2f q75 %.2f%s\n",
                quantile(ratios, 0.5), quantile(ratios, 0.25), quantile(ratios, 0.75), goal);
}

// An occupancy grid: runs of 1 to 400 cells of a few cell values (free, unknown, occupied,
// inflated), with a fixed seed so that every run measures the same payload.
inline std::vector<std::uint8_t> map_like_bytes(std::size_t size) {
    const std::uint8_t cellValues[] = {0x00, 0x7F, 0xFF, 0x64};
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> runLength(1, 400);
    std::uniform_int_distribution<int> cellValue(0, 3);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(size);
    while (bytes.size() < size) {
        const std::size_t run = std::min<std::size_t>(runLength(random), size - bytes.size());
        bytes.insert(bytes.end(), run, cellValues[cellValue(random)]);
    }
    return bytes;
}

// Bytes without structure, with a fixed seed.
inline std::vector<std::uint8_t> random_bytes(std::size_t size) {
    std::mt19937 random(7);
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

// Keeps the compiler from dropping work whose result is never read.
inline void keep(const void* pointer) {
    asm volatile("" : : "r"(pointer) : "memory");
}

// One row of a comparison table: the kit's call and the peer's call over the same bytes.
struct Comparison {
    std::string name;
    std::string peerName;
    std::size_t bytes;  // payload bytes per call, for the throughput columns
    std::function<void()> kit;
    std::function<void()> peer;
};

inline double seconds_of(const std::function<void()>& body, int calls) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) {
        body();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Enough back-to-back calls for a sample of at least `seconds`, so that timer resolution and one
// preemption matter little. Back-to-back calls find their buffers in cache, which favours the
// peer's large copies; a sample time of 0 times single calls, as a program that decodes one
// payload now and then would see them.
inline int calls_per_sample(const std::function<void()>& body, double seconds) {
    body();
    int calls = 1;
    while (seconds_of(body, calls) < seconds && calls < (1 << 20)) {
        calls *= 2;
    }
    return calls;
}

// Keeps the rows whose name contains `only`, times each repetition of every row kit and peer
// back to back (alternating which goes first), so that load from other processes hits both sides
// of a pair, and prints the median of the paired ratios (peer time / kit time: above 1 the kit is
// faster) with the lower and upper quartiles.
inline void run_comparisons(std::vector<Comparison> comparisons, const std::string& only, int reps,
                            double sampleSeconds) {
    comparisons.erase(
        std::remove_if(comparisons.begin(), comparisons.end(),
                       [&](const Comparison& c) { return c.name.find(only) == std::string::npos; }),
        comparisons.end());

    struct Samples {
        int kitCalls;
        int peerCalls;
        std::vector<double> ratios;
        std::vector<double> kitSeconds;
        std::vector<double> peerSeconds;
    };
    std::vector<Samples> samples;
    for (const Comparison& comparison : comparisons) {
        samples.push_back({calls_per_sample(comparison.kit, sampleSeconds),
                           calls_per_sample(comparison.peer, sampleSeconds),
                           {},
                           {},
                           {}});
    }
    for (int rep = 0; rep < reps; ++rep) {
        for (std::size_t i = 0; i < comparisons.size(); ++i) {
            Samples& s = samples[i];
            double kit = 0;
            double peer = 0;
            if (rep % 2 == 0) {
                kit = seconds_of(comparisons[i].kit, s.kitCalls) / s.kitCalls;
                peer = seconds_of(comparisons[i].peer, s.peerCalls) / s.peerCalls;
            } else {
                peer = seconds_of(comparisons[i].peer, s.peerCalls) / s.peerCalls;
                kit = seconds_of(comparisons[i].kit, s.kitCalls) / s.kitCalls;
            }
            s.ratios.push_back(peer / kit);
            s.kitSeconds.push_back(kit);
            s.peerSeconds.push_back(peer);
        }
    }

    std::printf("%-28s %-20s %8s %8s %8s %10s %10s\n", "measure", "peer", "ratio", "q25", "q75",
                "kit MB/s", "peer MB/s");
    for (std::size_t i = 0; i < comparisons.size(); ++i) {
        const Comparison& c = comparisons[i];
        const Samples& s = samples[i];
        const double megabytes = static_cast<double>(c.bytes) / 1e6;
        std::printf("%-28s %-20s %7.2fx %7.2fx %7.2fx %10.0f %10.0f\n", c.name.c_str(),
                    c.peerName.c_str(), quantile(s.ratios, 0.5), quantile(s.ratios, 0.25),
                    quantile(s.ratios, 0.75), megabytes / quantile(s.kitSeconds, 0.5),
                    megabytes / quantile(s.peerSeconds, 0.5));
    }
}

}  // namespace vexa::bench
