// What the comparison benchmarks share: quantiles of paired samples and their command-line
// options ("--name=value").
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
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

}  // namespace vexa::bench
