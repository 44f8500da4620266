#pragma once
// OutputAVI: the composed picture (as a PNG export, with the ROIs' alarm effects) recorded into a
// Motion-JPEG AVI on the recorder's own thread while any requester wants it. Frames are paced on a 30 fps
// schedule (frame n due at n / 30 s after the start, missed slots filled with the picture before), converted BGRA -> BGR before the encoder (whose 4-channel input would come
// out red/blue swapped), files split past a size (2 GiB) under a new time-stamped name, and an OpenCV
// exception ends the recording with its finish row. The video library reports no failed write, so the free
// space of the file's volume is looked at once a second: less than a few frames' worth ends the recording.
//
// The writer is a recorder with a FrameComposer of its own rather than a subclass of OutputPNG: it shares
// the PNG's composition, not its job interface (nothing calls Open, Write or Finish of an AVI writer).
#include "app/camera/outputs/frame_composer.h"
#include "app/camera/outputs/recorder_base.h"

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>


class OutputAVI : public RecorderBase {
public:
    static constexpr double kFramesPerSecond = 30.0;
    static constexpr uint64_t kSplitBytes = 2ull << 30;

    explicit OutputAVI(ThermalCamera& camera);
    ~OutputAVI() override;

    // Tests: a smaller size at which the file is split.
    void SetSplitBytes(uint64_t bytes) { m_splitBytes = bytes; }
    // Tests: the free bytes of the volume of a folder (GetDiskFreeSpaceExW when empty; a failed reading
    // counts as enough).
    using FreeSpaceProbe = std::function<uint64_t(const CString& folder)>;
    void SetFreeSpaceProbe(FreeSpaceProbe probe) { m_freeSpace = std::move(probe); }
    const CString& GetFilePath() const { return m_filePath; }
    uint64_t FramesWritten() const { return m_framesTotal; }

protected:
    bool StartRecording() override;
    bool WriteFrame() override;
    void EndRecording() override;
    DWORD NextFrameWait() override;

private:
    // A new time-stamped file; false when the video writer could not open it.
    bool OpenVideo();
    void CloseVideo();
    double ElapsedMs() const;
    bool Append(const cv::Mat& frame);
    // False when the file's volume has room for less than a few more frames.
    bool RoomLeft();

    FrameComposer m_composer;
    cv::VideoWriter m_video;
    cv::Mat m_last;     // the last picture written, BGR
    cv::Mat m_picture;  // the picture being converted
    CString m_filePath;
    CString m_folder;
    std::chrono::steady_clock::time_point m_start;
    uint64_t m_framesDue = 0;                // slots of the schedule filled so far in this recording
    std::atomic<uint64_t> m_framesTotal{0};  // frames appended in this recording (tests read it meanwhile)
    uint64_t m_splitBytes = kSplitBytes;
    uint64_t m_framesAtSizeCheck = 0;  // the count when the file's size was last compared with the split size
    FreeSpaceProbe m_freeSpace;
    double m_spaceCheckedMs = 0.0;
};
