#pragma once
// The main window's source: the source bar (recording, search, camera list, connect and disconnect), the
// cameras discovery finds, the connect and disconnect of a camera, the open of a recording, and the camera's
// events (WM_CAMERA_EVENT) with what the window shows for each state the camera reports.
// Before windows.h: the camera and discovery headers need the socket API.
#include <winsock2.h>

#include "app/camera/discovery/camera_info.h"
#include "app/foundation/counted_ptr.h"
#include "app/foundation/lock.h"
#include "app/foundation/subject.h"
#include "app/foundation/value_types.h"
#include "app/shell/camera_list_combo.h"

#include <atomic>
#include <vector>

class ChartDock;
class Colorbar;
class D2DUIButton;
class D2DUIDialog;
class HistoryList;
class IHistoryList;
class IRPlayerControl;
class LevelSpanbar;
class MainToolbar;
class MinimapView;
class QuickToolbar;
class ROIMan;
class ScreenView;
class SourceInfoList;
class StatisticView;
class ThermalCamera;

// The panes a source fills, follows frame by frame and empties again.
struct SourcePanes {
    QuickToolbar& quickToolbar;
    ScreenView& screenView;
    Colorbar& colorbar;
    MinimapView& minimap;
    SourceInfoList& sourceInfo;
    HistoryList& history;
    IRPlayerControl& player;
    LevelSpanbar& levelSpan;
    StatisticView& statistics;
};

class SourceController {
public:
    // Discovery's threads hand their news to the window's own thread: a found camera (heap copy) or the end,
    // each with the number of the search it belongs to (wParam).
    static constexpr UINT kCameraFoundMessage = WM_APP + 41;
    static constexpr UINT kSearchFinishedMessage = WM_APP + 42;

    // window: the host of the source bar and the target of discovery's messages; events: where the camera list's
    // choices and the stored view toggles go, as the operator's own; observer: what discovery is attached to;
    // history: the rows of what happened.
    SourceController(D2DUIDialog& window, ID2DUIEventHandler& events, IObserver& observer, ThermalCamera& camera,
                     IHistoryList& history, const SourcePanes& panes, MainToolbar& toolbar, ChartDock& charts,
                     ROIMan& roiMan);
    SourceController(const SourceController&) = delete;
    SourceController& operator=(const SourceController&) = delete;

    // The source bar's buttons and the camera list, in the window's source bar panel.
    void BuildSourceBar();
    void StartDiscovery();
    // The window is going: discovery reports nothing more, and what it still hands over is dropped.
    void StopDiscovery();
    bool Closing() const { return closing_.load(); }

    // Discovery's report (any of its threads, with its lock held): a copy goes to the window's thread.
    void OnDiscoveryEvent(unsigned event, uint64_t a);
    void OnCameraFound(unsigned search, CameraInfo* info);
    void OnSearchFinished(unsigned search);
    void SearchAgain();
    void OnEffectNotify(int code, int effect);
    void OnCameraListChoice(int index);

    // The found camera whose ip is that text, under the camera list's lock; false when none.
    bool FindCameraByIP(const CString& ip, CameraInfo& found);
    CameraListCombo* CameraList() { return cameraList_; }
    // Found cameras and list items, counted under the same lock (they stay parallel).
    size_t FoundCameraCount();
    size_t CameraListItemCount();

    void Connect();
    void Disconnect();
    // A recording chosen in the file dialog is played in place of the current source.
    void OpenRecording(const CString& path);
    void OnCameraEvent(int code, LPARAM value);
    // The toolbar and the source bar with a source open (on) or not.
    void EnableSourceButtons(int on);
    // The stored view toggles, palette, isotherms and ROIs of the camera just bound.
    void ApplyCameraSettings();

private:
    void BuildCameraList();
    void SetCameraListText(const CString& text);
    // The source bar's buttons while a connect runs (connect and open off, disconnect on) and after it.
    void SetConnectingButtons(bool connecting);
    void OnSourceOpened(bool file);
    void OnFileOpenFailed();
    void ResetPanes();
    void SetPlaybackRowHeight(int height);
    void OnFramePublished();
    void PaintPanesIfImageOverdue();
    void AddHistory(const CString& text, CLR color);

    D2DUIDialog& window_;
    ID2DUIEventHandler& events_;
    IObserver& observer_;
    ThermalCamera& camera_;
    IHistoryList& history_;
    SourcePanes panes_;
    MainToolbar& toolbar_;
    ChartDock& charts_;
    ROIMan& roiMan_;

    D2DUIButton* buttons_[4] = {};
    // Shared by the list's items and the found cameras: both change only together, under the lock.
    CSection listLock_;
    std::vector<CountedPtr<CameraInfo>> foundCameras_;
    CountedPtr<ICameraListItemCombo> itemPainter_;
    CameraListCombo* cameraList_ = nullptr;
    // The connected camera as the connection reports it.
    CameraInfo cameraRecord_;
    bool disconnecting_ = false;
    // Discovery's threads report through OnDiscoveryEvent; once set it does nothing.
    std::atomic<bool> closing_{false};
    // The number of the search whose reports the camera list takes; each search again starts a new one.
    std::atomic<unsigned> search_{0};
    DWORD lastRepaint_;
    // The longest the image view waits for its paint while frames come; the last paint of the panes forced
    // for it, its end and its length, and the pane of the round in progress that is looked at next.
    static constexpr DWORD kImagePaintOverdueMs = 50;
    DWORD forcedPaintEnd_ = 0;
    DWORD forcedPaintLength_ = 0;
    size_t forcedPane_ = 0;
};
