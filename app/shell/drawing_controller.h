#pragma once
// The ROIs and isotherm bands the operator draws, copies and deletes on the image: the main window's
// WM_ROI_COMMAND and WM_ISOTHERM_COMMAND, the drawing mode they put the window in, and the low-level keyboard
// hook through which Escape cancels a drawing (installed only while one is in progress).
// Before windows.h: the camera header needs the socket API.
#include <winsock2.h>

#include "app/shell/roi_drawing.h"

#include <windows.h>

class CameraOutputs;
class Colorbar;
class D2DUIDialog;
class PopoutCharts;
class QuickToolbar;
class ROIMan;
class ScreenView;
class StatisticView;
class ThermalCamera;
struct ROIRecord;

// The panes a drawing shows itself in or changes.
struct DrawingPanes {
    ScreenView& screenView;
    Colorbar& colorbar;
    QuickToolbar& quickToolbar;
    StatisticView& statistics;
};

class DrawingController : public IRoiDrawing {
public:
    // window: the main window, whose image cell's frame shows the drawing mode and to which the hook posts;
    // popouts: the charts a deleted ROI takes with it.
    DrawingController(D2DUIDialog& window, ThermalCamera& camera, ROIMan& roiMan, const DrawingPanes& panes,
                      PopoutCharts& popouts);
    ~DrawingController();
    DrawingController(const DrawingController&) = delete;
    DrawingController& operator=(const DrawingController&) = delete;

    // The alarms and output jobs that hold a ROI; none until the window has made them.
    void SetOutputs(CameraOutputs* outputs) { outputs_ = outputs; }

    void OnRoiCommand(int code, LPARAM value);
    void OnIsothermCommand(int code, LPARAM value);
    // Any thread: the deletion itself finishes on the window's thread.
    bool DeleteROI(int slot) override;
    bool ROIInUse(int index) override;
    void EndROIDrawing() override;
    void EnableROITools();
    // -1 none, 0 an ROI being drawn, 1 an isotherm band being drawn.
    void SetDrawingMode(int mode);
    int DrawingMode() const { return mode_; }
    void EndDrawing();
    // The window is going: no hook may outlive it.
    void StopHooking() { stopHooking(); }

private:
    void startHooking();
    static void stopHooking();
    static LRESULT CALLBACK keyboardHookProc(int code, WPARAM wParam, LPARAM lParam);
    void OnRoiDeleteCommand(int code, LPARAM value);
    // The image view repainted in drawing mode, with Escape watched until the drawing ends.
    void BeginDrawingMode(int mode);
    // A ROI tool's button of that kind pops out again.
    void ReleaseToolButton(int kind);

    D2DUIDialog& window_;
    ThermalCamera& camera_;
    ROIMan& roiMan_;
    DrawingPanes panes_;
    PopoutCharts& popouts_;
    CameraOutputs* outputs_ = nullptr;
    int mode_ = -1;
    // One hook for the process; its owner is the controller that installed it.
    static HHOOK s_hook;
    static DrawingController* s_hookOwner;
};
