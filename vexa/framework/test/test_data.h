// The self-check program's test-data root and the guard its scratch folders go through.
#pragma once

#include <string>

// "vexa/framework/test_data", resolved against the working directory; read afresh for every path.
extern const char* kVexaTestDataBase;

namespace vexa::test {

// True when `path` is a relative path that names a folder strictly below the test-data root
// (no "." or ".." step, no empty step): only such a folder may be emptied or removed by a case.
bool is_test_data_scratch_path(const std::string& path);

}  // namespace vexa::test
