/*
 * Tests the console log appender: which TERM values turn on colour, how detail::write_console_line
 * formats a record, and which stream each level goes to. ConsoleCapture points standard output and
 * standard error at temporary files for the duration of a test and reads them back. One test runs
 * a child program whose output and error share one pipe and checks that long lines arrive whole
 * and in the order logged.
 */
#include "system/util/console_log_appender.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "support/process.h"

namespace vexa::system::util {
namespace {

// Redirects standard output and standard error into temporary files for its lifetime.
class ConsoleCapture {
public:
    // Standard output is redirected first; members are destroyed in reverse, so standard error is
    // restored first when finish was not called.
    ConsoleCapture() : out_(STDOUT_FILENO), err_(STDERR_FILENO) {}

    // Call before reading the results; it restores both descriptors and returns what each
    // received.
    void finish(std::string& out, std::string& err) {
        out = out_.finish();
        err = err_.finish();
    }

private:
    class Redirect {
    public:
        explicit Redirect(int fd) : fd_(fd), file_(std::tmpfile()) {
            // Flushes stdio buffers so text written earlier goes to the old target, not the file.
            std::fflush(stdout);
            std::fflush(stderr);
            // A duplicate of the original descriptor, kept so finish can put it back.
            saved_ = ::dup(fd_);
            ::dup2(::fileno(file_), fd_);
        }
        ~Redirect() { finish(); }

        std::string finish() {
            // Null after the first finish, so the destructor's later call does nothing.
            if (file_ == nullptr) {
                return {};
            }
            // Flushes again so text still buffered reaches the file before the descriptor is
            // restored.
            std::fflush(stdout);
            std::fflush(stderr);
            ::dup2(saved_, fd_);
            ::close(saved_);
            std::string text;
            // The file was written through the descriptor, so it is read back from its start.
            std::rewind(file_);
            char buffer[4096];
            std::size_t count;
            while ((count = std::fread(buffer, 1, sizeof(buffer), file_)) > 0) {
                text.append(buffer, count);
            }
            std::fclose(file_);
            file_ = nullptr;
            return text;
        }

    private:
        int fd_;
        FILE* file_;
        int saved_;
    };

    Redirect out_;
    Redirect err_;
};

TEST(ConsoleLogAppenderTest, LinesReachAPipeWholeAndAtOnce) {
    constexpr std::chrono::seconds kWait(10);
    constexpr int kLines = 40;
    // Longer than a line of the programs' logs, well inside what a pipe takes in one write.
    constexpr int kLength = 1500;
    // Standard output and standard error on one pipe, as `program 2>&1 | reader` has them; without
    // TERM, so that its lines are plain.
    vexa::test::ChildProcess program(VEXA_CONSOLE_LINES,
                                     {std::to_string(kLines), std::to_string(kLength)},
                                     vexa::test::ChildProcess::Errors::withOutput, {"TERM"});

    // The program waits for its input to close: the line must be there before it ends.
    EXPECT_NE(program.readLine(kWait).value_or("<none>").find(
                  "] [vexa.test.console_lines] [INFO] waiting"),
              std::string::npos);
    // Closing input lets the program go on to log its lines and exit.
    program.closeInput();

    // Every line whole and in the order logged, though info and warnings take two streams.
    const std::string filler(kLength, 'x');
    for (int i = 0; i < kLines; ++i) {
        const std::string line = program.readLine(kWait).value_or("<none>");
        const std::string rest = std::string("] [vexa.test.console_lines] [") +
                                 (i % 2 == 0 ? "INFO" : "WARN") + "] line " + std::to_string(i) +
                                 " " + filler;
        // The time in brackets, then exactly the rest of the record; only the start is shown.
        const std::string shown = "line " + std::to_string(i) + ": " + line.substr(0, 80);
        // Longer than the expected rest, leaving room for the time in front.
        ASSERT_GT(line.size(), rest.size()) << shown;
        // Whatever comes before the expected rest is taken as the time.
        const std::string time = line.substr(0, line.size() - rest.size());
        ASSERT_TRUE(line.compare(time.size(), rest.size(), rest) == 0) << shown;
        // A time holding ']', filler 'x' or a newline would show text from another line mixed in.
        ASSERT_EQ(time.find_first_of("]x\n"), std::string::npos) << shown;
        ASSERT_EQ(time.front(), '[') << shown;
    }
    // Nothing after the last line, and exit status 0.
    EXPECT_EQ(program.readLine(kWait).value_or("<none>"), "<none>");
    EXPECT_EQ(program.wait(), 0);
}

// Time, source and level tag in brackets, then the message and a newline.
std::string plain_line(const LogData& record) {
    return "[" + record.getTime() + "] [" + record.getSource() + "] [" +
           log_level_tag(record.getLogLevel()) + "] " + record.getMessage() + "\n";
}

TEST(ConsoleLogAppenderTest, ColourOnlyForTheThreeKnownTerminals) {
    const struct {
        const char* term;
        bool color;
    } cases[] = {
        {"xterm", true}, {"linux", true},           {"screen", true}, {nullptr, false},
        {"", false},     {"xterm-256color", false}, {"XTERM", false}, {"screen.xterm", false},
        {"dumb", false}, {"vt100", false},
    };
    for (const auto& c : cases) {
        // Only exact names match: suffixes, other case, empty and unset TERM give no colour.
        EXPECT_EQ(detail::term_supports_color(c.term), c.color)
            << (c.term != nullptr ? c.term : "(unset)");
    }
}

TEST(ConsoleLogAppenderTest, ColouredLinesGoToTheStreamOfTheirLevel) {
    const struct {
        LogLevel level;
        bool toStdout;
        const char* code;
    } cases[] = {
        {debug, true, "36"},  {info, true, "32"},   {warn, false, "33"},
        {error, false, "31"}, {fatal, false, "31"}, {static_cast<LogLevel>(7), false, "36"},
    };
    // Debug and info go to standard output, warn and above to standard error; level 7 goes to
    // standard error with debug's code 36.
    for (const auto& c : cases) {
        LogData record("vexa.console", c.level, "hello");
        ConsoleCapture capture;
        detail::write_console_line(record, true);
        std::string out, err;
        capture.finish(out, err);

        std::string line = plain_line(record);
        // The reset code comes before the newline, so the newline is taken off here.
        line.pop_back();
        // ANSI escape: the level's colour code with ';1' for bold, then '\33[0m' to reset.
        const std::string expected = "\33[" + std::string(c.code) + ";1m" + line + "\33[0m\n";
        EXPECT_EQ(c.toStdout ? out : err, expected) << "level " << c.level;
        EXPECT_EQ(c.toStdout ? err : out, "") << "level " << c.level;
    }
}

TEST(ConsoleLogAppenderTest, AppenderWritesInfoToStdoutAndWarnToStderr) {
    ConsoleLogAppender appender(debug);
    auto infoRecord = boost::make_shared<const LogData>("vexa.console", info, "to stdout");
    auto warnRecord = boost::make_shared<const LogData>("vexa.console", warn, "to stderr");

    ConsoleCapture capture;
    appender.append(infoRecord);
    appender.append(warnRecord);
    std::string out, err;
    capture.finish(out, err);

    // The colour decision belongs to the process; this test only sees which one it made.
    const bool color = detail::term_supports_color(std::getenv("TERM"));
    const char* infoCode = "\33[32;1m";
    const char* warnCode = "\33[33;1m";
    std::string infoLine = plain_line(*infoRecord);
    std::string warnLine = plain_line(*warnRecord);
    if (color) {
        infoLine = infoCode + infoLine.substr(0, infoLine.size() - 1) + "\33[0m\n";
        warnLine = warnCode + warnLine.substr(0, warnLine.size() - 1) + "\33[0m\n";
    }
    EXPECT_EQ(out, infoLine);
    EXPECT_EQ(err, warnLine);
}

TEST(ConsoleLogAppenderTest, UncolouredLineHasThePlainFormat) {
    LogData record("vexa.console", error, "plain");
    ConsoleCapture capture;
    detail::write_console_line(record, false);
    std::string out, err;
    capture.finish(out, err);

    EXPECT_EQ(out, "");
    // Standard error, tag ERRO and no escape codes.
    EXPECT_EQ(err, "[" + record.getTime() + "] [vexa.console] [ERRO] plain\n");
}

}  // namespace
}  // namespace vexa::system::util
