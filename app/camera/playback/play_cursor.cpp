/*
 * Applies one playback command to a frame cursor and turns a cursor into a byte offset in the
 * recording. Nothing is kept between calls: the arguments and the returned PlayPosition carry all
 * the state.
 */
#include "play_cursor.h"

namespace {

// Comparisons instead of cursor +/- 1, so that a cursor written by the bar at an extreme value cannot
// overflow.
PlayPosition StepBack(int mode, int cursor, int loop, int rangeStart, int rangeEnd) {
    // Only the range start is compared: in range 10..20 a cursor of 50 goes to 49, not to 20.
    if (cursor > rangeStart) return {mode, cursor - 1};
    return loop ? PlayPosition{mode, rangeEnd} : PlayPosition{PLAY_PAUSE, rangeStart};
}

PlayPosition StepForward(int mode, int cursor, int loop, int rangeStart, int rangeEnd) {
    if (cursor < rangeEnd) return {mode, cursor + 1};
    return loop ? PlayPosition{mode, rangeStart} : PlayPosition{PLAY_PAUSE, rangeEnd};
}

}  // namespace

PlayPosition AdvancePlayPosition(int mode, int cursor, int loop, int rangeStart, int rangeEnd, int frameCount) {
    PlayPosition next{mode, cursor};
    switch (mode) {
        case PLAY_FIRST: next.cursor = 1; break;
        case PLAY_STEP_BACK:
        case PLAY_BACKWARD: next = StepBack(mode, cursor, loop, rangeStart, rangeEnd); break;
        case PLAY_FORWARD:
        case PLAY_STEP_FORWARD: next = StepForward(mode, cursor, loop, rangeStart, rangeEnd); break;
        case PLAY_LAST: next.cursor = frameCount; break;
        default: break;
    }
    // Runs after the move, so a single step that wraps in a loop pauses too.
    if (next.mode == PLAY_FIRST || next.mode == PLAY_STEP_BACK || next.mode == PLAY_STEP_FORWARD ||
        next.mode == PLAY_LAST)
        next.mode = PLAY_PAUSE;
    return next;
}

int64_t FrameOffsetAt(int cursor, int frameCount, int64_t frameBytes, int64_t firstFrame) {
    if (cursor <= 0 || cursor > frameCount) return -1;
    // Frame 1 adds nothing: with frameBytes 1000 and firstFrame 64, cursor 3 gives 2064.
    return frameBytes * (int64_t(cursor) - 1) + firstFrame;
}
