#pragma once
// What the camera needs of a recorded-file reader: open into the camera's data record, one play step and read
// per pass, and the cursor and frame time for the chart feeds. The playback loader provides it.
#include "qvlink/qvlink.h"
#include "mfc/cstring.h"

#include <cstdint>
#include <memory>

class IRFileLoader;

class FileSource {
public:
    // ReadNext's answer when the cursor lies outside the file: nothing was read and nothing failed.
    static constexpr int kNothingRead = 0;
    // ReadNext's answer when the cursor is still on the frame it read last (a paused playback): nothing was read,
    // and the frame read last stands.
    static constexpr int kSameFrame = 2;

    virtual ~FileSource() = default;
    // Fills record from the file's headers; an SDK status (1 success).
    virtual int Open(const CString& path, IRF_IR_CAM_DATA_T& record) = 0;
    virtual void Close(IRF_IR_CAM_DATA_T& record) = 0;
    // Applies the play mode once and reads the frame under the cursor into frame (rawCapacity words): 1, or -6
    // for the file's last frame (both count as read), kSameFrame, kNothingRead, or a failing SDK status.
    virtual int ReadNext(uint16_t* frame, uint32_t rawCapacity, IRF_IR_CAM_DATA_T& record) = 0;
    virtual int FrameCount() const = 0;
    // The cursor, counted from 1.
    virtual int CurrentFrame() const = 0;
    // Seconds since 1970 (UTC) from the row of the frame read last.
    virtual int64_t FrameTime() const = 0;
    // After ReadNext: how long the frame it left on show stays before the play mode moves on by itself, in ms;
    // kNotPlaying while it moves only when commanded (paused, after a step, at the end of the range).
    static constexpr uint32_t kNotPlaying = 0xFFFFFFFFu;
    virtual uint32_t PlayIntervalMs() const { return kNotPlaying; }
    // The event to signal whenever the playback bar moves the cursor or starts or stops playing (the stream
    // thread's).
    virtual void SetCommandSignal(HANDLE) {}
    // The playback loader behind the source, whose mode, loop, range and cursor the playback bar sets; null
    // for a source without one.
    virtual IRFileLoader* Loader() { return nullptr; }
};

// The source over the playback loader.
std::unique_ptr<FileSource> MakeFileSource();
