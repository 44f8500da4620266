// Playback of real recordings written through the SDK's own writer: open checks, stepping, playing,
// seeking, looping, the file's end, and close.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/camera/playback/ir_file_loader.h"
#include "common/owned.h"
#include "qvlink/qvlink.h"
#include "testkit/qtf_recording.h"

namespace {

using qtfrecording::kBaseTime;
using qtfrecording::kHeight;
using qtfrecording::kPixels;
using qtfrecording::kWidth;
using qtfrecording::Recording;
using qtfrecording::Write;
// A stored frame is kHeight + 2 rows of 16-bit values, two rows more than the image, so frame f
// begins at byte 1022 + (f - 1) * 222,720.
constexpr int kFrameBytes = (kHeight + 2) * kWidth * 2;  // 222,720
// Counted in 16-bit values, not bytes, like the capacity passed to Read.
constexpr uint32_t kRawCapacity = 787456;  // the camera's raw buffers

// The 100 bytes after frame 10 also decide a status: reading frame 10 returns IRF_NO_ERROR, since
// the file goes on behind it.
const Recording kTen{"ten.qtf", 10, kWidth, kHeight, IRF_MODEL_ALDER, 100};   // a partial tail, never read
// With nothing after frame 3, reading that frame returns IRF_END_OF_STREAM although its pixels
// arrive.
const Recording kThree{"three.qtf", 3, kWidth, kHeight, IRF_MODEL_ALDER, 0};  // ends on a whole frame
// The last field sets the frames that share one second's stamp; the recordings without it advance
// their stamp by one second a frame.
const Recording kSixty{"sixty.qtf", 60, kWidth, kHeight, IRF_MODEL_ALDER, 0, 30};  // two seconds at 30 fps

// The recordings are shared by the whole suite and only read, while each test gets its own
// buffers, camera record and loader.
class IRFileLoaderTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Relative names put the files in the working directory, where the tests open them by the
        // same names.
        for (const Recording& r : {kTen, kThree, kSixty}) Write(r);
    }

    // The loader keeps the address of the record, not a copy: tests change rawCapacity later and
    // the next Open obeys it. The zeroed record also starts with a null slot, which the tests use
    // as the sign that no file holds one.
    IRFileLoaderTest() : raw(kRawCapacity), staging(IRF_STAGING_BUFFER_SIZE) {
        std::memset(&record, 0, sizeof record);
        record.rawBuffer = raw.data();
        record.rawCapacity = kRawCapacity;
        record.stagingBuffer = staging.data();
        loader.SetOwner(&record);
    }

    // One pipeline pass: the frame number read, or 0 when the cursor lies outside the file.
    int Pass(IRF_STATUS expect = IRF_NO_ERROR) {
        loader.Advance();
        // The recordings carry their frame number in the first value. Clearing it keeps a read
        // that delivers nothing from passing off the previous pass's number as its own.
        raw[0] = 0;
        const IRF_STATUS status = loader.Read(raw.data(), kRawCapacity);
        EXPECT_EQ(status, expect) << "cursor " << loader.GetCurrentFrame();
        return raw[0];
    }
    // Each pass must return IRF_NO_ERROR, so this suits only runs that do not reach the last frame
    // of a file without a tail.
    std::vector<int> Passes(int count) {
        std::vector<int> frames;
        for (int i = 0; i < count; ++i) frames.push_back(Pass());
        return frames;
    }

    std::vector<uint16_t> raw;
    std::vector<uint8_t> staging;
    IRF_IR_CAM_DATA_T record;
    // Declared last, so it is destroyed first, while the record and the buffers it points to still
    // exist.
    IRFileLoader loader;
};

TEST_F(IRFileLoaderTest, OpenCountsWholeFramesAndSetsTheRange) {
    loader.SetPlayMode(PLAY_STEP_FORWARD);
    ASSERT_EQ(loader.Open(L"ten.qtf"), IRF_NO_ERROR);
    EXPECT_TRUE(loader.IsOpen());
    EXPECT_EQ(loader.GetWidth(), kWidth);
    EXPECT_EQ(loader.GetHeight(), kHeight);
    EXPECT_EQ(loader.GetFrameBytes(), kFrameBytes);
    // 1022 + 2,227,200 + 100 = 2,228,322 bytes. Dividing what follows the first 1022 by the frame
    // size gives 10 and leaves 100, which must not count as an eleventh frame.
    EXPECT_EQ(loader.GetFileSize(), 1022u + 10u * kFrameBytes + 100u);
    EXPECT_EQ(loader.GetFrameCount(), 10);
    EXPECT_EQ(loader.GetRangeStart(), 1);
    EXPECT_EQ(loader.GetRangeEnd(), 10);
    // The cursor starts before the first frame, because every pass advances before it reads: the
    // first playing pass goes from 0 to 1.
    EXPECT_EQ(loader.GetCurrentFrame(), 0);
    // Open keeps the mode set before it, so a play command may come ahead of the file.
    EXPECT_EQ(loader.GetPlayMode(), PLAY_STEP_FORWARD);
    EXPECT_EQ(loader.GetFileHeader().width, kWidth);
    EXPECT_EQ(loader.GetDataHeader().dataBlock[5], IRF_MODEL_ALDER);
    // Open also hands the file's data block to the camera record, not just to the loader's own
    // header.
    EXPECT_EQ(record.dataBlock[5], IRF_MODEL_ALDER);
    EXPECT_STREQ(loader.GetFilePath(), L"ten.qtf");
}

TEST_F(IRFileLoaderTest, PlayShowsEveryFrameThenPausesAtTheEnd) {
    ASSERT_EQ(loader.Open(L"ten.qtf"), IRF_NO_ERROR);
    loader.SetPlayMode(PLAY_FORWARD);
    for (int i = 1; i <= 10; ++i) {
        ASSERT_EQ(Pass(), i);
        EXPECT_EQ(loader.GetFrameTime(), kBaseTime + i);
        EXPECT_EQ(loader.GetFrameRow().marker, uint32_t(IRF_FRAME_MARKER));
    }
    // Without loop the eleventh advance finds the cursor at the range end, leaves it at 10 and
    // turns the mode to pause, so frame 10 is read again.
    EXPECT_EQ(Pass(), 10);
    EXPECT_EQ(loader.GetPlayMode(), PLAY_PAUSE);
}

// While it plays, the frame read stays for as long as the recording's stamps say before the next one is due;
// playing into the end of the range pauses with the frame read there.
TEST_F(IRFileLoaderTest, PlayIsPacedByTheRecordedStamps) {
    ASSERT_EQ(loader.Open(L"sixty.qtf"), IRF_NO_ERROR);
    loader.SetPlayMode(PLAY_FORWARD);
    // Stops at 59 because frame 60 ends the file and returns another status. The order is that of
    // a paced pass: advance, read, check the range edge, then ask how long the frame stays.
    for (int i = 1; i < 60; ++i) {
        ASSERT_EQ(Pass(), i);
        loader.PauseAtRangeEdge();
        EXPECT_NEAR(double(loader.PlayIntervalMs()), 1000.0 / 30.0, 1.0) << "frame " << i;
    }
    // Reading the last frame does not change the mode by itself; PauseAtRangeEdge does, and so it
    // has to follow the read.
    ASSERT_EQ(Pass(IRF_END_OF_STREAM), 60);
    EXPECT_EQ(loader.GetPlayMode(), PLAY_FORWARD);
    loader.PauseAtRangeEdge();
    EXPECT_EQ(loader.GetPlayMode(), PLAY_PAUSE) << "paused with the last frame, not a pass later";
    EXPECT_EQ(loader.PlayIntervalMs(), PlayClock::kNotPlaying);

    struct Case {
        const char* what;
        int mode, loop, rangeStart, rangeEnd, cursor;
        uint32_t interval;
        int modeAfterEdge;
    };
    // No frame is read in these rows: the interval follows from mode, loop, range and cursor
    // alone. With loop, frame 30 of the range 20 to 30 is followed by 20, so it still has an
    // interval; without loop, frame 20 going backward has no successor and playing ends.
    const Case cases[] = {
        {"backward", PLAY_BACKWARD, 0, 1, 60, 40, 33, PLAY_BACKWARD},
        {"backward at the range start", PLAY_BACKWARD, 0, 20, 60, 20, PlayClock::kNotPlaying, PLAY_PAUSE},
        {"a loop back to the range start", PLAY_FORWARD, 1, 20, 30, 30, 33, PLAY_FORWARD},
        {"paused", PLAY_PAUSE, 0, 1, 60, 10, PlayClock::kNotPlaying, PLAY_PAUSE},
        {"a step", PLAY_STEP_FORWARD, 0, 1, 60, 10, PlayClock::kNotPlaying, PLAY_STEP_FORWARD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loader.SetLoop(c.loop);
        loader.SetRangeStart(c.rangeStart);
        loader.SetRangeEnd(c.rangeEnd);
        loader.SetPlayMode(c.mode);
        loader.SetCurrentFrame(c.cursor);
        loader.PauseAtRangeEdge();
        // kNotPlaying is a marker and must match exactly, while a real interval may be a
        // millisecond off, as 1000 / 30 is not whole.
        if (c.interval == PlayClock::kNotPlaying)
            EXPECT_EQ(loader.PlayIntervalMs(), PlayClock::kNotPlaying);
        else
            EXPECT_NEAR(double(loader.PlayIntervalMs()), double(c.interval), 1.0);
        EXPECT_EQ(loader.GetPlayMode(), c.modeAfterEdge);
    }

    // Opens over the file still open, and the interval must come from the new file's stamps: 1000
    // ms, not the 33 ms of the old one.
    ASSERT_EQ(loader.Open(L"ten.qtf"), IRF_NO_ERROR);
    loader.SetPlayMode(PLAY_FORWARD);
    ASSERT_EQ(Pass(), 1);
    EXPECT_EQ(loader.PlayIntervalMs(), 1000u) << "one frame a second";
    loader.Close();
    EXPECT_EQ(loader.PlayIntervalMs(), PlayClock::kNotPlaying) << "no file";
}

// A write of the bar that moves the cursor or starts or stops playing wakes the stream thread, which reads a frame
// on it; the loop, the range and a play pressed while playing change only what the next paced read does, and the
// stream thread's own advances and reads wake nothing.
TEST_F(IRFileLoaderTest, TheBarsWritesSignal) {
    // An auto-reset event: a successful wait clears it, so each row below starts unsignalled
    // without a reset.
    HANDLE signal = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(signal, nullptr);
    loader.SetCommandSignal(signal);
    ASSERT_EQ(loader.Open(L"ten.qtf"), IRF_NO_ERROR);
    // The rows build on each other, since whether a write wakes depends on the mode before it: the
    // first play starts from a stopped loader, the second finds it playing already.
    const struct {
        const char* what;
        std::function<void()> write;
        bool wakes;
    } writes[] = {
        {"play", [&] { loader.SetPlayMode(PLAY_FORWARD); }, true},
        {"play again while playing", [&] { loader.SetPlayMode(PLAY_FORWARD); }, false},
        {"play backward while playing", [&] { loader.SetPlayMode(PLAY_BACKWARD); }, false},
        {"loop", [&] { loader.SetLoop(1); }, false},
        {"range start", [&] { loader.SetRangeStart(2); }, false},
        {"range end", [&] { loader.SetRangeEnd(9); }, false},
        {"pause", [&] { loader.SetPlayMode(PLAY_PAUSE); }, true},
        {"step", [&] { loader.SetPlayMode(PLAY_STEP_FORWARD); }, true},
        {"cursor", [&] { loader.SetCurrentFrame(4); }, true},
        {"play from a pause", [&] { loader.SetPlayMode(PLAY_PAUSE), loader.SetPlayMode(PLAY_FORWARD); }, true},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        // Shows that nothing is left over from the row before, and in the first row that Open
        // itself did not signal.
        EXPECT_EQ(WaitForSingleObject(signal, 0), DWORD(WAIT_TIMEOUT));
        w.write();
        EXPECT_EQ(WaitForSingleObject(signal, 0), DWORD(w.wakes ? WAIT_OBJECT_0 : WAIT_TIMEOUT));
    }
    // The last row left the cursor at 4 and the mode at play forward, so this pass reads 5.
    ASSERT_EQ(Pass(), 5);
    loader.PauseAtRangeEdge();
    EXPECT_EQ(WaitForSingleObject(signal, 0), DWORD(WAIT_TIMEOUT));
    // The loader must let go of the handle before it is closed, or a later write would signal a
    // dead handle.
    loader.SetCommandSignal(nullptr);
    CloseHandle(signal);
}

// The bar's quick clicks land before the stream thread wakes: every step is taken, one a pass, the stream thread
// coming back by itself for the next; backward steps count against forward ones.
TEST_F(IRFileLoaderTest, EveryStepWrittenBeforeAnAdvanceSteps) {
    ASSERT_EQ(loader.Open(L"ten.qtf"), IRF_NO_ERROR);
    loader.SetCurrentFrame(4);
    loader.SetPlayMode(PLAY_PAUSE);
    ASSERT_EQ(Pass(), 4);
    struct Case {
        const char* what;
        std::vector<int> clicks;
        std::vector<int> frames;  // read by the stream thread, one a pass
    };
    // Each row goes on from the frame where the one before ended: 4 leads to 5 and 6, then back
    // over 5 and 4 to 3. One step forward and one back cancel out, yet the wake still costs one
    // pass, which reads 3 again.
    const Case cases[] = {
        {"two steps forward", {PLAY_STEP_FORWARD, PLAY_STEP_FORWARD}, {5, 6}},
        {"three steps back", {PLAY_STEP_BACK, PLAY_STEP_BACK, PLAY_STEP_BACK}, {5, 4, 3}},
        {"a step forward and one back", {PLAY_STEP_FORWARD, PLAY_STEP_BACK}, {3}},
        {"steps then a pause: the pause wins", {PLAY_STEP_FORWARD, PLAY_STEP_FORWARD, PLAY_PAUSE}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An auto-reset event remembers one set however often it is signalled. Two clicks before
        // the wait therefore wake the thread once, and the second step is read only if the loader
        // signals again while steps remain.
        halvex::HandleOwner signal(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        // Manual reset, so the request to quit stays set until the thread sees it.
        halvex::HandleOwner quit(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        ASSERT_TRUE(signal && quit);
        loader.SetCommandSignal(signal.get());
        // All clicks are written before the thread starts, so they are pending together at its
        // first pass.
        for (int click : c.clicks) loader.SetPlayMode(click);
        std::vector<int> frames;
        std::mutex lock;
        // The camera's stream thread as it waits: a pass on each command signal.
        std::thread stream([&] {
            HANDLE events[2] = {quit.get(), signal.get()};
            // When both events are set the lower index is reported, so quit wins and the loop
            // ends.
            while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
                loader.Advance();
                raw[0] = 0;
                if (loader.Read(raw.data(), kRawCapacity) != IRF_NO_ERROR) continue;
                // Guards only the list, which the test thread polls; the raw buffer is used by the
                // stream thread alone until the join.
                std::lock_guard<std::mutex> hold(lock);
                frames.push_back(raw[0]);
            }
        });
        // Passes come at once one after the other; a further one would come as soon.
        const ULONGLONG end = GetTickCount64() + 5000;
        for (;;) {
            Sleep(200);
            std::lock_guard<std::mutex> hold(lock);
            if (frames.size() >= c.frames.size() || GetTickCount64() >= end) break;
        }
        // The loop above leaves as soon as enough frames have come. This extra wait gives a
        // surplus pass time to add a frame and fail the comparison.
        Sleep(200);
        SetEvent(quit.get());
        // After the join the list can be compared without the lock.
        stream.join();
        // The event is closed at the end of this iteration, so the loader must drop it first.
        loader.SetCommandSignal(nullptr);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(loader.GetPlayMode(), PLAY_PAUSE);
    }
}

TEST_F(IRFileLoaderTest, LoopAndReverseKeepToTheRange) {
    ASSERT_EQ(loader.Open(L"ten.qtf"), IRF_NO_ERROR);
    loader.SetRangeStart(3);
    loader.SetRangeEnd(5);
    loader.SetLoop(1);
    // Play advances before it reads, so starting on 3 makes 4 the first frame read.
    loader.SetCurrentFrame(3);
    loader.SetPlayMode(PLAY_FORWARD);
    EXPECT_EQ(Passes(4), (std::vector<int>{4, 5, 3, 4}));
    loader.SetPlayMode(PLAY_BACKWARD);
    // From 4 backward: 3 is the range start, loop wraps to 5, then 4 and 3.
    EXPECT_EQ(Passes(4), (std::vector<int>{3, 5, 4, 3}));
    EXPECT_EQ(loader.GetPlayMode(), PLAY_BACKWARD);
    loader.SetLoop(0);
    // The cursor already stands on the range start, so without loop the first pass stays on 3 and
    // pauses, and the second reads 3 as paused.
    EXPECT_EQ(Passes(2), (std::vector<int>{3, 3}));
    EXPECT_EQ(loader.GetPlayMode(), PLAY_PAUSE);
}

TEST_F(IRFileLoaderTest, CommandsActOnceAndSeekHolds) {
    ASSERT_EQ(loader.Open(L"ten.qtf"), IRF_NO_ERROR);
    struct Step {
        const char* name;
        // A mode of -1 writes no command and a seek of 0 writes no cursor, so such rows show what
        // a further pass does with the state left behind.
        int mode, seek, expectFrame;
    };
    const Step steps[] = {
        {"last", PLAY_LAST, 0, 10},      {"paused after last", -1, 0, 10}, {"step back", PLAY_STEP_BACK, 0, 9},
        {"paused after step", -1, 0, 9}, {"first", PLAY_FIRST, 0, 1},      {"step forward", PLAY_STEP_FORWARD, 0, 2},
        {"seek", PLAY_PAUSE, 7, 7},      {"seek holds", -1, 0, 7},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.mode >= 0) loader.SetPlayMode(s.mode);
        if (s.seek) loader.SetCurrentFrame(s.seek);
        EXPECT_EQ(Pass(), s.expectFrame);
        // Holds for every row: first, last and the steps turn into pause once applied, which keeps
        // the next pass from repeating them.
        EXPECT_EQ(loader.GetPlayMode(), PLAY_PAUSE);
    }
}

TEST_F(IRFileLoaderTest, LastFrameOfTheFileReadsAsEndOfStreamAndIsShown) {
    ASSERT_EQ(loader.Open(L"three.qtf"), IRF_NO_ERROR);
    loader.SetPlayMode(PLAY_LAST);
    // A caller must treat this status as a delivered frame; taking it for a failure would lose the
    // last picture.
    EXPECT_EQ(Pass(IRF_END_OF_STREAM), 3);
    EXPECT_EQ(loader.GetFrameTime(), kBaseTime + 3);
    loader.SetPlayMode(PLAY_STEP_BACK);
    EXPECT_EQ(Pass(), 2);
}

TEST_F(IRFileLoaderTest, CursorOutsideTheFileReadsNothing) {
    ASSERT_EQ(loader.Open(L"ten.qtf"), IRF_NO_ERROR);
    const struct {
        const char* name;
        int mode, cursor;
    } cases[] = {{"never commanded", PLAY_NONE, 0},
                 {"paused before the first", PLAY_PAUSE, 0},
                 {"paused past the last", PLAY_PAUSE, 11},
                 {"negative", PLAY_PAUSE, -5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loader.SetPlayMode(c.mode);
        loader.SetCurrentFrame(c.cursor);
        // Neither mode moves the cursor, so it is still outside 1 to 10 when the offset is asked
        // for.
        loader.Advance();
        EXPECT_EQ(loader.GetReadOffset(), -1);
        // A value to recognise: finding it unchanged after Read proves that the buffer was not
        // written.
        raw[0] = 0xBEEF;
        EXPECT_EQ(loader.Read(raw.data(), kRawCapacity), IRFileLoader::kNoFrameAtCursor);
        EXPECT_EQ(raw[0], 0xBEEF);
    }
    // The file stays usable.
    loader.SetPlayMode(PLAY_FIRST);
    // First sets the cursor to 1 whatever it was, here from -5.
    EXPECT_EQ(Pass(), 1);
}

TEST_F(IRFileLoaderTest, ReadRefusesABufferSmallerThanTheFrame) {
    ASSERT_EQ(loader.Open(L"ten.qtf"), IRF_NO_ERROR);
    loader.SetPlayMode(PLAY_FIRST);
    // Puts the cursor on frame 1, so that a refusal below comes from the buffer and not from a
    // missing frame.
    loader.Advance();
    // One value short of kPixels + kWidth, the smallest shortfall that must be refused.
    std::vector<uint16_t> small(kPixels + kWidth - 1, 0xBEEF);
    EXPECT_EQ(loader.Read(small.data(), uint32_t(small.size())), IRF_RAW_BUFFER_TOO_SMALL);
    EXPECT_EQ(small.front(), 0xBEEF);
    EXPECT_EQ(loader.Read(nullptr, kRawCapacity), IRF_BUFFER_ERROR);
}

TEST_F(IRFileLoaderTest, CloseResetsTheFileButKeepsModeAndPath) {
    ASSERT_EQ(loader.Open(L"ten.qtf"), IRF_NO_ERROR);
    loader.SetLoop(1);
    loader.SetPlayMode(PLAY_FORWARD);
    // Moves the cursor to 3 and fills in the frame time and row, so the values checked after Close
    // are the work of Close.
    Passes(3);
    loader.Close();
    EXPECT_FALSE(loader.IsOpen());
    EXPECT_EQ(record.slot, nullptr);  // the camera-data slot went back to the SDK
    EXPECT_EQ(loader.GetPlayMode(), PLAY_FORWARD);
    EXPECT_STREQ(loader.GetFilePath(), L"ten.qtf");
    // Close moves the cursor from 3 to 1, not to the 0 that Open sets.
    EXPECT_EQ(loader.GetCurrentFrame(), 1);
    const int zeros[] = {loader.GetRangeStart(), loader.GetRangeEnd(), loader.GetLoop(),  loader.GetFrameBytes(),
                         loader.GetFrameCount(), loader.GetWidth(),    loader.GetHeight()};
    for (int value : zeros) EXPECT_EQ(value, 0);
    EXPECT_EQ(loader.GetFileSize(), 0u);
    EXPECT_EQ(loader.GetReadOffset(), 0);
    EXPECT_EQ(loader.GetFrameTime(), 0);
    EXPECT_EQ(loader.GetFileHeader().width, 0);
    EXPECT_EQ(loader.GetDataHeader().dataBlock[4], 0);
    EXPECT_EQ(loader.GetFrameRow().marker, 0u);
    loader.Close();  // a second close has nothing to do
    EXPECT_EQ(loader.Read(raw.data(), kRawCapacity), IRF_FILE_OPEN_ERROR);
}

TEST_F(IRFileLoaderTest, ReopenedFilePlaysFromFrameOne) {
    ASSERT_EQ(loader.Open(L"ten.qtf"), IRF_NO_ERROR);
    loader.SetPlayMode(PLAY_FORWARD);
    Passes(3);
    loader.Close();
    ASSERT_EQ(loader.Open(L"ten.qtf"), IRF_NO_ERROR);
    // The mode is still play forward, which adds one before reading, so frame 1 comes only if Open
    // put the cursor back to 0.
    EXPECT_EQ(Pass(), 1);
}

TEST_F(IRFileLoaderTest, RepeatedOpensReleaseTheirSlots) {
    // The SDK holds 32 camera-data slots: a file that an open or a close left behind would use one up.
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(testing::Message() << "open over open " << i);
        // Opening over an open file has to release that file's slot first; 40 rounds exceed the 32
        // slots, so a leak would make an open fail.
        ASSERT_EQ(loader.Open(i % 2 ? L"ten.qtf" : L"three.qtf"), IRF_NO_ERROR);
    }
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(testing::Message() << "open and close " << i);
        loader.Close();
        ASSERT_EQ(loader.Open(L"ten.qtf"), IRF_NO_ERROR);
    }
    loader.SetPlayMode(PLAY_FIRST);
    EXPECT_EQ(Pass(), 1);
}

TEST_F(IRFileLoaderTest, UnsafeFilesAreRefusedBeforeAnyRead) {
    // Each file breaks one condition. The last has no frame and a tail one byte short of a frame,
    // so its whole-frame count is 0.
    const Recording files[] = {
        {"size_of_another_model.qtf", 2, 640, 480, IRF_MODEL_ALDER, 0},
        {"zero_width.qtf", 2, 0, kHeight, IRF_MODEL_ALDER, 0},
        {"huge.qtf", 2, 65535, 65535, IRF_MODEL_ALDER, 0},
        {"unknown_model.qtf", 2, kWidth, kHeight, 0x23, 0},
        {"no_whole_frame.qtf", 0, kWidth, kHeight, IRF_MODEL_ALDER, kFrameBytes - 1},
    };
    for (const Recording& r : files) Write(r);
    struct Case {
        std::wstring path;
        uint32_t capacity;
        IRF_STATUS expect;
    };
    const Case cases[] = {
        {L"size_of_another_model.qtf", kRawCapacity, IRF_UNSUPPORTED_MODEL},
        {L"zero_width.qtf", kRawCapacity, IRF_UNSUPPORTED_MODEL},
        {L"huge.qtf", kRawCapacity, IRF_UNSUPPORTED_MODEL},
        {L"unknown_model.qtf", kRawCapacity, IRF_UNSUPPORTED_MODEL},
        {L"no_whole_frame.qtf", kRawCapacity, IRF_FILE_READ_ERROR},
        {L"ten.qtf", kPixels + kWidth - 1, IRF_RAW_BUFFER_TOO_SMALL},
        {L"ten.dat", kRawCapacity, IRF_FILE_OPEN_ERROR},
        {L"missing.qtf", kRawCapacity, IRF_FILE_OPEN_ERROR},
        {L"", kRawCapacity, IRF_FILE_OPEN_ERROR},
        {std::wstring(300, L'a') + L".qtf", kRawCapacity, IRF_FILE_OPEN_ERROR},  // would be cut to another name
        {L"\u4e00\u4e8c.qtf", kRawCapacity, IRF_FILE_OPEN_ERROR},                // outside the ANSI code page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path.substr(0, 40));
        record.rawCapacity = c.capacity;
        // Mode and cursor are set anew for every row, because the Advance at the end of the row
        // before may have changed them. A refused Open must leave both as they are.
        loader.SetPlayMode(PLAY_FORWARD);
        loader.SetCurrentFrame(4);
        EXPECT_EQ(loader.Open(c.path.c_str()), c.expect);
        EXPECT_FALSE(loader.IsOpen());
        EXPECT_EQ(record.slot, nullptr);
        EXPECT_EQ(loader.GetFrameCount(), 0);
        EXPECT_EQ(loader.GetWidth(), 0);
        EXPECT_EQ(loader.GetPlayMode(), PLAY_FORWARD);
        EXPECT_EQ(loader.GetCurrentFrame(), 4);
        loader.Advance();
        EXPECT_EQ(loader.Read(raw.data(), kRawCapacity), IRF_FILE_OPEN_ERROR);
    }
    // A refused file leaves nothing behind: the next good one opens.
    record.rawCapacity = kRawCapacity;
    EXPECT_EQ(loader.Open(L"ten.qtf"), IRF_NO_ERROR);
}

// Uses no fixture, since the fixture's constructor gives its loader an owner.
TEST(IRFileLoaderOwner, OpenWithoutACameraRecordIsRefused) {
    IRFileLoader loader;
    EXPECT_EQ(loader.Open(L"ten.qtf"), IRF_ARGUMENT_ERROR);
    EXPECT_FALSE(loader.IsOpen());
}

}  // namespace
