// The watch of a file that another program is writing: a thread of its own, blocked on inotify (or looking at the
// file every 100 ms where inotify is not available), calls a function each time the file may have changed: it
// grew, was written, or another file was moved or created under its name. Knows nothing of what the file holds.
#ifndef DRAVIK_LOG_WATCH_H
#define DRAVIK_LOG_WATCH_H

#include <functional>
#include <string>
#include <thread>

struct LogWatch_t {
    std::thread thread;
    int stopPipe[2] = {-1, -1};  // a byte written into [1] ends the thread
};

// How the watch notices changes.
enum class WatchMethod_t { INOTIFY, POLLING };

// Starts watching `path`. `changed` is called from the watch's thread, at most once every 20 ms (later calls wait
// their turn, none is lost), and must be safe to call from there; every change made after the start returned
// brings a call. INOTIFY falls back to POLLING when inotify cannot start or cannot watch the file's directory.
// False when the watch cannot start.
bool startLogWatch(LogWatch_t& watch, const std::string& path, std::function<void()> changed,
                   WatchMethod_t method = WatchMethod_t::INOTIFY);
// Ends the watch's thread and waits for it; nothing is called after it returns.
void stopLogWatch(LogWatch_t& watch);

#endif
