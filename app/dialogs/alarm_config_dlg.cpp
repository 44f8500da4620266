// Winsock before windows.h (the camera's header brings both).
#include <winsock2.h>

#include "app/dialogs/alarm_config_dlg.h"

#include "app/camera/alarms.h"
#include "app/camera/thermal_camera.h"
#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/d2dui_message_box.h"
#include "app/foundation/data_loader.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/environment.h"
#include "app/foundation/my_helper.h"
#include "app/foundation/settings_json.h"
#include "app/foundation/settings_writers.h"

namespace {

// Sets both the dialog's caption and the top of the card geometry, so the two stay in step.
constexpr int kCaptionHeight = 40;

// The alarm's lock while the dialog changes its slot, when the camera's alarms are there.
class AlarmWriteLock {
public:
    // Locking here and unlocking in the destructor covers each way out of the block. Without
    // alarms there is no lock, and both do nothing.
    AlarmWriteLock(CameraAlarms* alarms, int n) : lock_(alarms ? &alarms->ConfigLock(n) : nullptr) {
        if (lock_) lock_->Lock();
    }
    ~AlarmWriteLock() {
        if (lock_) lock_->Unlock();
    }
    // A copy would unlock the same section a second time.
    AlarmWriteLock(const AlarmWriteLock&) = delete;
    AlarmWriteLock& operator=(const AlarmWriteLock&) = delete;

private:
    CSection* lock_;
};

}  // namespace

// A service the caller left out is replaced by the program's own, so later code calls texts, sound
// and ask without checking. The alarms get no replacement and are tested for null at each use.
// Members are built in the order of their declaration, so services_ must be declared before
// settings_ and environment_, which read it.
AlarmConfigDlg::AlarmConfigDlg(ThermalCamera* cameraObject, CWnd* parent, AlarmDialogServices services)
    : D2DUIDialog(kTemplate, 2, CLR(34, 32, 47), this, parent),
      camera(cameraObject),
      services_(std::move(services)),
      settings_(services_.settings ? services_.settings : &DataLoader::GetInstance()),
      environment_(services_.environment ? services_.environment : &EnvironmentMan::GetInstance()) {
    if (!services_.texts) services_.texts = [](UINT id) { return MyHelper::GetInstance().GetResString(id); };
    if (!services_.sound) services_.sound = [] { return MakeDirectShowSound(); };
    if (!services_.ask)
        services_.ask = [](const CString& text, int type, CLR title) {
            return D2DUIMessageBox::Show(text, type, title);
        };
    // Both events reset themselves after releasing a wait and start unsignalled. They are created
    // before the thread runs, so it cannot find them unset.
    stopEvent_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    openEvent_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    soundWorker_.Run(this, &AlarmConfigDlg::SoundFileThreadProc);
}

// The editor's window goes first, while the dialog it works on is whole. The sound thread is then
// told to stop and waited for with messages still pumped, so it can finish even if it is waiting
// for this thread to answer one. Effects and preview are closed once it has ended.
AlarmConfigDlg::~AlarmConfigDlg() {
    if (editor && editor->GetSafeHwnd()) editor->DestroyWindow();
    editor.reset();
    if (soundWorker_.IsRunning()) {
        SetEvent(stopEvent_.get());
        WaitThreadPumpingMessages(&soundWorker_);
    }
    effects.CloseAll();
    if (preview_) preview_->Stop();
    preview_.reset();
}

CString AlarmConfigDlg::Text(UINT id) const { return services_.texts(id); }
int AlarmConfigDlg::TempFormat() const { return environment_->TEMP_FORMAT.load(); }
COleDateTime AlarmConfigDlg::Now() const { return services_.now ? services_.now() : COleDateTime::GetCurrentTime(); }

// The order matters: the fonts must be known before CreateControls, as the controls copy their
// names, and the panels must exist before the window is resized, as OnSize gives them their
// rectangles.
BOOL AlarmConfigDlg::OnInitDialog() {
    D2DUIDialog::OnInitDialog();
    onBorder = 0;
    noResizeBorder = 1;
    resizable = 0;
    captionHeight = kCaptionHeight;
    D2DManager& d2d = D2DManager::GetInstance();
    labelFont = d2d.GetFontSlotName(2);
    valueFont = d2d.GetFontSlotName(3);
    SetTitle(295, Text(20169), d2d.GetFontSlotName(0), 20.0f, 0, 0, 0, RectF(10.0f, 0.0f, 0.0f, 0.0f));
    CreateControls();
    SetWindowPos(nullptr, 0, 0, 1200, 960, SWP_NOMOVE | SWP_NOZORDER | SWP_HIDEWINDOW);
    ShowWindow(SW_SHOW);
    CenterWindow(m_pParentWnd);
    Recalc();
    effects.target = m_hWnd;
    // This one effect drives both opening and closing. Its value runs from 0 to 10 in steps of 1,
    // and StepLayoutAnimation reads value and end as step k of n.
    EffectItem* view = new EffectItem;
    view->id = kViewEffect;
    view->target = m_hWnd;
    view->startValue = 0;
    view->endValue = 10;
    view->step = 1;
    view->duration = 150;
    effects.AddEffect(view);
    LayoutCards();
    Invalidate(FALSE);
    return TRUE;
}

// The cards first get their overview places from the new geometry. With an alarm open and the
// animation at rest, one more step then moves them to the enlarged view; during the animation the
// next step picks up the new geometry by itself.
void AlarmConfigDlg::OnSize(UINT type, int cx, int cy) {
    CRect client;
    GetClientRect(&client);
    geometry = ComputeAlarmGeometry(client, kCaptionHeight);
    for (int i = 0; i < kAlarmCount; ++i) SetPanelRect(AlarmCardPanel(i), geometry.cards[i]);
    // While an alarm is shown its panel fills the dialog.
    if (m_nDetailAlarmIdx >= 0 && expanded && !viewAnimating_) StepLayoutAnimation();
    D2DUIDialog::OnSize(type, cx, cy);
}

void AlarmConfigDlg::OnLButtonDown(UINT flags, CPoint point) {
    // A click beside the editor takes the focus, which commits the edit.
    if (editTarget) {
        SetFocus();
        // The edit's value shows in the page's drawing.
        Invalidate(FALSE);
    }
    D2DUIDialog::OnLButtonDown(flags, point);
}

bool AlarmConfigDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_RBUTTONDOWN:
            // Losing the focus commits the edit, and the click then still goes on to the base
            // class.
            if (editTarget) SetFocus();
            break;
        case WM_EFFECT:
            OnEffectNotify(wParam, lParam);
            result = 0;
            return true;
        case WM_ALARM_PREVIEW_EVENT: result = OnPreviewGraphEvent(); return true;
        case WM_ALARM_SOUND_FILE:
            OnSoundFileChosen(reinterpret_cast<CString*>(lParam));
            result = 0;
            return true;
        default: break;
    }
    return D2DUIDialog::OnMessage(message, wParam, lParam, result);
}

// Card ids are tried first. Card numbers other than 2, 3 and 4 fall through to the switch below,
// as do the ids of the detail page.
void AlarmConfigDlg::onBtnClk(int id) {
    int alarm = 0, n = 0;
    if (SplitAlarmCardId(id, alarm, n)) {
        if (n == 2) {
            DeleteAlarm(alarm);
            return;
        }
        if (n == 3 || n == 4) {
            OpenAlarm(alarm);
            return;
        }
    }
    switch (id) {
        case kCloseButtonId: CDialog::OnCancel(); return;
        case C_ALM_OK:
            DebugTrace(L"onBtnClk [ %d ] - C_ALM_OK ", id);
            CloseAlarm(true);
            return;
        case C_ALM_CANCEL:
            DebugTrace(L"onBtnClk [ %d ] - C_ALM_CANCEL ", id);
            CloseAlarm(false);
            return;
        case kAlarmTempA1: BeginInPlaceEdit(temp1Field[0], 1); return;
        case kAlarmSecond1: BeginInPlaceEdit(secondField[0], 2); return;
        case kAlarmTempA2: BeginInPlaceEdit(temp1Field[1], 3); return;
        case kAlarmSecond2: BeginInPlaceEdit(secondField[1], 4); return;
        case kAlarmThickness: BeginInPlaceEdit(thicknessField, 5); return;
        case kAlarmBrowse: BrowseSoundFile(); return;
        case kAlarmPlay: PlayAlarmSound(); return;
        case kAlarmStop: StopAlarmSound(); return;
        default: DebugTrace(L"onBtnClk [ %d ] ", id); return;
    }
}

// Showing enables each control in the list, so callers that need some of them disabled must set
// that afterwards, as LayoutCards does. The hover mark is cleared both ways, so a control hidden
// under the mouse does not come back highlighted.
void AlarmConfigDlg::ShowList(const std::vector<ID2DUIControlBase*>& list, bool on) {
    for (ID2DUIControlBase* c : list) {
        D2DUIControlBase* control = AsControlBase(c);
        if (!control) continue;
        control->visible = on ? 1 : 0;
        control->enabled = on ? 1 : 0;
        control->hovered = 0;
    }
}

// Unlike ShowList this hides or shows the panel itself, and changes only whether its controls are
// enabled, not whether they are visible.
void AlarmConfigDlg::SetPanelControlsState(int panelId, int state) {
    D2DUIGridPanel* panel = GetPanel(panelId);
    if (!panel) return;
    panel->visible = state;
    for (auto& row : panel->rows) {
        if (D2DUIControlBase* c = AsControlBase(row->control)) {
            c->enabled = state;
            c->hovered = 0;
        }
        for (auto& cell : row->cells)
            if (D2DUIControlBase* c = AsControlBase(cell->control)) {
                c->enabled = state;
                c->hovered = 0;
            }
    }
}

// Only starts the opening; the detail page is shown by OnEffectNotify when the animation ends. A
// second click meanwhile is refused because expanded is already set.
void AlarmConfigDlg::OpenAlarm(int alarm) {
    if (alarm < 0 || alarm >= kAlarmCount || expanded) return;
    m_nDetailAlarmIdx = alarm;
    DebugTrace(L"m_nDetailAlarmIdx : %d", m_nDetailAlarmIdx);
    // Set before the effect starts, since OnEffectNotify ignores the view's notices while this is
    // false.
    viewAnimating_ = true;
    effects.Start(kViewEffect);
    for (int i = 0; i < kAlarmCount; ++i)
        if (i != alarm) SetPanelControlsState(AlarmCardPanel(i), 0);
    expanded = 1;
    for (const auto& list : cardLists) ShowList(list, false);
    Invalidate(FALSE);
}

// The alarm's index stays set here: ApplyPageToSlot and the closing steps still need it, and
// OnEffectNotify clears it at the end.
void AlarmConfigDlg::CloseAlarm(bool apply) {
    if (m_nDetailAlarmIdx < 0 || !expanded) return;
    // A click on a button has already committed the edit through OnLButtonDown, so an edit still
    // open at this point is dropped.
    if (editTarget) CancelInPlaceEdit();
    // Turns the direction of AlarmPanelRectAt, so the same effect now runs the panels back to
    // their places.
    expanded = 0;
    ShowList(pageList, false);
    if (apply) ApplyPageToSlot();
    viewAnimating_ = true;
    effects.Start(kViewEffect);
    for (int i = 0; i < kAlarmCount; ++i)
        if (i != m_nDetailAlarmIdx) SetPanelControlsState(AlarmCardPanel(i), 1);
    Invalidate(FALSE);
}

void AlarmConfigDlg::OnEffectNotify(WPARAM event, LPARAM effectId) {
    // The switches animate with effects of their own that post here too; only the view's moves the panels.
    EffectItem* view = effects.Find(kViewEffect);
    if (effectId == kViewEffect && viewAnimating_ && view) {
        // Both the end event and the finished flag are required, so an end notice that arrives
        // while the effect is running again counts as just another step.
        if (event == kEffectEnd && view->finished) {
            DebugTrace(L"EFFECT_EX_FINISH");
            viewAnimating_ = false;
            if (expanded) {
                // A last step with the final value puts the panels exactly in place before the
                // page appears on them.
                StepLayoutAnimation();
                ShowList(pageList, true);
                ShowDetailPage();
            } else {
                StepLayoutAnimation();
                for (const auto& list : cardLists) ShowList(list, true);
                // Cleared only after the last step, which does nothing for a negative index.
                // LayoutCards then hides again what ShowList has shown but the card does not use.
                m_nDetailAlarmIdx = -1;
                LayoutCards();
            }
        } else {
            StepLayoutAnimation();
        }
    }
    Invalidate(FALSE);
}

// With k at 5 of 10 the panels stand halfway between their two places. Without the effect 10 of 10
// is used, which is the end position.
void AlarmConfigDlg::StepLayoutAnimation() {
    if (m_nDetailAlarmIdx < 0) return;
    EffectItem* view = effects.Find(kViewEffect);
    const int k = view ? view->value.load() : 10;
    const int n = view ? view->endValue : 10;
    for (int i = 0; i < kAlarmCount; ++i)
        SetPanelRect(AlarmCardPanel(i), AlarmPanelRectAt(geometry, m_nDetailAlarmIdx, i, k, n, expanded));
    Recalc();
}

void AlarmConfigDlg::ApplyPageToSlot() {
    const int n = m_nDetailAlarmIdx;
    if (n < 0 || n >= kAlarmCount || !camera) return;
    // The page is read before the lock is taken, so the lock is held only for the edit itself. The
    // inner block releases it before the reset is requested and the settings are written.
    const AlarmPage page = ReadPage();
    {
        AlarmWriteLock guard(services_.alarms, n);
        camera->EditAlarm(n, [&](AlarmSlot& slot) {
            ApplyAlarmPage(
                page, slot, TempFormat(), [this](const CString& name) { return camera->FindROIByName(name); },
                Now());
        });
    }
    // The alarm starts over with what was just stored.
    if (services_.alarms) services_.alarms->RequestReset(n);
    SaveAlarm();
}

// Works on the open alarm, so it must run before the index is cleared. In file mode the change
// stays in the camera object and is not written to the settings.
void AlarmConfigDlg::SaveAlarm() {
    const int n = m_nDetailAlarmIdx;
    if (n < 0 || n >= kAlarmCount || !camera || camera->FileMode()) return;
    const AlarmSlot alarm = camera->AlarmCopy(n);
    settings_->EditCamera([&](Json::Value& member) { settings_writers::WriteAlarm(member, n, alarm); });
}

// Takes the alarm as a parameter because deleting happens in the overview, where no alarm is open.
void AlarmConfigDlg::RemoveAlarmSection(int alarm) {
    if (!camera || camera->FileMode()) return;
    settings_->EditCamera([alarm](Json::Value& member) { return settings_writers::RemoveAlarm(member, alarm); },
                          DataLoader::CameraMember::Existing);
}
