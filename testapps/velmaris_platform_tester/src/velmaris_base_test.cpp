/*
 * Implements the registry and the runners that turn checks into PASS and FAIL lines. runTest walks
 * the name-ordered map and runs each suite through testItemCase, which drops whatever a suite
 * throws; inside a suite, runChecks wraps each check in testCase, which logs an exception and ends
 * with logFail. Checks finish through logPass, logFail or fail, so each one leaves exactly one
 * verdict line unless it throws past testCase.
 */
#include "velmaris_base_test.h"

#include <exception>

#include "system/exception_base.h"
#include "test_utils.h"

bool VelmarisTestControl::registerTest(const std::string& name, VelmarisBaseTest* suite) {
    return tests_.insert(std::make_pair(name, suite)).second;
}

bool VelmarisTestControl::runTest() {
    bool result = true;
    for (const auto& entry : tests_) {
        // A null entry is skipped, so it neither runs nor counts as a failure.
        if (entry.second == nullptr) {
            continue;
        }
        VelmarisBaseTest* suite = entry.second;
        const bool passed = testItemCase([suite] { return suite->run(); });
        // passed is computed in its own statement, so a failure that came earlier never keeps a
        // later suite from running.
        result = result && passed;
    }
    if (!result) {
        logger.error_out("%s%sFAIL", tab.c_str(), tab.c_str());
        return false;
    }
    logger.info_out("%s%sPASS", tab.c_str(), tab.c_str());
    return true;
}

VelmarisTestControl* GetInstance() {
    // Never destroyed, like the suites it holds: they keep their connections until the process
    // ends, and stay reachable for the leak checker of sanitized builds.
    static VelmarisTestControl* const velmarisTestControl = new VelmarisTestControl();
    return velmarisTestControl;
}

bool testCase(const boost::function<bool()>& check) {
    try {
        return check();
    } catch (const vexa::system::detail::ExceptionBase& error) {
        logger.error_out("%s%sCaught exception: %s", tab.c_str(), tab.c_str(),
                         error.getMessage().c_str());
    } catch (const std::exception& error) {
        logger.error_out("%s%sCaught exception: %s", tab.c_str(), tab.c_str(), error.what());
    } catch (...) {
        logger.error_out("%s%sCaught unknown exception", tab.c_str(), tab.c_str());
    }
    // All three catch arms reach this line, so a throwing check logs two lines: the exception,
    // then FAIL.
    return logFail();
}

bool testItemCase(const boost::function<bool()>& suite) {
    try {
        return suite();
    } catch (...) {
        return false;
    }
}

bool logPass() {
    logger.info_out("%s%sPASS", tab.c_str(), tab.c_str());
    return true;
}

bool logFail() {
    logger.error_out("%s%sFAIL", tab.c_str(), tab.c_str());
    return false;
}

bool fail(const FailReason& reason) {
    // The text follows the label with no blank between them, which is why callers pass reasons
    // such as " reason".
    logger.error_out(reason.error ? "%s%sAssertion error:%s" : "%s%sAssertion info:%s", tab.c_str(),
                     tab.c_str(), reason.text);
    return logFail();
}

bool failInfo(const char* text) {
    return fail({false, text});
}

bool failError(const char* text) {
    return fail({true, text});
}
