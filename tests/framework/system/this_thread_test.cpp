#include "system/this_thread.h"

#include <pthread.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace vexa::system::this_thread {
namespace {

std::string nameGivenInAFreshThread(const std::string& name) {
    std::string result;
    std::thread worker([&] {
        setCurrentThreadName(name);
        char buffer[16] = {};
        if (::pthread_getname_np(::pthread_self(), buffer, sizeof(buffer)) == 0) {
            result = buffer;
        }
    });
    worker.join();
    return result;
}

TEST(ThisThreadTest, NamesAreCutToTheSystemLimit) {
    const struct {
        std::string given;
        std::string set;
    } cases[] = {
        {"WorkerNameOf20Bytes!", "WorkerNameOf20B"},
        {"Exactly15Bytes!", "Exactly15Bytes!"},
        {"TcpClient", "TcpClient"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nameGivenInAFreshThread(c.given), c.set) << c.given;
    }
}

}  // namespace
}  // namespace vexa::system::this_thread
