// The progress line of long loads: its text, its absence when standard error is a file (the console output
// stays as specified), and its drawing in place, delayed and spaced in time, on a pseudo-terminal. The tests
// replace descriptor 2 for their duration.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include "dravik/chrono_events.h"
#include "dravik/progress.h"
#include "test_support.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

TEST(ProgressLine, TextGivesThePercentageAndTheMebibytes) {
    EXPECT_EQ(progressText("events.log", 230 << 20, 503 << 20), "events.log:  45 % (230 of 503 MiB)");
    EXPECT_EQ(progressText("events.log", 0, 503 << 20), "events.log:   0 % (0 of 503 MiB)");
    EXPECT_EQ(progressText("events.log", 503 << 20, 503 << 20), "events.log: 100 % (503 of 503 MiB)");
    EXPECT_EQ(progressText("positions.log", 7 << 20, 0), "positions.log: 7 MiB");
}

TEST(ProgressLine, NothingIsWrittenWhenStandardErrorIsNotATerminal) {
    const ProgressClock_t::time_point start = ProgressClock_t::now();
    CaptureStderr();  // standard error goes to a file
    ProgressLine_t line = startProgress("events.log", 1000, start);
    reportProgress(line, 500, start + std::chrono::seconds(10));
    endProgress(line);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_FALSE(line.shown);
}

TEST(ProgressLine, ChronogramLoadWritesNoProgressWhenStandardErrorIsAFile) {
    testing::internal::CaptureStdout();
    LogOutput reader;
    reader.open(fixturePath("chrono") + "/events.log");
    CaptureStderr();
    loadNodeEvents(reader, chronogramOptions(2));
    const std::string errors = GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    // No progress line: nothing rewritten in place.
    EXPECT_EQ(errors.find('\r'), std::string::npos) << errors;
}

namespace {

// Standard error replaced by the slave side of a pseudo-terminal while the object lives; `drain` gives what
// reached the master side.
class PseudoTerminalStandardError {
public:
    PseudoTerminalStandardError() {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return;
        fcntl(master, F_SETFL, O_NONBLOCK);
        saved = dup(STDERR_FILENO);
        dup2(slave, STDERR_FILENO);
    }
    ~PseudoTerminalStandardError() {
        if (saved >= 0) dup2(saved, STDERR_FILENO);
        for (int fd : {saved, slave, master})
            if (fd >= 0) close(fd);
    }
    bool ready() const { return saved >= 0; }
    std::string drain() {
        std::string text;
        char block[256];
        for (ssize_t n; (n = read(master, block, sizeof block)) > 0;) text.append(block, static_cast<size_t>(n));
        return text;
    }

private:
    int master = -1, slave = -1, saved = -1;
};

}  // namespace

TEST(ProgressLine, DrawnInPlaceOnATerminalAfterItsDelayAndAtMostEveryInterval) {
    using std::chrono::milliseconds;
    PseudoTerminalStandardError terminal;
    ASSERT_TRUE(terminal.ready());
    const ProgressClock_t::time_point start = ProgressClock_t::now();
    ProgressLine_t line = startProgress("events.log", 100 << 20, start);
    EXPECT_TRUE(line.shown);
    reportProgress(line, 10 << 20, start + progressDelay - milliseconds(1));  // too early: a short load shows nothing
    EXPECT_EQ(terminal.drain(), "");
    reportProgress(line, 50 << 20, start + progressDelay);
    EXPECT_EQ(terminal.drain(), "\revents.log:  50 % (50 of 100 MiB)");
    reportProgress(line, 60 << 20, start + progressDelay + progressInterval - milliseconds(1));  // too soon after
    EXPECT_EQ(terminal.drain(), "");
    reportProgress(line, 100 << 20, start + progressDelay + progressInterval);
    EXPECT_EQ(terminal.drain(), "\revents.log: 100 % (100 of 100 MiB)");
    endProgress(line);
    // Blanks over the text, and the cursor back at the start of the line for the next console line.
    EXPECT_EQ(terminal.drain(), "\r" + std::string(34, ' ') + "\r");
    endProgress(line);
    EXPECT_EQ(terminal.drain(), "");
}

TEST(ProgressLine, AShorterTextCoversTheEndOfTheLongerOne) {
    PseudoTerminalStandardError terminal;
    ASSERT_TRUE(terminal.ready());
    const ProgressClock_t::time_point start = ProgressClock_t::now();
    ProgressLine_t line = startProgress("log", 0, start);
    reportProgress(line, 1000 << 20, start + progressDelay);
    EXPECT_EQ(terminal.drain(), "\rlog: 1000 MiB");
    line.what = "x";
    reportProgress(line, 5 << 20, start + progressDelay + progressInterval);
    EXPECT_EQ(terminal.drain(), "\rx: 5 MiB" + std::string(5, ' '));
}
