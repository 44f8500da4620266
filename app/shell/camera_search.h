#pragma once
// The main window's camera list and the discovery behind it: the cameras found on the network, each search
// and its repeat, the operator's choice from the list, and the end of discovery when the window goes.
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

class D2DUIDialog;
class IHistoryList;
class ThermalCamera;

class CameraSearch {
public:
    // Discovery's threads hand their news to the window's own thread: a found camera (heap copy) or the end,
    // each with the number of the search it belongs to (wParam).
    static constexpr UINT kCameraFoundMessage = WM_APP + 41;
    static constexpr UINT kSearchFinishedMessage = WM_APP + 42;

    // window: the host of the camera list and the target of discovery's messages; events: where the list's
    // choices go; observer: what discovery is attached to; camera: the source whose address the list shows
    // while it streams; history: the rows of what happened.
    CameraSearch(D2DUIDialog& window, ID2DUIEventHandler& events, IObserver& observer, ThermalCamera& camera,
                 IHistoryList& history);
    CameraSearch(const CameraSearch&) = delete;
    CameraSearch& operator=(const CameraSearch&) = delete;

    // Makes the camera list and adds it to the window's controls; the caller places it.
    CameraListCombo* MakeCameraList();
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

    // What the list shows (a typed or chosen address, or the recording played), and whether it takes a choice.
    CString ListText() const;
    void SetListText(const CString& text);
    void LockList(bool locked);

private:
    D2DUIDialog& window_;
    ID2DUIEventHandler& events_;
    IObserver& observer_;
    ThermalCamera& camera_;
    IHistoryList& history_;

    // Shared by the list's items and the found cameras: both change only together, under the lock.
    CSection listLock_;
    std::vector<CountedPtr<CameraInfo>> foundCameras_;
    CountedPtr<ICameraListItemCombo> itemPainter_;
    CameraListCombo* cameraList_ = nullptr;
    // Discovery's threads report through OnDiscoveryEvent; once set it does nothing.
    std::atomic<bool> closing_{false};
    // The number of the search whose reports the camera list takes; each search again starts a new one.
    std::atomic<unsigned> search_{0};
};
