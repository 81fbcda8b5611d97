// The exerciser's suites and how they run. Each suite is a VelmarisBaseTest whose run() connects
// its own platform and runs its groups of numbered checks; it registers itself while the program
// starts, and main asks the registry to run every suite once, in the order of their names.
//
// A suite file, testapps/velmaris_platform_tester/src/velmaris_test_<area>.cpp:
//
//     class VelmarisTestArtifacts : public VelmarisBaseTest {
//     public:
//         bool run() override;       // connect, then runChecks(this, {&...::testgetWalls, ...})
//     private:
//         bool testgetWalls();       // logs "Testing getWalls()", then its checks
//         vexa::robot_platforms::VelmarisCorePlatform platform;
//     };
//     VELMARIS_REGISTER_TEST(VelmarisTestArtifacts);
//
// A check logs logger.info_out("%sTestCase_1.1", tab.c_str()), makes its calls and returns
// logPass(), or returns failInfo(" reason") / failError(" reason") (or logs its own reason lines
// and returns logFail()); a group returns runChecks(this, {&...::check1, &...::check2}).
#pragma once

#include <initializer_list>
#include <map>
#include <string>

#include <boost/function.hpp>

class VelmarisBaseTest {
public:
    // True when every check of the suite passed.
    virtual bool run() = 0;

protected:
    // Suites live until the process ends; none is destroyed through this class.
    ~VelmarisBaseTest() = default;
};

// The registry: suites by name, run in the order of their names.
class VelmarisTestControl {
public:
    // Adds `suite` (not owned) under `name`; a name taken already keeps its first suite, and
    // false is returned.
    bool registerTest(const std::string& name, VelmarisBaseTest* suite);
    // Runs every suite, whatever the earlier ones gave, and logs the run's PASS or FAIL line;
    // true when all passed (also when none is registered).
    bool runTest();

private:
    std::map<std::string, VelmarisBaseTest*> tests_;
};

// The program's one registry, made on first use and never destroyed.
VelmarisTestControl* GetInstance();

// Runs a check or a group; an exception becomes a logged "Caught exception" and FAIL, and false.
bool testCase(const boost::function<bool()>& check);
// Runs a whole suite; an exception becomes false, without a line.
bool testItemCase(const boost::function<bool()>& suite);

// The verdict lines of a check: "        PASS" (info) and true, "        FAIL" (error) and false.
bool logPass();
bool logFail();

// Why a check failed: its text follows "Assertion error:" when `error`, otherwise
// "Assertion info:".
struct FailReason {
    bool error;
    const char* text;
};
// A failed check: the reason line, indented as the verdict (an error line), then FAIL; false.
bool fail(const FailReason& reason);
bool failInfo(const char* text);
bool failError(const char* text);

// Runs a group's checks in order, every one whatever the others gave; true when all passed.
template <class Suite>
bool runChecks(Suite* suite, std::initializer_list<bool (Suite::*)()> checks) {
    bool passed = true;
    for (bool (Suite::*check)() : checks) {
        passed = testCase([suite, check] { return (suite->*check)(); }) && passed;
    }
    return passed;
}

// Registers a suite under its class name while the program starts.
#define VELMARIS_REGISTER_TEST(Suite)                              \
    [[maybe_unused]] static const bool velmarisRegistered##Suite = \
        GetInstance()->registerTest(#Suite, new Suite())
