// Which frame the next pass reads: every play mode at the range ends, with and without loop.
#include <gtest/gtest.h>

#include <climits>

#include "app/camera/playback/play_cursor.h"

namespace {

// Feeds plain numbers to AdvancePlayPosition, so each rule of the cursor is checked without a
// file.
TEST(PlayCursor, AdvanceAppliesTheModeOnceAndKeepsToTheRange) {
    struct Case {
        const char* name;
        int mode, cursor, loop, rangeStart, rangeEnd, frameCount;
        PlayPosition expect;
    };
    // The expected pair is mode, then cursor. First and last ignore the range and go to 1 and
    // frameCount; the other moves wrap or stop at the range ends. From 7 in the range 3 to 7, play
    // gives pause at 7 without loop and play at 3 with it. At the int limits the cursor must be
    // compared before it is stepped, since INT_MAX + 1 overflows.
    const Case cases[] = {
        {"play stops at the range end", 5, 7, 0, 3, 7, 10, {4, 7}},
        {"play wraps to the range start", 5, 7, 1, 3, 7, 10, {5, 3}},
        {"play moves on inside the range", 5, 4, 0, 3, 7, 10, {5, 5}},
        {"play from below the range enters it", 5, 1, 0, 3, 7, 10, {5, 2}},
        {"play from a fresh cursor shows frame 1", 5, 0, 0, 1, 10, 10, {5, 1}},
        {"play past the file end stops at the range end", 5, 10, 0, 3, 7, 10, {4, 7}},
        {"backward stops at the range start", 3, 3, 0, 3, 7, 10, {4, 3}},
        {"backward wraps to the range end", 3, 3, 1, 3, 7, 10, {3, 7}},
        {"backward moves on inside the range", 3, 6, 0, 3, 7, 10, {3, 5}},
        {"first goes to the file's first frame", 1, 5, 0, 3, 7, 10, {4, 1}},
        {"last goes to the file's last frame", 7, 5, 0, 3, 7, 10, {4, 10}},
        {"step forward pauses", 6, 4, 0, 3, 7, 10, {4, 5}},
        {"step forward at the range end stays", 6, 7, 0, 3, 7, 10, {4, 7}},
        {"step forward wraps only with loop", 6, 7, 1, 3, 7, 10, {4, 3}},
        {"step back pauses", 2, 5, 0, 3, 7, 10, {4, 4}},
        {"step back at the range start wraps with loop", 2, 3, 1, 3, 7, 10, {4, 7}},
        {"never commanded", 0, 0, 0, 1, 10, 10, {0, 0}},
        {"pause", 4, 6, 1, 1, 10, 10, {4, 6}},
        {"unknown mode", 9, 6, 0, 1, 10, 10, {9, 6}},
        {"closed loader", 5, 1, 0, 0, 0, 0, {4, 0}},
        {"cursor at the int limit", 5, INT_MAX, 0, 1, 10, 10, {4, 10}},
        {"cursor at the int floor", 3, INT_MIN, 1, 1, 10, 10, {3, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlayPosition p = AdvancePlayPosition(c.mode, c.cursor, c.loop, c.rangeStart, c.rangeEnd, c.frameCount);
        EXPECT_EQ(p.mode, c.expect.mode);
        EXPECT_EQ(p.cursor, c.expect.cursor);
    }
}

// Frames count from 1, so the offset is firstFrame + (cursor - 1) * frameBytes.
TEST(PlayCursor, FrameOffsetIsSixtyFourBitAndMinusOneOutsideTheFile) {
    struct Case {
        int cursor, frameCount;
        int64_t frameBytes, firstFrame, expect;
    };
    // Frame 10 starts at 1022 + 9 * 222,720 = 2,005,502. In the last row 19,999 * 1,576,960 + 1022
    // = 31,537,624,062, which 32-bit arithmetic would cut to a wrong offset. With no frames even
    // cursor 1 is outside.
    const Case cases[] = {
        {1, 10, 222720, 1022, 1022},
        {10, 10, 222720, 1022, 1022 + 9 * 222720LL},
        {0, 10, 222720, 1022, -1},
        {-3, 10, 222720, 1022, -1},
        {11, 10, 222720, 1022, -1},
        {1, 0, 0, 0, -1},
        {20000, 20000, 1576960, 1022, 1576960LL * 19999 + 1022},  // past 4 GiB
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cursor " << c.cursor << " of " << c.frameCount);
        EXPECT_EQ(FrameOffsetAt(c.cursor, c.frameCount, c.frameBytes, c.firstFrame), c.expect);
    }
}

}  // namespace
