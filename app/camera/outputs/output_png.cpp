/*
 * Draws the camera picture off screen, encodes it as PNG in memory and saves it under a dated
 * folder, one file for each successful Write. The renderer must be prepared before the first
 * Write, which Open does, and Finish releases it. The path of the last saved picture is carried
 * along for the closing history row, which alarm jobs do not get.
 */
#include <winsock2.h>

#include "app/camera/outputs/output_png.h"

#include "app/camera/outputs/output_file.h"
#include "app/camera/outputs/output_naming.h"
#include "app/camera/thermal_camera.h"
#include "app/foundation/file_helper.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <vector>

OutputPNG::OutputPNG(ThermalCamera* camera, int video)
    : OutputBase(camera), m_composer(*camera, video != 0), m_video(video) {}

OutputPNG::~OutputPNG() = default;

int OutputPNG::Open(int periodic, const CString& basePath, const CString& requestName) {
    OutputBase::Open(periodic, basePath, requestName);
    return PrepareRenderer() ? 1 : 0;
}

CString OutputPNG::MakeFileName(const SYSTEMTIME& t) const {
    const CString folder = KindFolder(m_basePath, t, L"Image");
    const CString clock = NameClock(t);
    CString name;
    if (!m_requestName.IsEmpty()) {
        const CString title = SafeNamePart(FileHelper::GetFileTitleNoExt(m_requestName));
        // A periodic job reuses one request name, so the time is added to tell its pictures apart:
        // "shot" at 14:03:05 gives shot_140305.png, a single request just shot.png.
        if (m_periodic)
            name.Format(L"%s\\%s_%s.png", folder.GetString(), title.GetString(), clock.GetString());
        else
            name.Format(L"%s\\%s.png", folder.GetString(), title.GetString());
        return name;
    }
    const CString address = SourceNamePart(*m_camera);
    if (IsAlarmJob())
        name.Format(L"%s\\%s_ALARM%d_%s.png", folder.GetString(), address.GetString(), AlarmNumber(),
                    clock.GetString());
    else
        name.Format(L"%s\\%s_Image_%s.png", folder.GetString(), address.GetString(), clock.GetString());
    return name;
}

int OutputPNG::Write() {
    if (!m_composer.Compose()) {
        if (!m_composer.DrawFailed()) return 1;  // nothing published yet
        ReportFailure(kImageFailed);
        return 0;
    }
    const CString path = MakeFileName(LocalNameTime());
    MakeFolder(FolderOf(path));
    const bool written = m_composer.ReadPixels([&](const uint8_t* pixels, UINT stride, int width, int height) {
        std::vector<uchar> png;
        // An OpenCV exception becomes false here, so it ends in the same clean-up and failure
        // report below as a failed write.
        try {
            // The Mat only wraps the pixels and copies nothing, so it must not outlive this
            // callback. The stride is passed because a row may take more bytes than width * 4.
            const cv::Mat image(height, width, CV_8UC4, const_cast<uint8_t*>(pixels), stride);
            if (!cv::imencode(".png", image, png)) return false;
        } catch (const cv::Exception&) {
            return false;
        }
        // Encoded in memory and written through the wide path: no ANSI conversion of the name.
        return WriteWholeFile(path, png.data(), png.size());
    });
    if (!written) {
        // A file cut short is no picture: it goes, and the finish row names the last one written.
        DeleteFileW(path);
        ReportFailure(kImageFailed);
        return 0;
    }
    SetLastFile(path);
    return 1;
}

void OutputPNG::Finish(HWND) {
    m_composer.Release();
    // The path is still empty when no picture was saved, and then there is no row.
    if (!IsAlarmJob() && !m_filePath.IsEmpty()) Report(20139, kFinishRowColor, m_filePath);
}
