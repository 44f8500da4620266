#include "app/shell/file_commands.h"

#include "app/camera/thermal_camera.h"
#include "app/shell/roi_set_files.h"
#include "app/shell/camera_search.h"
#include "app/shell/source_connection.h"

namespace {

struct FileStep {
    FileRequest request;
    const CString* path;
};

}  // namespace

CString FileCommands::GetInitialFolder() { return camera_.GetOutputPath(); }

// Every step that touches the window, the camera or the ROIs runs on the window's own thread, and the worker
// waits for it.
void FileCommands::OnFileChosen(FileRequest request, const CString& path) {
    if (search_.Closing() || !window_.m_hWnd) return;
    // The imports hand over steps of their own: they wait here for deletions that finish on the window's thread.
    if (request == FileRequest::LoadROISetReplace) return roiSets_.Import(path, false);
    if (request == FileRequest::LoadROISetAdd) return roiSets_.Import(path, true);
    FileStep step{request, &path};
    ::SendMessageW(window_.m_hWnd, kApplyMessage, 0, reinterpret_cast<LPARAM>(&step));
}

void FileCommands::Apply(LPARAM value) {
    const auto* step = reinterpret_cast<const FileStep*>(value);
    // A step that arrives while the window is being destroyed finds the camera released already.
    if (!step || search_.Closing()) return;
    switch (step->request) {
        case FileRequest::OpenRecording: source_.OpenRecording(*step->path); break;
        case FileRequest::SaveROISet: roiSets_.Export(*step->path); break;
        default: break;
    }
}
