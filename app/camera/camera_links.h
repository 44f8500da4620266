#pragma once
// What the camera needs of the windows and services around it. The views, the ROI manager and the history list
// live above the camera, so it knows them only through these small interfaces; the alarm and output parts add
// themselves through CameraHooks. Every link may be null.
#include "mfc/cstring.h"

#include <windows.h>

#include <cstdint>

// The image view or the minimap: the stream thread invalidates its window after each frame it publishes (never a
// synchronous paint: Close waits on the stream thread without pumping); the paint pins the published frame.
class ICameraImageView {
public:
    virtual ~ICameraImageView() = default;
    virtual HWND GetViewWindow() const = 0;
};

// The ROI manager's selected ROI, -1 when none.
class IROISelection {
public:
    virtual ~IROISelection() = default;
    virtual int GetSelectedROI() const = 0;
};

// The output history list; callable from any thread. The camera only hands it to its writers.
class IHistoryList {
public:
    virtual ~IHistoryList() = default;
    virtual void AddItem(const CString& text, int color, const CString& path) = 0;
    // A writer's row by text id (20135..20145; failures 20381..20391): AddItem with the language module's text
    // for it. A list that wants the id itself overrides it.
    virtual void AddReport(int textId, int color, const CString& path);
};

// The alarm, digital-output, output-job and recorder parts of the camera. The camera calls them at fixed points
// of its sequences; the defaults do nothing.
class CameraHooks {
public:
    virtual ~CameraHooks() = default;
    // After each connect attempt, whatever its result (the recorders take the camera's output folder).
    virtual void PrepareRecorders() {}
    // Close step 2: stop both recorders, waiting (bounded) while serving sent messages.
    virtual void StopRecorders() {}
    // After each published frame (newFrame: a frame not judged before), and at each look at a picture that
    // stands (newFrame false): the alarms judge the frame on show.
    virtual void EvaluateAlarms(bool /*newFrame*/) {}
    // Pipeline step 18.
    virtual void DriveDigitalOutputs() {}
    // Close step 8: stop every output job and wait for it.
    virtual void StopOutputJobs() {}
    // Close step 10: sounds stop, raised alarms clear.
    virtual void ResetAlarms() {}
    // Whether an alarm is raised: its look blinks in the views.
    virtual bool AlarmRaised() { return false; }
};
