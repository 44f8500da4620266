#pragma once
// OutputAVI: the composed picture (as a PNG export, with the ROIs' alarm effects) recorded into a
// Motion-JPEG AVI on the recorder's own thread while any requester wants it. Frames are paced on a 30 fps
// schedule (frame n due at n / 30 s after the start, missed slots filled with the picture before), converted BGRA -> BGR before the encoder (whose 4-channel input would come
// out red/blue swapped), files split past a size (2 GiB) under a new time-stamped name, and an OpenCV
// exception ends the recording with its finish row. The video library reports no failed write, so the free
// space of the file's volume is looked at before each pass appends: the recording ends, and the video is
// finished (index and header written, so that every player shows it), while there is still room for the pass,
// the next second of frames, their index and a margin. A recording does not start without room for a second.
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
    // Tests: the free bytes of the volume of a folder (GetDiskFreeSpaceExW of it or of its nearest existing
    // parent when empty; a failed reading counts as enough).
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
    // The path of a new time-stamped file.
    CString NewVideoPath() const;
    // A new file at path; false when the video writer could not open it.
    bool OpenVideo(const CString& path);
    void CloseVideo();
    double ElapsedMs() const;
    bool Append(const cv::Mat& frame);
    uint64_t FreeBytes(const CString& folder) const;
    // The bytes a frame of this recording takes, as far as can be told.
    uint64_t FrameBytes() const;
    // Whether the volume has room for frames more now, the next second's, the index and the margin.
    bool RoomFor(uint64_t frames);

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
    uint64_t m_framesInFile = 0;       // frames appended to the file now open
    uint64_t m_frameBytes = 0;         // the last measured bytes per frame; 0 before the first measure
    FreeSpaceProbe m_freeSpace;
};
