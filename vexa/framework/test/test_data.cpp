/*
 * Accepts a path as a scratch folder only when it begins with the test-data root and a separator,
 * and every later step is non-empty and neither "." nor "..".
 */
#include "test_data.h"

namespace vexa::test {

bool is_test_data_scratch_path(const std::string& path) {
    const std::string root(kVexaTestDataBase);
    if (path.empty() || path.front() == '/' || path.front() == '\\' || root.empty() ||
        path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 ||
        (path[root.size()] != '/' && path[root.size()] != '\\')) {
        return false;
    }
    std::string::size_type start = root.size() + 1;
    // Running up to size() inclusive turns a trailing separator into an empty last step, which is
    // refused, so "root/a/" fails.
    while (start <= path.size()) {
        std::string::size_type end = path.find_first_of("/\\", start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string step = path.substr(start, end - start);
        if (step.empty() || step == "." || step == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace vexa::test
