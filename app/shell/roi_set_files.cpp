#include "app/shell/roi_set_files.h"

#include "app/camera/thermal_camera.h"
#include "app/foundation/data_loader.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/my_helper.h"
#include "app/shell/main_commands.h"
#include "app/view/roi/roi_man.h"
#include "app/view/screen_view.h"
#include "mfc/conversion.h"

#include <cstdio>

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

constexpr COLORREF kWhite = RGB(255, 255, 255);

}  // namespace

RoiSetFiles::RoiSetFiles(CWnd& window, ThermalCamera& camera, ROIMan& roiMan, ScreenView& screenView,
                         IHistoryList& history, IRoiDrawing& drawing)
    : window_(window), camera_(camera), roiMan_(roiMan), screenView_(screenView), history_(history),
      drawing_(drawing) {}

std::optional<FileRequest> RoiSetFiles::MenuRequest(int command) {
    switch (command) {
        case kRoiSetMenuSave: return FileRequest::SaveROISet;
        case kRoiSetMenuLoadReplace: return FileRequest::LoadROISetReplace;
        case kRoiSetMenuLoadAdd: return FileRequest::LoadROISetAdd;
        default: return std::nullopt;
    }
}

void RoiSetFiles::Export(const CString& path) {
    std::vector<RoiSetEntry> rois;
    for (int n = 1; n <= kRoiSetUserSlots; ++n) {
        const ROISlotCopy slot = camera_.ROICopy(n);
        const ROIValues& r = slot.record;
        if (!r.config.enabled) continue;
        RoiSetEntry e;
        e.name = r.name;
        e.color = r.color;
        e.type = static_cast<int>(r.config.type);
        e.x = r.config.x;
        e.y = r.config.y;
        e.width = r.config.width;
        e.height = r.config.height;
        e.indicator = r.flag;
        e.pointCount = r.config.pointCount;
        for (int j = 0; j < kRoiSetMaxPoints; ++j) e.points[j] = POINT{r.config.points[j].x, r.config.points[j].y};
        e.rect = RECT{r.rect.left, r.rect.top, r.rect.right, r.rect.bottom};
        rois.push_back(e);
    }
    std::string text = ExportRoiSet(rois, static_cast<int>(camera_.Width()), static_cast<int>(camera_.Height()));
    FILE* f = _wfopen(path, L"wb");
    if (!f) return;
    bool written = fwrite(text.data(), 1, text.size(), f) == text.size();
    written = fclose(f) == 0 && written;
    if (written) history_.AddItem(MyHelper::GetInstance().GetResString(20247), kWhite, CString());
}

void RoiSetFiles::Import(const CString& path, bool add) {
    const std::string text = ReadRoiSetFile(path);
    RoiSetImportRun run(*this, add);
    std::vector<int> started, pending;
    RoiSetImportStep begin{&run, &text, &started, nullptr};
    ::SendMessageW(window_.m_hWnd, kImportStepMessage, 0, reinterpret_cast<LPARAM>(&begin));

    const ULONGLONG end = GetTickCount64() + kDeletionWaitMs;
    for (int n : started) {
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now < end ? static_cast<DWORD>(end - now) : 0;
        if (WaitForSingleObject(camera_.ROIChangeEvent(n), left) != WAIT_OBJECT_0) pending.push_back(n);
    }
    RoiSetImportStep finish{&run, nullptr, nullptr, &pending};
    ::SendMessageW(window_.m_hWnd, kImportStepMessage, 0, reinterpret_cast<LPARAM>(&finish));
}

void RoiSetFiles::ApplyImportStep(LPARAM value) {
    auto* step = reinterpret_cast<RoiSetImportStep*>(value);
    if (!step || !step->run) return;
    if (step->text)
        *step->started = step->run->Begin(*step->text);
    else
        step->run->Finish(*step->pending);
}

void RoiSetFiles::RoiSetImageSize(int& width, int& height) {
    const bool open = camera_.SourceOpen();
    width = open ? static_cast<int>(camera_.Width()) : 0;
    height = open ? static_cast<int>(camera_.Height()) : 0;
}

RoiSetSlots RoiSetFiles::RoiSetSlotStates() {
    RoiSetSlots slots;
    for (int n = 1; n <= kRoiSetUserSlots; ++n) {
        RoiSetSlot& s = slots[static_cast<size_t>(n)];
        s.enabled = camera_.ROIEnabled(n);
        s.inUse = s.enabled && drawing_.ROIInUse(n);
    }
    return slots;
}

void RoiSetFiles::RoiSetEndDrawing() {
    drawing_.EndROIDrawing();
}

bool RoiSetFiles::RoiSetDelete(int slot) {
    // The event may still be set by an earlier deletion of this slot that nobody waited for.
    if (HANDLE event = camera_.ROIChangeEvent(slot)) ResetEvent(event);
    return drawing_.DeleteROI(slot);
}

void RoiSetFiles::RoiSetResetManager() {
    roiMan_.Reset();
    // The ROIs that stayed keep their names and come back to the manager as they are.
    for (int n = 1; n <= kRoiSetUserSlots; ++n)
        if (camera_.ROIEnabled(n)) roiMan_.AddROI(n, 0, 0);
    screenView_.Invalidate(FALSE);
}

void RoiSetFiles::RoiSetPlace(int slot, const RoiSetEntry& entry) {
    camera_.EditROI(slot, [&](CameraROISlot& target) {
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
    });
    // Named and coloured as a newly drawn ROI; its engine set-up and statistics row follow as a posted message
    // that stores nothing.
    roiMan_.AddROI(slot, 1, 0);
    // Stored now, while saves are suspended: the one save at the end of the import writes it.
    camera_.ApplyROI(slot, 1);
    screenView_.Invalidate(FALSE);
}

void RoiSetFiles::RoiSetSuspendSaves(bool suspend) {
    std::atomic<int>& count = DataLoader::GetInstance().m_saveSuspend;
    if (suspend)
        ++count;
    else
        --count;
}

void RoiSetFiles::RoiSetRequestSave() { DataLoader::GetInstance().RequestSave(); }

void RoiSetFiles::RoiSetHistory(unsigned textId) {
    history_.AddItem(MyHelper::GetInstance().GetResString(textId), kWhite, CString());
}

void RoiSetFiles::RoiSetTrace(const std::string& styled) {
    DebugTrace(L"%s", MultiByteToWide(styled, CP_THREAD_ACP).GetString());
}
