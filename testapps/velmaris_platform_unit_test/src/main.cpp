// velmaris_platform_unit_test: checks every platform operation against a live controller.
//     velmaris_platform_unit_test --address=HOST [GoogleTest options]
// The case files register their fixtures while the program starts; CMakeLists.txt links them in
// the order the fixtures run. --address= is taken out before GoogleTest sees the arguments.
#include <cstring>

#include <gtest/gtest.h>

#include "test_utils.h"

namespace {

char kGoogleTestHelpFlag[] = "--help";

}  // namespace

int main(int argc, char** argv) {
    int count = argc;
    if (getRunIp(argc, argv)) {
        --count;
    }
    // GoogleTest shows its help, and runs no case, for --help only; a -h must not run every case
    // against the default controller.
    for (int i = 1; i < count; ++i) {
        if (std::strcmp(argv[i], "-h") == 0) {
            argv[i] = kGoogleTestHelpFlag;
        }
    }
    testing::InitGoogleTest(&count, argv);
    return testing::UnitTest::GetInstance()->Run();
}
