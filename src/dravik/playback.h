// Automatic stepping of the map views: whether it runs, its speed on a ladder of steps per second, and when the
// next step is due, all decided by plain functions of the clock's time given to them. Each view's loop holds one
// Playback_t; the functions change only the record given.
#ifndef DRAVIK_PLAYBACK_H
#define DRAVIK_PLAYBACK_H

#include <chrono>
#include <cstddef>

typedef std::chrono::steady_clock::time_point playbackTime_t;

// Speeds that + and - move through, steps per second.
const int playbackSpeeds[] = {1, 2, 5, 10, 20, 50, 100};
const size_t playbackSpeedCount = sizeof playbackSpeeds / sizeof playbackSpeeds[0];

struct Playback_t {
    bool playing = false;
    size_t speedIndex = 2;  // in playbackSpeeds: 5 steps per second at start
    playbackTime_t due{};   // when the next step is due while playing
};

// Steps per second.
int playbackSpeed(const Playback_t& playback);
// Time between two steps: 1000 ms / speed.
std::chrono::milliseconds playbackInterval(const Playback_t& playback);
// One speed up or down the ladder; false, nothing changed, at its end.
bool fasterPlayback(Playback_t& playback);
bool slowerPlayback(Playback_t& playback);
// Starts at `now`, the first step due at once; stops.
void startPlayback(Playback_t& playback, playbackTime_t now);
void stopPlayback(Playback_t& playback);
// Whether a step is due at `now`.
bool playbackStepDue(const Playback_t& playback, playbackTime_t now);
// The first step time after `now` on the grid of intervals from `due`: the times already past are skipped, not
// caught up, when a step took longer than the interval.
playbackTime_t nextPlaybackDue(playbackTime_t due, playbackTime_t now, std::chrono::milliseconds interval);
// Records a step taken at `now`: the next one becomes due on the grid after it.
void playbackStepTaken(Playback_t& playback, playbackTime_t now);
// How long the loop may wait for input at `now`, ms: -1 (no limit) when not playing, 0 when a step is due,
// otherwise the time to the next step rounded up to a whole millisecond.
int playbackWaitMs(const Playback_t& playback, playbackTime_t now);

#endif
