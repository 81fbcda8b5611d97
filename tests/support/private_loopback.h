// A loopback of the test's own, for tests of programs whose port is fixed: in a network namespace
// of its own the port is free whatever else runs on the machine, and nothing the test starts can
// reach another machine. Where the system gives no namespace, a test that then cannot run says so:
//     const std::string isolation = enter_private_loopback();
//     ProgramController controller;  // binds the programs' fixed port
//     if (!controller.started()) VEXA_CANNOT_RUN(port_taken_reason(1445, isolation));
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace vexa::test {

// Moves the calling thread, and what it starts from now on (threads, child processes, sockets),
// into a new network namespace whose loopback is up. Without the privilege to make one it makes a
// user namespace first, which needs a process of one thread. Returns "" on success, otherwise why
// it could not.
std::string enter_private_loopback();

// "port N is in use", with why the test had no loopback of its own when it had none.
std::string port_taken_reason(unsigned short port, const std::string& isolation);

// True when the environment variable CI is set: there a test that cannot run fails.
inline bool running_in_ci() {
    return std::getenv("CI") != nullptr;
}

}  // namespace vexa::test

// Ends the test that cannot run, with the reason: a failure in CI (which must not count it as
// passed), a skip elsewhere.
#define VEXA_CANNOT_RUN(reason)                   \
    do {                                          \
        if (::vexa::test::running_in_ci()) {      \
            FAIL() << (reason) << " (CI is set)"; \
        } else {                                  \
            GTEST_SKIP() << (reason);             \
        }                                         \
    } while (false)
