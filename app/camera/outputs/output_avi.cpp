#include <winsock2.h>

#include "app/camera/outputs/output_avi.h"

#include "app/camera/camera_log.h"
#include "app/camera/outputs/output_base.h"
#include "app/camera/outputs/output_file.h"
#include "app/camera/outputs/output_naming.h"
#include "app/camera/thermal_camera.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFrameMs = 1000.0 / OutputAVI::kFramesPerSecond;
// At most this many missed slots are filled at once (a long stall is not replayed frame by frame).
constexpr uint64_t kMaxCatchUp = 300;

}  // namespace

OutputAVI::OutputAVI(ThermalCamera& camera)
    : RecorderBase(camera, L"AVI", L":"), m_composer(camera, true) {}

OutputAVI::~OutputAVI() { StopForGood(); }

double OutputAVI::ElapsedMs() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
}

CString OutputAVI::NewVideoPath() const {
    const SYSTEMTIME t = LocalNameTime();
    CString path;
    path.Format(L"%s\\%s_AVI_%s.avi", KindFolder(m_basePath, t, L"AVI").GetString(),
                SourceNamePart(m_camera).GetString(), NameClock(t).GetString());
    return FirstFreePath(path);
}

bool OutputAVI::OpenVideo(const CString& path) {
    MakeFolder(FolderOf(path));
    m_filePath = path;
    m_folder = FolderOf(path);
    m_framesInFile = 0;
    std::string ansi;
    if (!AnsiPath(path, ansi)) return false;
    try {
        return m_video.open(ansi, cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), kFramesPerSecond,
                            cv::Size(m_composer.Width(), m_composer.Height()), true);
    } catch (const cv::Exception&) {
        return false;
    }
}

void OutputAVI::CloseVideo() {
    try {
        if (m_video.isOpened()) m_video.release();
    } catch (const cv::Exception&) {
        // The file stays as far as it was written.
    }
}

bool OutputAVI::StartRecording() {
    m_filePath.Empty();
    m_folder.Empty();
    m_composer.Prepare();
    m_last.release();
    m_framesDue = 0;
    m_framesTotal = 0;
    m_framesAtSizeCheck = 0;
    m_framesInFile = 0;
    m_frameBytes = 0;
    int failure = 0;
    if (!m_composer.Ready()) {
        failure = kVideoPictureFailed;
    } else {
        const CString path = NewVideoPath();
        if (!RoomFor(0)) {
            CameraLog(L">> [E] < OutputAVI > %s: the disk is full.", path.GetString());
            failure = kVideoNoRoom;
        } else if (!OpenVideo(path)) {
            failure = kVideoCreateFailed;
        }
    }
    if (failure) {
        CloseVideo();
        m_composer.Release();
        Fail(failure);
        return false;
    }
    // The schedule starts with the file.
    m_start = std::chrono::steady_clock::now();
    if (m_history) m_history->AddReport(20137, kStartRowColor, CString());
    return true;
}

uint64_t OutputAVI::FreeBytes(const CString& folder) const {
    if (m_freeSpace) return m_freeSpace(folder);
    // A folder not made yet is on the volume of its nearest parent that exists.
    for (CString at = folder; !at.IsEmpty(); at = FolderOf(at)) {
        ULARGE_INTEGER available{};
        if (GetDiskFreeSpaceExW(at, &available, nullptr, nullptr)) return available.QuadPart;
        if (FolderOf(at) == at) break;
    }
    return UINT64_MAX;
}

namespace {
// What the video writer may hold in its buffers, not yet in the file's size.
constexpr uint64_t kWriterBufferBytes = 64 * 1024;
// The index's entry of a frame.
constexpr uint64_t kIndexEntryBytes = 16;
// Kept free beyond the estimate: the headers rewritten as the file is finished, the file system's own blocks,
// a frame larger than those before.
constexpr uint64_t kMarginBytes = 256 * 1024;
}  // namespace

uint64_t OutputAVI::FrameBytes() const {
    if (m_framesInFile > 0) {
        // The file's size so far, with what the writer may still hold, over its frames.
        const uint64_t bytes = FileSize(m_filePath) + kWriterBufferBytes;
        return std::max<uint64_t>(bytes / m_framesInFile, 1);
    }
    // A new part of a split: the frames of the part before. Before the first frame: about a bit a pixel, more
    // than the composed pictures take (the first frames' measure allows for the writer's buffer besides).
    if (m_frameBytes > 0) return m_frameBytes;
    return std::max<uint64_t>(uint64_t(m_composer.Width()) * uint64_t(m_composer.Height()) * 3 / 32, 1);
}

bool OutputAVI::RoomFor(uint64_t frames) {
    const CString folder = m_folder.IsEmpty() ? KindFolder(m_basePath, LocalNameTime(), L"AVI") : m_folder;
    const uint64_t free = FreeBytes(folder);
    if (free == UINT64_MAX) return true;
    const uint64_t frame = FrameBytes();
    if (m_framesInFile > 0) m_frameBytes = frame;
    const uint64_t toCome = frames + uint64_t(kFramesPerSecond);
    const uint64_t need = frame * toCome + kIndexEntryBytes * (m_framesInFile + toCome) + kMarginBytes;
    return free >= need;
}

bool OutputAVI::Append(const cv::Mat& frame) {
    try {
        m_video.write(frame);
    } catch (const cv::Exception&) {
        return false;
    }
    ++m_framesTotal;
    ++m_framesInFile;
    return true;
}

bool OutputAVI::WriteFrame() {
    if (!m_video.isOpened() || !m_composer.Ready()) {
        Fail(kVideoWriteFailed);
        return false;
    }
    const double elapsed = ElapsedMs();
    const uint64_t slot = uint64_t(std::floor(elapsed / kFrameMs));
    if (slot < m_framesDue) return true;  // woken early: the next slot is not due yet
    // Slots passed since the last frame get the picture before, so that the video's duration follows the
    // wall clock.
    uint64_t missed = slot - m_framesDue;
    if (missed > kMaxCatchUp) {
        m_framesDue = slot - kMaxCatchUp;
        missed = kMaxCatchUp;
    }
    // This pass appends the missed slots and its own frame.
    if (!RoomFor(missed + 1)) {
        CameraLog(L">> [E] < OutputAVI > %s: the disk is full.", m_filePath.GetString());
        Fail(kVideoDiskFull);
        return false;
    }
    if (!m_last.empty()) {
        for (uint64_t i = 0; i < missed; ++i)
            if (!Append(m_last)) {
                Fail(kVideoWriteFailed);
                return false;
            }
    }
    m_framesDue = slot + 1;
    if (!m_composer.Compose()) return true;  // nothing published yet: nothing appended
    const bool read = m_composer.ReadPixels([&](const uint8_t* pixels, UINT stride, int width, int height) {
        try {
            const cv::Mat bgra(height, width, CV_8UC4, const_cast<uint8_t*>(pixels), stride);
            cv::cvtColor(bgra, m_picture, cv::COLOR_BGRA2BGR);
        } catch (const cv::Exception&) {
            return false;
        }
        return true;
    });
    // The slots a late first pass missed (a recorder thread that woke late on a busy machine) get the first
    // picture: before it there was nothing to repeat.
    const uint64_t before = m_last.empty() ? missed : 0;
    if (read) cv::swap(m_last, m_picture);
    for (uint64_t i = 0; read && i < before; ++i)
        if (!Append(m_last)) {
            Fail(kVideoWriteFailed);
            return false;
        }
    if (!read || !Append(m_last)) {
        Fail(kVideoWriteFailed);
        return false;
    }
    // Past the split size a new file takes over; no history row for a split. The finish row names the last
    // file written, also when the new one cannot be opened. The size is looked at every 30 frames appended:
    // a pass that caught up with missed slots may step over any multiple of 30.
    if (m_framesTotal - m_framesAtSizeCheck < 30) return true;
    m_framesAtSizeCheck = m_framesTotal;
    if (FileSize(m_filePath) >= m_splitBytes) {
        CloseVideo();
        const CString written = m_filePath;
        if (!OpenVideo(NewVideoPath())) {
            CameraLog(L">> [E] < OutputAVI > %s could not be created.", m_filePath.GetString());
            m_filePath = written;
            m_folder = FolderOf(written);
            Fail(kVideoWriteFailed);
            return false;
        }
    }
    return true;
}

DWORD OutputAVI::NextFrameWait() {
    const double wait = double(m_framesDue) * kFrameMs - ElapsedMs();
    return wait <= 0.0 ? 0 : DWORD(std::ceil(wait));
}

void OutputAVI::EndRecording() {
    CloseVideo();
    m_composer.Release();
    m_last.release();
    m_picture.release();
    if (m_history) m_history->AddReport(20138, kFinishRowColor, m_filePath);
}
