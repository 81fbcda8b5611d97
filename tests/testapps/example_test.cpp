// The integrator's example as a process: the command lines it answers with its usage alone. None
// of them names a controller it could reach.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/process.h"

namespace {

TEST(ExampleProgramTest, HelpAndUsageErrorsEndBeforeAnyConnection) {
    const std::string usage = "usage: vexa_example [--rest] HOST [PORT]";
    const struct {
        std::vector<std::string> args;
        int status;  // 0: the usage on standard output; 2: on standard error
    } rows[] = {
        {{"--help"}, 0}, {{"-h"}, 0}, {{"--rest", "--help"}, 0}, {{"127.0.0.1", "-h"}, 0},
        {{}, 2},         {{""}, 2},   {{"--rest"}, 2},           {{"-x", "127.0.0.1"}, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args.empty() ? "no argument" : row.args[0]);
        const vexa::test::ProcessResult result = vexa::test::run_process(VEXA_EXAMPLE, row.args);
        EXPECT_EQ(result.status, row.status);
        EXPECT_EQ((row.status == 0 ? result.out : result.err).find(usage), 0u);
        EXPECT_EQ(result.out.find("connecting"), std::string::npos);
    }
}

}  // namespace
