#pragma once
// What the main window's file worker does with a chosen path: a recording is opened in place of the source
// and a ROI set written on the window's thread; the ROI-set imports run on the worker and hand their own steps
// over.
#include "app/shell/file_requests.h"

class CWnd;
class RoiSetFiles;
class CameraSearch;
class SourceConnection;
class ThermalCamera;

class FileCommands : public IFileRequestHandler {
public:
    // A chosen path handed to the window's thread, which passes it to Apply.
    static constexpr UINT kApplyMessage = WM_APP + 40;

    // search: whose stop tells that the window is going.
    FileCommands(CWnd& window, ThermalCamera& camera, const CameraSearch& search, SourceConnection& source,
                 RoiSetFiles& roiSets)
        : window_(window), camera_(camera), search_(search), source_(source), roiSets_(roiSets) {}
    FileCommands(const FileCommands&) = delete;
    FileCommands& operator=(const FileCommands&) = delete;

    // On the window's thread: lParam the step the worker sent.
    void Apply(LPARAM step);

    // On the file worker.
    CString GetInitialFolder() override;
    void OnFileChosen(FileRequest request, const CString& path) override;

private:
    CWnd& window_;
    ThermalCamera& camera_;
    const CameraSearch& search_;
    SourceConnection& source_;
    RoiSetFiles& roiSets_;
};
