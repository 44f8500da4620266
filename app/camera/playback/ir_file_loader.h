#pragma once
// Playback of a .qtf recording: opens the file through the camera SDK library, keeps the playback
// cursor, play mode, loop flag and play range, and reads the frame at the cursor once per pipeline pass.
//
// Threads: Open, Advance and Read run on the camera's stream thread; Close on the thread that closes the
// camera, after the stream thread has stopped its passes. The playback bar writes the mode, loop, range
// and cursor from the UI thread at any time; those five, the frame count and the time of the frame read
// last are atomics, so the bar and the stream thread never race on them. The geometry, headers and frame
// row belong to the stream thread while a file is open.
// Winsock's header must precede windows.h, which the string class brings in.
#include <winsock2.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "app/camera/playback/play_cursor.h"
#include "app/camera/playback/play_pace.h"
#include "common/owned.h"
#include "mfc/cstring.h"
#include "qvlink/qvlink.h"

class IRFileLoader {
public:
    // Not an SDK status: the cursor lies outside the file, so Read read nothing. Not a failure either;
    // the pass simply has no new frame.
    static constexpr IRF_STATUS kNoFrameAtCursor = 0;
    // Bytes of the ANSI path handed to the SDK, terminator included.
    static constexpr int kAnsiPathBytes = 260;

    IRFileLoader();
    // Closes a file still open; the owner's camera data record must still be alive then.
    virtual ~IRFileLoader();
    IRFileLoader(const IRFileLoader&) = delete;
    IRFileLoader& operator=(const IRFileLoader&) = delete;

    // The camera data record that the SDK's file functions fill and read (the owning camera's).
    void SetOwner(IRF_IR_CAM_DATA_T* cameraData) { owner_ = cameraData; }
    IRF_IR_CAM_DATA_T* GetOwner() const { return owner_; }

    // Opens a recording: 1, or the SDK's failure status with the loader as it was (path aside). A file
    // still open is closed first. The file's image size must be the sensor size of the model in its data
    // block (else -1002) and fit the owner record's raw capacity (else -1004); a file without one whole
    // frame gives -4. On success the range is 1 .. frame count and the cursor 0, so that the first play
    // shows frame 1; the play mode is left to the bar.
    IRF_STATUS Open(const wchar_t* path);
    // Closes the file (nothing to do when none is open) and resets the loader; mode and path stay.
    void Close();
    // Applies the play mode once to the cursor and sets the read offset (-1 outside the file).
    void Advance();
    // Reads the frame at the read offset into frame (capacity in 16-bit values: width x height + width
    // are written) and its leading row. 1, or -6 when that was the file's last frame: both mean a frame
    // was read. kNoFrameAtCursor when the offset is -1. Anything else is a read failure.
    IRF_STATUS Read(uint16_t* frame, uint32_t capacity);
    // Whether the frame Advance chose is the one Read read last (and read whole): a paused playback need not
    // read it again.
    bool HoldsCursorFrame() const { return readOffset_ >= 0 && offsetFrame_ == readFrame_; }
    // After a read: playing on past the range edge would only stop on the frame read, so playback pauses on it
    // now, and the bar shows the pause with the frame.
    void PauseAtRangeEdge();
    // After a read: how long the frame read stays before the play mode shows the next one, by the recorded time
    // stamps; PlayClock::kNotPlaying while the mode moves on only when commanded.
    uint32_t PlayIntervalMs();
    // Signalled (when set) whenever the bar gives a command that moves the cursor (a step, first, last, a seek)
    // or starts or stops playing, so that the stream thread acts on it at once instead of at its next frame. The
    // stream thread reads a frame on the signal: the loop, the range and a play pressed while playing only change
    // what the next paced read does, or dragging a range handle would advance a playing recording a frame a move.
    void SetCommandSignal(HANDLE event) { commandSignal_ = event; }

    // Written by the playback bar, read and rewritten by Advance. A step is counted as well as written: every
    // step the bar asks for is taken, one an advance, also when several come before the stream thread advances
    // or while it does. Any other command drops the steps not taken yet.
    int GetPlayMode() const { return playMode_.load(std::memory_order_relaxed); }
    // Virtual so that a test can count who writes the mode.
    virtual void SetPlayMode(int mode) {
        if (mode == PLAY_STEP_FORWARD || mode == PLAY_STEP_BACK)
            steps_.fetch_add(mode == PLAY_STEP_FORWARD ? 1 : -1, std::memory_order_relaxed);
        else
            steps_.store(0, std::memory_order_relaxed);
        const int was = playMode_.exchange(mode, std::memory_order_relaxed);
        if (!(Plays(mode) && Plays(was))) Commanded();
    }
    int GetLoop() const { return loop_.load(std::memory_order_relaxed); }
    void SetLoop(int loop) { loop_.store(loop, std::memory_order_relaxed); }
    int GetRangeStart() const { return rangeStart_.load(std::memory_order_relaxed); }
    void SetRangeStart(int frame) { rangeStart_.store(frame, std::memory_order_relaxed); }
    int GetRangeEnd() const { return rangeEnd_.load(std::memory_order_relaxed); }
    void SetRangeEnd(int frame) { rangeEnd_.store(frame, std::memory_order_relaxed); }
    int GetCurrentFrame() const { return currentFrame_.load(std::memory_order_relaxed); }
    void SetCurrentFrame(int frame) {
        currentFrame_.store(frame, std::memory_order_relaxed);
        Commanded();
    }

    // Any thread.
    int GetFrameCount() const { return frameCount_.load(std::memory_order_relaxed); }
    // Recording time of the frame read last: seconds since 1970 UTC, from its leading row.
    int64_t GetFrameTime() const { return frameTime_.load(std::memory_order_relaxed); }

    // The stream thread's (and anyone's once the open has been reported).
    bool IsOpen() const { return file_ != nullptr; }
    FILE* GetFileHandle() const { return file_; }
    const CString& GetFilePath() const { return filePath_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetFrameBytes() const { return frameBytes_; }
    uint64_t GetFileSize() const { return fileSize_; }
    int64_t GetReadOffset() const { return readOffset_; }
    const IRF_IR_FILE_HEADER_T& GetFileHeader() const { return fileHeader_; }
    const IRF_IR_DATA_HEADER_T& GetDataHeader() const { return dataHeader_; }
    const IRF_WRITE_TEMPORARY_T& GetFrameRow() const { return frameRow_; }

private:
    void ResetFile();
    static bool Plays(int mode) { return mode == PLAY_FORWARD || mode == PLAY_BACKWARD; }
    static bool Steps(int mode) { return mode == PLAY_STEP_FORWARD || mode == PLAY_STEP_BACK; }
    // One of the steps not taken yet, taken: PLAY_STEP_FORWARD or PLAY_STEP_BACK, or PLAY_PAUSE for none.
    int TakeStep();
    void Commanded() const {
        if (commandSignal_) SetEvent(commandSignal_);
    }
    // The recording time in the leading row of frame f, read through a handle of the loader's own.
    bool ReadStamp(int frame, int64_t& seconds) const;

    IRF_IR_CAM_DATA_T* owner_ = nullptr;
    CString filePath_;
    std::atomic<int> playMode_{PLAY_NONE};
    // Steps asked for and not taken yet: forward ones count up, backward ones down.
    std::atomic<int> steps_{0};
    FILE* file_ = nullptr;
    IRF_IR_FILE_HEADER_T fileHeader_{};
    IRF_IR_DATA_HEADER_T dataHeader_{};
    IRF_WRITE_TEMPORARY_T frameRow_{};
    uint64_t fileSize_ = 0;
    int64_t readOffset_ = 0;
    // The frame (from 1) whose offset Advance set last, and the frame Read read last; 0 for none.
    int offsetFrame_ = 0;
    int readFrame_ = 0;
    std::atomic<int> currentFrame_{0};
    int frameBytes_ = 0;
    std::atomic<int> frameCount_{0};
    int width_ = 0, height_ = 0;
    std::atomic<int> loop_{0};
    std::atomic<int> rangeStart_{0}, rangeEnd_{0};
    // Where the first frame starts, as the SDK reported it at the open.
    int64_t firstFrame_ = 0;
    std::atomic<int64_t> frameTime_{0};
    HANDLE commandSignal_ = nullptr;
    halvex::HandleOwner stampFile_;
    RecordingPace pace_{[this](int frame, int64_t& seconds) { return ReadStamp(frame, seconds); }};
};
