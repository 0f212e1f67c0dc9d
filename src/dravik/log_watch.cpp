// The watch of a file being written, on a thread of its own: inotify on the file and on its directory (where
// another file may be moved over its name), or a look at the file's status every 100 ms without inotify. The
// thread blocks between changes: a file that does not change costs no processor time.
#include "dravik/log_watch.h"
#include "dravik/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

using WatchClock_t = std::chrono::steady_clock;
const std::chrono::milliseconds leastInterval(20);  // between two calls of `changed`
const int pollingInterval = 100;                    // ms

// Waits up to `ms` milliseconds (-1: no limit) for `fd` to be readable or the stop byte to come; false on the stop.
bool waitFor(int fd, int stopFd, int ms) {
    for (;;) {
        pollfd fds[2] = {{stopFd, POLLIN, 0}, {fd, POLLIN, 0}};
        const int ready = poll(fds, fd >= 0 ? 2 : 1, ms);
        if (ready < 0 && errno == EINTR) continue;
        return ready >= 0 && fds[0].revents == 0;
    }
}

// The watches of one file and its directory; the file's watch follows the file that the name names.
struct InotifyWatches_t {
    int fd;
    int directory;
    int file;
    std::string path, name;

    void watchFile() {
        const int previous = file;
        file = inotify_add_watch(fd, path.c_str(), IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF);
        if (previous >= 0 && previous != file) inotify_rm_watch(fd, previous);
    }
    // Reads the events waiting; true when one concerns the file. A file moved or created under the name is
    // watched from now on.
    bool takeEvents() {
        alignas(inotify_event) char events[4096];
        bool concerned = false, renamed = false;
        for (;;) {
            const ssize_t got = read(fd, events, sizeof events);
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(events + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                const bool named = event->wd == directory && event->len > 0 && name == event->name;
                concerned = concerned || named || event->wd == file;
                renamed = renamed || (named && (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0) ||
                          (event->wd == file && (event->mask & (IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED)) != 0);
            }
        }
        if (renamed) watchFile();
        return concerned;
    }
};

// The watches of the file and its directory; a directory that cannot be watched leaves `directory` at -1.
InotifyWatches_t inotifyWatches(int fd, const std::string& path) {
    InotifyWatches_t watches{fd, -1, -1, path, baseNameOf(path)};
    if (fd < 0) return watches;
    watches.directory = inotify_add_watch(
        fd, directoryOf(path).c_str(), IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE);
    watches.watchFile();
    return watches;
}

void watchWithInotify(InotifyWatches_t& watches, int stopFd, const std::function<void()>& changed) {
    WatchClock_t::time_point last = WatchClock_t::now() - leastInterval;
    while (waitFor(watches.fd, stopFd, -1)) {
        if (!watches.takeEvents()) continue;
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(last + leastInterval - WatchClock_t::now());
        if (wait.count() > 0 && !waitFor(-1, stopFd, static_cast<int>(wait.count()))) return;
        changed();
        last = WatchClock_t::now();
    }
}

// What the polling compares: the file that the name names, its size and its modification time.
bool sameStatus(bool hadFile, const struct stat& a, bool hasFile, const struct stat& b) {
    if (hadFile != hasFile) return false;
    return !hasFile || (a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
                        a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec);
}

// The file that the name names, as polling last saw it.
struct PolledStatus_t {
    bool hasFile;
    struct stat status;
};
PolledStatus_t polledStatus(const std::string& path) {
    PolledStatus_t polled{};
    polled.hasFile = stat(path.c_str(), &polled.status) == 0;
    return polled;
}

void watchByPolling(const std::string& path, PolledStatus_t last, int stopFd, const std::function<void()>& changed) {
    while (waitFor(-1, stopFd, pollingInterval)) {
        const PolledStatus_t now = polledStatus(path);
        if (!sameStatus(last.hasFile, last.status, now.hasFile, now.status)) changed();
        last = now;
    }
}

}  // namespace

bool startLogWatch(LogWatch_t& watch, const std::string& path, std::function<void()> changed, WatchMethod_t method) {
    if (pipe2(watch.stopPipe, O_CLOEXEC) != 0) return false;
    // The watches are set, or the first status taken, before the start returns: a change made right after it is
    // seen. Without a watch of the directory, where another file may be moved over the name, the file is polled.
    const int fd = method == WatchMethod_t::INOTIFY ? inotify_init1(IN_NONBLOCK | IN_CLOEXEC) : -1;
    InotifyWatches_t watches = inotifyWatches(fd, path);
    if (fd >= 0 && watches.directory < 0) {
        close(fd);
        watches.fd = -1;
    }
    const PolledStatus_t first = polledStatus(path);
    const int stopFd = watch.stopPipe[0];
    watch.thread = std::thread([watches, first, path, stopFd, changed = std::move(changed)]() mutable {
        if (watches.fd >= 0)
            watchWithInotify(watches, stopFd, changed);
        else
            watchByPolling(path, first, stopFd, changed);
        if (watches.fd >= 0) close(watches.fd);
    });
    return true;
}

void stopLogWatch(LogWatch_t& watch) {
    if (!watch.thread.joinable()) return;
    const char stop = 0;
    if (write(watch.stopPipe[1], &stop, 1) != 1) return;
    watch.thread.join();
    close(watch.stopPipe[0]);
    close(watch.stopPipe[1]);
    watch.stopPipe[0] = watch.stopPipe[1] = -1;
}
