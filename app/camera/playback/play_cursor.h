#pragma once
// Which frame of a recording is read next: the play modes and the arithmetic of one advance, kept
// apart from the file so that every transition can be checked as a table.
#include <cstdint>

// The commands of the playback bar. First, step back, step forward and last act once and leave
// playback paused; play and play backward repeat at every pass until the range ends.
enum PlayMode : int {
    PLAY_NONE = 0,   // never commanded: the cursor stays
    PLAY_FIRST = 1,  // the first frame of the file (not of the range)
    PLAY_STEP_BACK = 2,
    PLAY_BACKWARD = 3,
    PLAY_PAUSE = 4,
    PLAY_FORWARD = 5,
    PLAY_STEP_FORWARD = 6,
    PLAY_LAST = 7  // the last frame of the file (not of the range)
};

struct PlayPosition {
    int mode;
    int cursor;  // frames count from 1
};

// One advance: the mode applied once to the cursor. Stepping below the range start wraps to the range
// end when loop is set, else stops at the start in pause; past the range end likewise. Unknown modes
// leave both unchanged.
PlayPosition AdvancePlayPosition(int mode, int cursor, int loop, int rangeStart, int rangeEnd, int frameCount);

// Byte offset of frame `cursor` (1 .. frameCount) of a file whose first frame starts at firstFrame, or
// -1 when the cursor lies outside the file.
int64_t FrameOffsetAt(int cursor, int frameCount, int64_t frameBytes, int64_t firstFrame);
