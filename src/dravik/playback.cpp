// Automatic stepping: the speed ladder and the timing of the next step, from the clock's time passed in.
// Reads and writes only the Playback_t given.
#include "dravik/playback.h"

using namespace std::chrono;

int playbackSpeed(const Playback_t& playback) { return playbackSpeeds[playback.speedIndex]; }

// The division is exact for each speed on the ladder, from 1000 ms at 1 down to 10 ms at 100.
milliseconds playbackInterval(const Playback_t& playback) { return milliseconds(1000 / playbackSpeed(playback)); }

bool fasterPlayback(Playback_t& playback) {
    if (playback.speedIndex + 1 >= playbackSpeedCount) return false;
    playback.speedIndex++;
    return true;
}

bool slowerPlayback(Playback_t& playback) {
    // The index is unsigned: decrementing 0 would wrap far past the table.
    if (playback.speedIndex == 0) return false;
    playback.speedIndex--;
    return true;
}

void startPlayback(Playback_t& playback, playbackTime_t now) {
    playback.playing = true;
    playback.due = now;
}

void stopPlayback(Playback_t& playback) { playback.playing = false; }

bool playbackStepDue(const Playback_t& playback, playbackTime_t now) { return playback.playing && now >= playback.due; }

playbackTime_t nextPlaybackDue(playbackTime_t due, playbackTime_t now, milliseconds interval) {
    if (now < due) return due;
    // Due at 1000 ms, now 1450, interval 200: missed is 2, the result 1600. When now equals due,
    // missed is 0 and the result is one interval on. The interval must not be zero.
    const auto missed = (now - due) / interval;  // whole intervals already past
    return due + (missed + 1) * interval;
}

void playbackStepTaken(Playback_t& playback, playbackTime_t now) {
    // The speed is read here, so changing it leaves the pending due time alone and affects the one
    // after.
    playback.due = nextPlaybackDue(playback.due, now, playbackInterval(playback));
}

int playbackWaitMs(const Playback_t& playback, playbackTime_t now) {
    if (!playback.playing) return -1;
    if (now >= playback.due) return 0;
    // Truncation would turn 0.3 ms left into a wait of 0 before the step is due.
    return static_cast<int>(ceil<milliseconds>(playback.due - now).count());
}
