#include "app/shell/camera_search.h"

#include "app/camera/discovery/bonjour_man.h"
#include "app/camera/thermal_camera.h"
#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/d2dui_dialog.h"
#include "app/d2dui/d2dui_path_font.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/my_helper.h"
#include "app/panels/history_list.h"
#include "app/shell/main_commands.h"

#include <memory>

CameraSearch::CameraSearch(D2DUIDialog& window, ID2DUIEventHandler& events, IObserver& observer, ThermalCamera& camera,
                           IHistoryList& history)
    : window_(window), events_(events), observer_(observer), camera_(camera), history_(history) {}

// ---- The camera list.

CameraListCombo* CameraSearch::MakeCameraList() {
    itemPainter_ = CountedPtr<ICameraListItemCombo>(
        new ICameraListItemCombo([this](const CString& ip, CameraInfo& found) { return FindCameraByIP(ip, found); }));
    D2DManager& d2d = D2DManager::GetInstance();
    auto* combo = new CameraListCombo(&events_, itemPainter_.get(), &window_);
    combo->id = kCameraList;
    combo->tooltipId = -1;
    combo->fontFace = d2d.GetFontSlotFamily(3);
    combo->fontSize = 20.0f;
    combo->editFontFace = FontForPaths(d2d.GetEditFontFaceName());
    combo->text = CString();
    combo->idleFill = 1;
    combo->idleColor = CLR(34, 32, 47);
    combo->borderVisible = 1;
    combo->borderColor = CLR(64, 62, 77);
    combo->borderHoverColor = CLR(64, 62, 77);
    combo->Create();
    if (combo->dropDown) {
        combo->dropDown->itemFontFace = combo->fontFace;
        combo->dropDown->itemFontSize = 20.0f;
        combo->dropDown->itemSpacing = 10;
    }
    cameraList_ = combo;
    window_.AddControl(combo);
    return combo;
}

CString CameraSearch::ListText() const { return cameraList_ ? cameraList_->GetText() : CString(); }

void CameraSearch::SetListText(const CString& text) {
    if (!cameraList_) return;
    cameraList_->text = text;
    if (cameraList_->editWindow && cameraList_->editWindow->GetSafeHwnd()) cameraList_->editWindow->SetWindowText(text);
}

void CameraSearch::LockList(bool locked) {
    if (cameraList_) cameraList_->locked = locked ? 1 : 0;
}

void CameraSearch::OnCameraListChoice(int index) {
    if (index == -1 || !cameraList_) return;
    CString ip;
    {
        ScopedLock hold(&listLock_);
        if (index < 0 || static_cast<size_t>(index) >= foundCameras_.size()) return;
        ip = foundCameras_[static_cast<size_t>(index)]->ip;
    }
    SetListText(ip);
    window_.Invalidate(FALSE);
}

bool CameraSearch::FindCameraByIP(const CString& ip, CameraInfo& found) {
    ScopedLock hold(&listLock_);
    for (const CountedPtr<CameraInfo>& c : foundCameras_) {
        if (c && c->ip == ip) {
            found = *c;
            return true;
        }
    }
    return false;
}

size_t CameraSearch::FoundCameraCount() {
    ScopedLock hold(&listLock_);
    return foundCameras_.size();
}

size_t CameraSearch::CameraListItemCount() {
    ScopedLock hold(&listLock_);
    return cameraList_ && cameraList_->dropDown ? cameraList_->dropDown->items.size() : 0;
}

// ---- Discovery.

void CameraSearch::StartDiscovery() {
    if (cameraList_) cameraList_->StartSearchEffect();
    BonjourMan& discovery = BonjourMan::GetInstance();
    discovery.Attach(&observer_, L"Halvex");
    discovery.Start();
}

void CameraSearch::StopDiscovery() {
    // A search still running must not call into a window that is going away. Detach waits for a call in
    // progress (it takes the lock the reports run under); the flag covers the rest.
    closing_.store(true);
    BonjourMan& discovery = BonjourMan::GetInstance();
    discovery.Detach(&observer_);
    discovery.Stop();
}

void CameraSearch::OnDiscoveryEvent(unsigned event, uint64_t a) {
    if (closing_.load()) return;
    // Never window code here: a copy goes to the window's own thread, which adds it to the list.
    if (event == BonjourMan::kCameraFound && a) {
        auto* copy = new CameraInfo(*reinterpret_cast<const CameraInfo*>(a));
        if (!window_.PostMessage(kCameraFoundMessage, search_.load(), reinterpret_cast<LPARAM>(copy))) delete copy;
    } else if (event == BonjourMan::kSearchFinished) {
        window_.PostMessage(kSearchFinishedMessage, search_.load());
    }
}

void CameraSearch::OnCameraFound(unsigned search, CameraInfo* info) {
    std::unique_ptr<CameraInfo> owned(info);
    // A camera of a search that has ended since would be listed a second time by the search that replaced it.
    if (!owned || closing_.load() || !cameraList_ || search != search_.load()) return;
    ScopedLock hold(&listLock_);
    foundCameras_.push_back(CountedPtr<CameraInfo>(owned.release()));
    if (cameraList_->dropDown) cameraList_->dropDown->AddItem(foundCameras_.back()->ip);
    window_.Invalidate(FALSE);
}

void CameraSearch::OnSearchFinished(unsigned search) {
    if (search != search_.load()) return;
    if (camera_.SourceOpen() && camera_.Streaming()) SetListText(camera_.GetConnectAddress());
    DebugTrace(L"Bonjr Notify Search finish.");
    window_.Invalidate(FALSE);
}

void CameraSearch::SearchAgain() {
    history_.AddItem(MyHelper::GetInstance().GetResString(20134), CLR(255, 255, 255).ToInt(), CString());
    BonjourMan& discovery = BonjourMan::GetInstance();
    // The old search reports nothing more once detached (the detach waits for a report in progress); what it
    // has reported already and is still queued carries the old search's number and is dropped, also while
    // the stop below dispatches messages.
    discovery.Detach(&observer_);
    ++search_;
    {
        ScopedLock hold(&listLock_);
        if (cameraList_) cameraList_->StartSearchEffect();
        foundCameras_.clear();
    }
    discovery.Stop();
    discovery.Attach(&observer_, L"Halvex");
    discovery.Restart();
    window_.Invalidate(FALSE);
}

void CameraSearch::OnEffectNotify(int code, int effect) {
    if (effect != kSearchEffectId || !cameraList_) return;
    if (code == kEffectStep) {
        window_.Invalidate(FALSE);
    } else if (code == kEffectEnd) {
        cameraList_->enabled = 1;
        cameraList_->hovered = 0;
        window_.Invalidate(FALSE);
    }
}
