// The watch of a file being written, with inotify and by polling: a write, an append and another file moved over
// the name each bring a call within a few seconds, the file moved there is watched in turn, and no call comes
// once the watch is stopped. Only the calls are checked, never their timing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <string>

#include "dravik/log_watch.h"
#include "test_support.h"

namespace {

// The calls of one watch, counted as they come from its thread.
class WatchCalls_t {
public:
    std::function<void()> callback() {
        return [this] {
            std::lock_guard<std::mutex> lock(mutex);
            calls++;
            arrived.notify_all();
        };
    }
    int count() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    // Whether a call came after the first `seen` within 5 s: generous, for a loaded machine.
    bool cameAfter(int seen) {
        std::unique_lock<std::mutex> lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(5), [&] { return calls > seen; });
    }

private:
    std::mutex mutex;
    std::condition_variable arrived;
    int calls = 0;
};

class LogWatch : public testing::TestWithParam<WatchMethod_t> {
protected:
    void SetUp() override {
        dir = makeTempDir();
        path = dir + "/events.log";
        writeFile(path, "0 1\n");
    }
    void TearDown() override { stopLogWatch(watch); }

    std::string dir, path;
    WatchCalls_t calls;
    LogWatch_t watch;
};

}  // namespace

// Each change comes right after the one before was seen, the first right after the start: none is lost.
TEST_P(LogWatch, AWriteAnAppendAndAFileMovedOverTheNameEachBringACall) {
    ASSERT_TRUE(startLogWatch(watch, path, calls.callback(), GetParam()));
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"an append right after the start", [&] { appendFile(path, "0 2\n"); }},
        // Longer than the file: polling compares sizes and modification times, which may not change between two
        // writes of the same size close together.
        {"a write from the first byte on", [&] { overwriteFileStart(path, "1 1\n1 2\n1 3\n"); }},
        {"a part of a line appended", [&] { appendFile(path, "0 "); }},
        {"another file moved over the name",
         [&] {
             writeFile(dir + "/next.log", "5 5\n5 6\n5 7\n");
             ASSERT_EQ(std::rename((dir + "/next.log").c_str(), path.c_str()), 0);
         }},
        {"an append to the file moved there", [&] { appendFile(path, "5 8\n"); }},
        {"the file emptied", [&] { ASSERT_EQ(truncate(path.c_str(), 0), 0); }},
    };
    for (const auto& [name, change] : changes) {
        const int seen = calls.count();
        change();
        EXPECT_TRUE(calls.cameAfter(seen)) << name;
    }
}

TEST_P(LogWatch, NoCallComesOnceTheWatchIsStopped) {
    ASSERT_TRUE(startLogWatch(watch, path, calls.callback(), GetParam()));
    appendFile(path, "0 2\n");
    ASSERT_TRUE(calls.cameAfter(0));
    stopLogWatch(watch);
    const int stopped = calls.count();
    for (int k = 0; k < 5; k++) {
        appendFile(path, "0 3\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    // Past the polling interval: a watch still running would have called by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(calls.count(), stopped);
    // Stopping again, or a watch never started, returns at once.
    stopLogWatch(watch);
    LogWatch_t never;
    stopLogWatch(never);
}

TEST_P(LogWatch, AFileCreatedUnderTheNameAfterItWasRemovedIsWatched) {
    ASSERT_TRUE(startLogWatch(watch, path, calls.callback(), GetParam()));
    int seen = calls.count();
    ASSERT_EQ(unlink(path.c_str()), 0);
    EXPECT_TRUE(calls.cameAfter(seen));
    seen = calls.count();
    writeFile(path, "0 1\n");
    EXPECT_TRUE(calls.cameAfter(seen));
    seen = calls.count();
    appendFile(path, "0 2\n");
    EXPECT_TRUE(calls.cameAfter(seen));
}

INSTANTIATE_TEST_SUITE_P(BothMethods, LogWatch, testing::Values(WatchMethod_t::INOTIFY, WatchMethod_t::POLLING),
                         [](const testing::TestParamInfo<WatchMethod_t>& info) {
                             return info.param == WatchMethod_t::INOTIFY ? std::string("Inotify")
                                                                         : std::string("Polling");
                         });
