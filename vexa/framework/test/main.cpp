// Entry point of the framework self-check program. The case files register their cases while the
// program starts, in the order in which they are linked; the runner runs them in that order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "test_data.h"

// Relative to the working directory: the program runs from the folder that holds this tree.
const char* kVexaTestDataBase = "vexa/framework/test_data";

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    return testing::UnitTest::GetInstance()->Run();
}
