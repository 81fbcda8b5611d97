/*
 * Checks how ExceptionBase renders its text: an optional "file(line)" location, the class name
 * from the virtual getClassName, then the message, joined by ": ". what() and toString() are
 * expected to agree, and a derived class's name replaces the base one. The text is expected to be
 * rendered once, at the first call, so a later Init or a copy leaves it as it was.
 */
#include "system/exception_base.h"

#include <string>

#include <gtest/gtest.h>

namespace vexa::system::detail {
namespace {

class TestTimeOutException : public ExceptionBase {
public:
    using ExceptionBase::ExceptionBase;
    // The returned name differs from the class's own name, so the expected text shows that the
    // rendered name comes from this override.
    std::string getClassName() const override { return "ConnectionTimeOutException"; }
};

// Counts renderings through the virtual hook that toString calls each time it renders.
class CountingException : public ExceptionBase {
public:
    using ExceptionBase::ExceptionBase;
    std::string getClassName() const override {
        ++renders;
        return "CountingException";
    }
    // Mutable because getClassName is const; the implicit copy constructor copies it along with
    // the rest.
    mutable int renders = 0;
};

TEST(ExceptionBaseTest, RendersLocationClassAndMessage) {
    struct Case {
        const char* name;
        std::string message;
        int line;
        std::string expected;
    };
    const Case cases[] = {
        {"no location", "connection timeout", -1, ": ExceptionBase: connection timeout"},
        {"line 0 omits the location", "connection timeout", 0,
         ": ExceptionBase: connection timeout"},
        {"positive line", "connection timeout", 42,
         "client.cpp(42): ExceptionBase: connection timeout"},
        {"empty message", "", 42, "client.cpp(42): ExceptionBase"},
        {"empty message, no location", "", -1, ": ExceptionBase"},
    };
    for (const Case& c : cases) {
        ExceptionBase e(c.message);
        // -1 marks the cases that never call Init. The line-0 case does call it, and its expected
        // text is the same as having no location.
        if (c.line != -1) {
            e.Init("client.cpp", "connect", c.line);
        }
        // Both accessors must give the same text, including the ": " that starts it when there is
        // no location.
        EXPECT_EQ(std::string(e.what()), c.expected) << c.name;
        EXPECT_EQ(e.toString(), c.expected) << c.name;
    }
}

TEST(ExceptionBaseTest, DerivedClassNameReplacesTheBaseName) {
    TestTimeOutException e("connection timeout");
    e.Init("tcp.cpp", "await", 7);
    EXPECT_STREQ(e.what(), "tcp.cpp(7): ConnectionTimeOutException: connection timeout");
    EXPECT_EQ(e.getMessage(), "connection timeout");
}

TEST(ExceptionBaseTest, CaughtAsStdExceptionShowsTheSameText) {
    try {
        throw TestTimeOutException("connection timeout");
    } catch (const std::exception& e) {
        // Caught through std::exception, what() still shows the derived name; with no Init the
        // location part is empty.
        EXPECT_STREQ(e.what(), ": ConnectionTimeOutException: connection timeout");
    }
}

TEST(ExceptionBaseTest, TextIsRenderedOnceAndTravelsWithCopies) {
    CountingException e("lost");
    EXPECT_STREQ(e.what(), ": CountingException: lost");
    // Init after the first what() changes nothing: late.cpp(9) never appears in the text.
    e.Init("late.cpp", "f", 9);
    EXPECT_STREQ(e.what(), ": CountingException: lost");
    // Copied from an exception whose text is already rendered, so the copy can answer what()
    // without rendering.
    const CountingException copy(e);
    EXPECT_STREQ(copy.what(), ": CountingException: lost");
    EXPECT_EQ(e.renders, 1);
    EXPECT_EQ(copy.renders, 1);  // the source's count, copied; the copy did not render again
}

}  // namespace
}  // namespace vexa::system::detail
