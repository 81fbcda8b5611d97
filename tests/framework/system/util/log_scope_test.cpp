#include "system/util/log_scope.h"

#include <gtest/gtest.h>

namespace vexa::system::util {
namespace {

TEST(LogScopeTest, RenamingKeepsTheOldNameAliveForItsHolders) {
    LogScope scope("vexa.old");
    boost::shared_ptr<const std::string> held = scope.getSourcePtr();
    scope.setSource("vexa.new");
    EXPECT_EQ(*held, "vexa.old");
    EXPECT_EQ(scope.getSource(), "vexa.new");
}

}  // namespace
}  // namespace vexa::system::util
