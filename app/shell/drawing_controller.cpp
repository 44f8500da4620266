/*
 * Runs the operator's drawing of ROIs and isotherms, from the command that begins it to the one
 * that stores or cancels it, and the deletion of ROIs. Commands arrive as a code and a value; the
 * handlers pass the work to the ROI manager, the colour bar and the camera, then bring the
 * toolbar, statistics and view into line. Drawing mode and a keyboard hook go together:
 * BeginDrawingMode starts both, EndDrawing ends both, and Escape comes back as an ordinary cancel
 * command. Deletion takes two steps, the second through a posted message.
 */
#include "app/shell/drawing_controller.h"

#include "app/camera/outputs/camera_outputs.h"
#include "app/camera/thermal_camera.h"
#include "app/d2dui/d2dui_dialog.h"
#include "app/d2dui/d2dui_message_box.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/my_helper.h"
#include "app/foundation/text_format.h"
#include "app/panels/quick_toolbar.h"
#include "app/panels/statistic_view.h"
#include "app/shell/main_commands.h"
#include "app/shell/main_layout.h"
#include "app/shell/popout_charts.h"
#include "app/view/colorbar.h"
#include "app/view/roi/roi_man.h"
#include "app/view/screen_view.h"

// A hook procedure gets no pointer of the caller's, so the hook and the controller it serves are
// static: one hook at a time for all controllers.
HHOOK DrawingController::s_hook = nullptr;
DrawingController* DrawingController::s_hookOwner = nullptr;

namespace {

const CLR kPaneColor(34, 32, 47);

}  // namespace

DrawingController::DrawingController(D2DUIDialog& window, ThermalCamera& camera, ROIMan& roiMan,
                                     const DrawingPanes& panes, PopoutCharts& popouts)
    : window_(window), camera_(camera), roiMan_(roiMan), panes_(panes), popouts_(popouts) {}

DrawingController::~DrawingController() {
    // Only the owner takes the hook down, so that the hook procedure is not left with a pointer to
    // a destroyed controller.
    if (s_hookOwner == this) stopHooking();
}

// Mode 0 is ROI drawing, 1 isotherm editing and -1 none; the image's frame is coloured in any mode
// but -1.
void DrawingController::SetDrawingMode(int mode) {
    mode_ = mode;
    panes_.screenView.SetDrawingMode(mode);
    panes_.screenView.Invalidate(FALSE);
    if (D2DUIGridRow* image = window_.GetRow(kImageColumnPanel, 0))
        image->frameColor = mode != -1 ? CLR(199, 99, 92) : CLR(0, 0, 0);
    window_.Invalidate(FALSE);
}

void DrawingController::BeginDrawingMode(int mode) {
    panes_.screenView.Invalidate(FALSE);
    SetDrawingMode(mode);
    startHooking();
}

void DrawingController::ReleaseToolButton(int kind) {
    // Relies on the six tool ids following one another from kToolSpot: kind 2 is the button
    // kToolSpot + 2.
    if (kind >= 0 && kind < 6) panes_.quickToolbar.SetItemState(kToolSpot + kind, 0, 0);
}

void DrawingController::EndDrawing() {
    SetDrawingMode(-1);
    stopHooking();
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

// What value holds depends on code: a kind from 0 to 2, or 3 to reset all, for begin; a pointer to
// the working record for store; an isotherm's token for delete.
void DrawingController::OnIsothermCommand(int code, LPARAM value) {
    Colorbar& colorbar = panes_.colorbar;
    switch (code) {
        case kIsothermBegin:
            if (value == 3) {
                colorbar.ResetAllIsotherms();
            } else if (value >= 0 && value <= 2) {
                // With every isotherm in use the bar starts nothing, and the window stays out of drawing mode.
                if (colorbar.BeginIsothermEdit(static_cast<int>(value))) BeginDrawingMode(1);
            }
            break;
        case kIsothermCancel:
            colorbar.CancelIsothermEdit();
            EndDrawing();
            break;
        case kIsothermStore: {
            // Only the bar's own working record is taken, and only for an isotherm that exists.
            const auto* working = reinterpret_cast<const IsothermRecord*>(value);
            // The address is compared first, so a pointer that is not the bar's record is never
            // read.
            if (working != &colorbar.drawing.working || working->index >= static_cast<uint32_t>(kIsothermCount)) break;
            const int index = static_cast<int>(working->index);
            // working points into the colour bar, so its index and contents are copied out before
            // CancelIsothermEdit ends the edit.
            camera_.EditIsotherm(index, [working](IsothermRecord& isotherm) { isotherm = *working; });
            colorbar.CancelIsothermEdit();
            camera_.ApplyIsotherm(index, 1);
            EndDrawing();
            break;
        }
        case kIsothermDelete:
            if (const int i = camera_.IsothermOfToken(value); i >= 0) {
                // The slot keeps its own number, so a band drawn into it later is stored where it is shown.
                camera_.EditIsotherm(i, [i](IsothermRecord& isotherm) { ResetIsotherm(isotherm, static_cast<uint32_t>(i)); });
                camera_.ApplyIsotherm(i, 1);
            }
            break;
        default: break;
    }
}

void DrawingController::EnableROITools() {
    int active = 0;
    // Slot 0 is not counted. With 20 slots, 18 in use leave the tools on and 19 turn them off.
    for (int n = 1; n < kROISlotCount; ++n) active += camera_.ROIEnabled(n) ? 1 : 0;
    panes_.quickToolbar.EnableROITools(active < kROISlotCount - 1 ? 1 : 0);
    panes_.quickToolbar.Invalidate(FALSE);
}

// For value, start takes a kind, copy and the delete commands a token, drawn a pointer to the
// working record, and the added commands a plain index.
void DrawingController::OnRoiCommand(int code, LPARAM value) {
    ScreenView& view = panes_.screenView;
    switch (code) {
        case kROICmdStartDrawing:
            // Nothing starts without a free slot among 1..19 or for a kind that is none.
            if (!roiMan_.BeginDrawing(static_cast<int>(value))) {
                ReleaseToolButton(static_cast<int>(value));
                break;
            }
            BeginDrawingMode(0);
            break;
        case kROICmdCopy: {
            const int source = camera_.ROIOfToken(value);
            if (source >= 0 && roiMan_.BeginCopy(camera_.ROICopy(source).record)) BeginDrawingMode(0);
            break;
        }
        case kROICmdEndDrawing:
            // The kind is read while the working record still describes the drawing, before the
            // manager ends it.
            ReleaseToolButton(static_cast<int>(roiMan_.WorkingRecord().config.type));
            roiMan_.EndDrawing();
            EndDrawing();
            view.Invalidate(FALSE);
            break;
        case kROICmdDrawn: {
            // Only the manager's own working record is taken.
            auto* record = reinterpret_cast<ROIRecord*>(value);
            if (record != &roiMan_.WorkingRecord()) break;
            const int kind = static_cast<int>(record->config.type);
            const int index = roiMan_.CommitDrawn(*record);
            // An index outside the user range gets no statistics row, but drawing mode still ends
            // and the button is still released.
            if (index >= 1 && index < kROISlotCount) panes_.statistics.PushROI(index);
            ReleaseToolButton(kind);
            EndDrawing();
            EnableROITools();
            view.Invalidate(FALSE);
            break;
        }
        case kROICmdAdded:
        case kROICmdAddedStored:
            if (value < 0 || value >= kROISlotCount) break;
            panes_.statistics.PushROI(static_cast<int>(value));
            camera_.ApplyROI(static_cast<int>(value), code == kROICmdAddedStored ? 1 : 0);
            EnableROITools();
            break;
        case kROICmdDelete:
        case kROICmdFinishDelete: OnRoiDeleteCommand(code, value); break;
        default: break;
    }
}

void DrawingController::EndROIDrawing() {
    // Mode 1 is left alone, so an isotherm edit goes on.
    if (mode_ == 0) OnRoiCommand(kROICmdEndDrawing, 0);
}

void DrawingController::OnRoiDeleteCommand(int code, LPARAM value) {
    // Only the camera's user slots are deleted.
    const int slot = camera_.ROIOfToken(value);
    if (slot < 1 || slot >= kROISlotCount) return;
    if (code == kROICmdDelete) {
        DeleteROI(slot);
    } else {
        // By now DeleteROI has switched the slot off, so EnableROITools counts it as free.
        roiMan_.FinishDelete(camera_.ROICopy(slot).record);
        EnableROITools();
        panes_.screenView.Invalidate(FALSE);
    }
}

// Takes the ROI's own index, not its camera slot. A running CSV job or an alarm condition on that
// ROI holds it.
bool DrawingController::ROIInUse(int index) {
    if (outputs_ && (outputs_->Jobs().IsROICsvRunning(index) || outputs_->Jobs().IsROIStatCsvRunning(index)))
        return true;
    // Only a condition that is switched on, of an alarm that is set up, holds its ROI.
    for (int n = 0; n < kAlarmCount; ++n) {
        const AlarmSlot alarm = camera_.AlarmCopy(n);
        if (!alarm.configured) continue;
        for (const AlarmCondition& c : alarm.conditions)
            if (c.enabled && c.roiIndex == index) return true;
    }
    return false;
}

bool DrawingController::DeleteROI(int slot) {
    // Two numbers are at work: slot finds the ROI in the camera, while index is what charts,
    // statistics, jobs and alarms know it by.
    const int index = camera_.ROICopy(slot).record.index;
    if (slot < 1 || slot >= kROISlotCount || index < 1 || index >= kROISlotCount) return false;
    if (ROIInUse(index)) {
        D2DUIMessageBox::Show(FormatText(MyHelper::GetInstance().GetResString(20257), {camera_.ROICopy(slot).record.name}),
                              48, kPaneColor);
        return false;
    }
    // Charts and the statistics row go while the ROI is still enabled; only then is it switched
    // off.
    popouts_.CloseROIPopoutCharts(index);
    panes_.statistics.RemoveRow(index);
    camera_.EditROI(slot, [](CameraROISlot& roi) { roi.record.config.enabled = 0; });
    // Posted, so the rest of the deletion runs from the message queue after this call has
    // returned. The token is turned back into a slot and checked again on arrival.
    window_.PostMessage(WM_ROI_COMMAND, kROICmdFinishDelete, camera_.ROIToken(slot));
    return true;
}

void DrawingController::startHooking() {
    // A second start keeps the hook and owner already there.
    if (s_hook) return;
    DebugTrace(L"startHooking");
    s_hookOwner = this;
    // Thread id 0 lets a low-level hook see keys whichever window has the focus. Windows calls it
    // on the installing thread, which must keep dispatching messages.
    s_hook = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHookProc, GetModuleHandleW(nullptr), 0);
}

void DrawingController::stopHooking() {
    if (!s_hook) return;
    DebugTrace(L"stopHooking");
    UnhookWindowsHookEx(s_hook);
    s_hook = nullptr;
    s_hookOwner = nullptr;
}

// Only posts a command and returns, since Windows waits for a low-level hook before it passes the
// key on.
LRESULT CALLBACK DrawingController::keyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == WM_KEYDOWN) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        DrawingController* owner = s_hookOwner;
        if (key && key->vkCode == VK_ESCAPE && owner && owner->window_.m_hWnd) {
            DebugTrace(L"keyboardHookProc ESC KEY Input");
            // An isotherm edit in progress takes the Escape; otherwise it ends the ROI drawing.
            if (owner->panes_.colorbar.IsEditing())
                owner->window_.PostMessage(WM_ISOTHERM_COMMAND, kIsothermCancel, 0);
            else
                owner->window_.PostMessage(WM_ROI_COMMAND, kROICmdEndDrawing, 0);
        }
    }
    // The key is passed on in every case, so Escape also reaches the window that has the focus.
    return CallNextHookEx(s_hook, code, wParam, lParam);
}
