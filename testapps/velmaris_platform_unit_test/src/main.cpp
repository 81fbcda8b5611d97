// velmaris_platform_unit_test: checks every platform operation against a live controller.
//     velmaris_platform_unit_test --address=HOST [GoogleTest options]
// The case files register their fixtures while the program starts; CMakeLists.txt links them in
// the order the fixtures run. --address= is taken out before GoogleTest sees the arguments.
#include <gtest/gtest.h>

#include "test_utils.h"

int main(int argc, char** argv) {
    int count = argc;
    if (getRunIp(argc, argv)) {
        --count;
    }
    testing::InitGoogleTest(&count, argv);
    return testing::UnitTest::GetInstance()->Run();
}
