// The main window's side of the ROI-set imports: the file worker's two steps, handed to the window's thread,
// and what they change in the ROI manager, the camera's slots and the settings.
#include "app/shell/halvex_dlg.h"

#include "app/foundation/data_loader.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/my_helper.h"
#include "mfc/conversion.h"

namespace {

// A deletion finishes as soon as the window's thread reaches its message; the bound only keeps a window that
// is going away from holding the worker.
constexpr DWORD kDeletionWaitMs = 10000;

// Begin when text is set, Finish otherwise.
struct RoiSetImportStep {
    RoiSetImportRun* run;
    const std::string* text;
    std::vector<int>* started;
    const std::vector<int>* pending;
};

}  // namespace

void CHalvexDlg::ImportROISetReplace(const CString& path) { ImportROISet(path, false); }

void CHalvexDlg::ImportROISetAdd(const CString& path) { ImportROISet(path, true); }

void CHalvexDlg::ImportROISet(const CString& path, bool add) {
    const std::string text = ReadRoiSetFile(path);
    RoiSetImportRun run(*this, add);
    std::vector<int> started, pending;
    RoiSetImportStep begin{&run, &text, &started, nullptr};
    ::SendMessageW(m_hWnd, kRoiSetImportStep, 0, reinterpret_cast<LPARAM>(&begin));

    const ULONGLONG end = GetTickCount64() + kDeletionWaitMs;
    for (int n : started) {
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now < end ? static_cast<DWORD>(end - now) : 0;
        if (WaitForSingleObject(camera_.ROI(n).record.event.get(), left) != WAIT_OBJECT_0) pending.push_back(n);
    }
    RoiSetImportStep finish{&run, nullptr, nullptr, &pending};
    ::SendMessageW(m_hWnd, kRoiSetImportStep, 0, reinterpret_cast<LPARAM>(&finish));
}

void CHalvexDlg::ApplyRoiSetImportStep(LPARAM value) {
    auto* step = reinterpret_cast<RoiSetImportStep*>(value);
    if (!step || !step->run) return;
    if (step->text)
        *step->started = step->run->Begin(*step->text);
    else
        step->run->Finish(*step->pending);
}

void CHalvexDlg::RoiSetImageSize(int& width, int& height) {
    const bool open = camera_.SourceOpen();
    width = open ? static_cast<int>(camera_.Width()) : 0;
    height = open ? static_cast<int>(camera_.Height()) : 0;
}

RoiSetSlots CHalvexDlg::RoiSetSlotStates() {
    RoiSetSlots slots;
    for (int n = 1; n <= kRoiSetUserSlots; ++n) {
        RoiSetSlot& s = slots[static_cast<size_t>(n)];
        s.enabled = camera_.ROI(n).Enabled();
        s.inUse = s.enabled && ROIInUse(n);
    }
    return slots;
}

void CHalvexDlg::RoiSetEndDrawing() {
    if (drawingMode_ == 0) OnRoiCommand(kROICmdEndDrawing, 0);
}

bool CHalvexDlg::RoiSetDelete(int slot) {
    ROIRecord& record = camera_.ROI(slot).record;
    // The event may still be set by an earlier deletion of this slot that nobody waited for.
    ResetEvent(record.event.get());
    return DeleteROI(record);
}

void CHalvexDlg::RoiSetResetManager() {
    roiMan_.Reset();
    // The ROIs that stayed keep their names and come back to the manager as they are.
    for (int n = 1; n <= kRoiSetUserSlots; ++n)
        if (camera_.ROI(n).Enabled()) roiMan_.AddROI(camera_.ROI(n).record, 0, 0);
    screenView_.Invalidate(FALSE);
}

void CHalvexDlg::RoiSetPlace(int slot, const RoiSetEntry& entry) {
    CameraROISlot& target = camera_.ROI(slot);
    {
        ScopedLock hold(&camera_.ConfigLock());
        // From a fresh record: nothing of an earlier ROI of this slot (vertices, correction, isotherm) stays.
        target.Reset(slot);
        ROIRecord& r = target.record;
        r.index = slot;
        r.alarmMask = 0;
        r.config.type = static_cast<uint32_t>(entry.type);
        r.config.x = entry.x;
        r.config.y = entry.y;
        r.config.width = entry.width;
        r.config.height = entry.height;
        r.config.pointCount = entry.pointCount;
        for (int j = 0; j < entry.pointCount && j < kMaxROIPoints; ++j) {
            r.config.points[j].x = entry.points[static_cast<size_t>(j)].x;
            r.config.points[j].y = entry.points[static_cast<size_t>(j)].y;
        }
        r.flag = entry.indicator;
        r.rect = ROIRect{entry.rect.left, entry.rect.top, entry.rect.right, entry.rect.bottom};
        r.config.enabled = 1;
    }
    // Named and coloured as a newly drawn ROI; its engine set-up and statistics row follow as a posted message
    // that stores nothing.
    roiMan_.AddROI(target.record, 1, 0);
    // Stored now, while saves are suspended: the one save at the end of the import writes it.
    camera_.ApplyROI(slot, 1);
    screenView_.Invalidate(FALSE);
}

void CHalvexDlg::RoiSetSuspendSaves(bool suspend) {
    std::atomic<int>& count = DataLoader::GetInstance().m_saveSuspend;
    if (suspend)
        ++count;
    else
        --count;
}

void CHalvexDlg::RoiSetRequestSave() { DataLoader::GetInstance().RequestSave(); }

void CHalvexDlg::RoiSetHistory(unsigned textId) {
    AddHistory(MyHelper::GetInstance().GetResString(textId), CLR(255, 255, 255), CString());
}

void CHalvexDlg::RoiSetTrace(const std::string& styled) {
    DebugTrace(L"%s", MultiByteToWide(styled, CP_THREAD_ACP).GetString());
}
