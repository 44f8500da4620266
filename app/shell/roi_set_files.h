#pragma once
// The main window's ROI-set files: the export of the current ROIs on the window's thread, and the two imports
// on the file worker, which hand their steps to the window's thread and wait for the deletions between them.
// Before windows.h: the camera header needs the socket API.
#include <winsock2.h>

#include "app/shell/file_requests.h"
#include "app/shell/roi_drawing.h"
#include "app/shell/roi_set_import.h"
#include "mfc/cstring.h"

#include <windows.h>

#include <optional>

class CWnd;
class IHistoryList;
class ROIMan;
class ScreenView;
class ThermalCamera;

class RoiSetFiles : private IRoiSetImportTarget {
public:
    // A step of an import, sent by the file worker to the window, which hands it to ApplyImportStep.
    static constexpr UINT kImportStepMessage = WM_APP + 43;

    // window: the window whose thread runs the imports' steps; drawing: the ROI deletions and the drawing an
    // import gives up.
    RoiSetFiles(CWnd& window, ThermalCamera& camera, ROIMan& roiMan, ScreenView& screenView, IHistoryList& history,
                IRoiDrawing& drawing);

    // The file request of a ROI-set menu command; none for another command.
    static std::optional<FileRequest> MenuRequest(int command);
    RoiSetFiles(const RoiSetFiles&) = delete;
    RoiSetFiles& operator=(const RoiSetFiles&) = delete;

    void Export(const CString& path);
    // On the file worker.
    void Import(const CString& path, bool add);
    void ApplyImportStep(LPARAM step);

private:
    void RoiSetImageSize(int& width, int& height) override;
    RoiSetSlots RoiSetSlotStates() override;
    void RoiSetEndDrawing() override;
    bool RoiSetDelete(int slot) override;
    void RoiSetResetManager() override;
    void RoiSetPlace(int slot, const RoiSetEntry& entry) override;
    void RoiSetSuspendSaves(bool suspend) override;
    void RoiSetRequestSave() override;
    void RoiSetHistory(unsigned textId) override;
    void RoiSetTrace(const std::string& styled) override;

    CWnd& window_;
    ThermalCamera& camera_;
    ROIMan& roiMan_;
    ScreenView& screenView_;
    IHistoryList& history_;
    IRoiDrawing& drawing_;
};
