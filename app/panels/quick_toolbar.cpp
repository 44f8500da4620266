/*
 * Builds a vertical bar of icon controls from the item table and turns mouse input into
 * highlights, tooltips and clicks for the owner. CreateItems lays out the rows, fills them and
 * starts the hover worker last, when all it needs is in place. Hover has two sources, mouse moves
 * and the pointer samples the worker posts, and both end in HoverAt on the window's thread.
 * Presses, releases, moves and leaves raise a shared count; a sample carries the count it was
 * taken at, and OnMessage drops it once the count has moved on.
 */
#include "app/panels/quick_toolbar.h"

#include "app/d2dui/d2dui_tooltip.h"
#include "app/foundation/debug_trace.h"

namespace {

const CLR kPanelFill(20, 20, 20);
const CLR kSlate(64, 62, 77);

// The bar's rows: one per control, and the line between the ROI tools and the rest.
struct BarRow {
    int height;
    int fill;
    CLR fillColour;
    RectF margins;
};
const BarRow kItemRow{40, 0, CLR(), RectF(5.0f, 5.0f, 5.0f, 5.0f)};
// The margins of 9 above and below leave 2 of the 20 for the line itself.
const BarRow kSeparatorRow{20, 1, kSlate, RectF(5.0f, 9.0f, 5.0f, 9.0f)};

void AddBarRow(D2DUIGrid& grid, const BarRow& row) {
    const RectF& m = row.margins;
    grid.AddRow(kQuickToolbarPanel, row.height, row.fill, row.fillColour, m.left, m.top, m.right, m.bottom);
}

}  // namespace

QuickToolbar::QuickToolbar(ID2DUIEventHandler* eventOwner) : owner(eventOwner), hoverThread_(CString()) {}

QuickToolbar::~QuickToolbar() {
    DebugTrace(L"[ %s ] start", L"QuickToolbar::~QuickToolbar");
    // The worker uses this object's members and window, so it ends before either goes.
    StopHoverThread();
    if (m_hWnd) DestroyWindow();
    controls_.Clear();
    DebugTrace(L"[ %s ] end", L"QuickToolbar::~QuickToolbar");
}

BOOL QuickToolbar::PreTranslateMessage(MSG* msg) {
    return IsEnterOrEscape(msg) ? TRUE : CStatic::PreTranslateMessage(msg);
}

D2DUICheckButton* QuickToolbar::MakeButton(const QuickToolbarItem& item) {
    auto* b = new D2DUICheckButton;
    b->id = item.id;
    b->tooltipId = item.tooltip;
    b->textVisible = 0;
    b->iconVisible = 1;
    b->iconPngId = static_cast<int>(item.iconPng);
    b->iconBitmap = Picture(item.iconPng);
    b->checkMarkPngId = static_cast<int>(kCheckedOverlayPng);
    b->checkMarkBitmap = Picture(kCheckedOverlayPng);
    // In the bottom-right corner, so that the icon stays readable while checked.
    b->checkMarkOffset = {8, 8};
    b->rounded = 1;
    b->cornerRadius = {15, 15};
    b->hoverColor = CLR(54, 52, 77);
    b->pressedColor = CLR(24, 22, 37);
    return b;
}

D2DUICombo* QuickToolbar::MakeFrameRateCombo(const QuickToolbarItem& item) {
    auto* combo = new D2DUICombo(owner, 3, 3, nullptr, this);
    combo->id = item.id;
    combo->tooltipId = item.tooltip;
    combo->iconVisible = 1;
    combo->iconPngId = static_cast<int>(item.iconPng);
    combo->iconBitmap = Picture(item.iconPng);
    combo->textVisible = 0;
    combo->arrowVisible = 0;
    combo->rounded = 1;
    combo->cornerRadius = {15, 15};
    combo->fontFace = D2DManager::GetInstance().GetFontSlotName(3);
    combo->fontSize = 15.0f;
    combo->hoverColor = CLR(79, 93, 115);
    combo->dropDownWidth = 160.0f;
    return combo;
}

void QuickToolbar::AddBarPanel() {
    D2DUIGridPanel* panel = AddPanel(kQuickToolbarPanel, 1, kPanelFill, 1.0f, 1.0f, 1.0f, 1.0f);
    if (!panel) return;
    panel->fillVisible = 1;
    panel->fillColor = kPanelFill;
    panel->rounded = 1;
    panel->cornerRadius = {10, 10};
    panel->frameVisible = 1;
    panel->frameColor = kSlate;
    panel->frameWidth = 2.0f;
    panel->rowSpacing = 0;
}

void QuickToolbar::CreateItems() {
    // The targets come first because the brush is made from the offscreen one.
    CreateRenderTargets(this);
    if (offscreenTarget && !brush_) offscreenTarget->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1), brush_.receive());
    AddBarPanel();

    // Rows and items part ways at the separator: items 0 to 5 sit in rows 0 to 5, the line takes
    // row 6, and item 6 lands in row 7, the last item in row 12.
    int row = 0;
    int toggle = 0;
    for (size_t i = 0; i < kQuickToolbarItems.size(); ++i) {
        const QuickToolbarItem& item = kQuickToolbarItems[i];
        if (i == kQuickToolbarTools) {
            AddBarRow(*this, kSeparatorRow);
            ++row;
        }
        AddBarRow(*this, kItemRow);
        D2DUIControlBase* control = nullptr;
        if (item.combo) {
            control = frameRate = MakeFrameRateCombo(item);
        } else {
            D2DUICheckButton* b = MakeButton(item);
            // Tools are stored by ROI kind, not by table position: the 3x3 spot is second on the
            // bar, but its id 20025 puts it in tools[5].
            if (IsToolId(item.id))
                tools[KindOfToolId(item.id)] = b;
            else if (item.id == kToggleAlarmFunction)
                alarmFunction = b;
            else if (toggle < 4)
                toggles[toggle++] = b;
            control = b;
        }
        controls_.Add(control);
        AttachToCell(kQuickToolbarPanel, row, -1, control, nullptr);
        ++row;
    }

    if (frameRate && frameRate->Create()) {
        for (int i = 0; i < kFrameRateChoices; ++i)
            frameRate->dropDown->AddItem(texts ? texts(kFrameRateFirstText + static_cast<UINT>(i)) : CString());
        frameRate->SetDropDownColor(kSlate);
        SelectFrameRate(kFrameRateDefault);
    }

    CRect client;
    GetClientRect(&client);
    SetPanelRect(kQuickToolbarPanel, ToRectF(client));
    Recalc();

    // An auto-reset event, not yet signalled. It must exist before the worker runs, since the
    // worker's first act is to wait on it.
    if (!stop_) stop_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    hoverWindow_ = m_hWnd;
    if (!hoverThread_.IsRunning()) hoverThread_.Run(this, &QuickToolbar::HoverThreadProc);
    Invalidate(FALSE);
}

void QuickToolbar::SelectFrameRate(int index) {
    if (!frameRate) return;
    // The combo's selection reaches its owner as a choice; a selection made by the program must not set the
    // camera's frame rate (at a disconnect there is no camera to send it to).
    ID2DUIEventHandler* saved = frameRate->owner;
    frameRate->owner = nullptr;
    frameRate->SetCurSel(index);
    frameRate->owner = saved;
    if (m_hWnd) Invalidate(FALSE);
}

// Applies to every control of the bar, the combo included. Hover and press are cleared here
// because HoverAt skips disabled controls and would leave an old highlight standing.
void QuickToolbar::SetEnable(int enable) {
    for (auto& entry : controls_.Snapshot()) {
        D2DUIControlBase* c = entry ? AsControlBase(entry.get()) : nullptr;
        if (!c) continue;
        c->enabled = enable ? 1 : 0;
        c->hovered = 0;
        c->pressed = 0;
    }
    if (m_hWnd) Invalidate(FALSE);
}

// As SetEnable, but for the six ROI tools alone; the entries are null until CreateItems has run.
void QuickToolbar::EnableROITools(int enable) {
    for (D2DUICheckButton* b : tools) {
        if (!b) continue;
        b->enabled = enable ? 1 : 0;
        b->hovered = 0;
        b->pressed = 0;
    }
    if (m_hWnd) Invalidate(FALSE);
}

void QuickToolbar::SetItemState(int id, int checked, int notify) {
    auto* b = dynamic_cast<D2DUICheckButton*>(controls_.Find(id));
    if (b) {
        b->SetCheck(checked ? 1 : 0, nullptr);
        // The owner hears the state the button holds after SetCheck. An ROI tool id never
        // notifies, whatever the caller passes.
        if (notify && IsToggleId(id) && owner) owner->onCheckBtnClk(id, b->checked);
    }
    if (m_hWnd) Invalidate(FALSE);
}

int QuickToolbar::GetItemState(int id) {
    auto* b = dynamic_cast<D2DUICheckButton*>(controls_.Find(id));
    return b ? b->checked : -1;
}

void QuickToolbar::OnPaint() {
    // Constructed for its effect: it validates the update region, without which WM_PAINT would
    // keep coming. The drawing itself goes through the Direct2D targets.
    CPaintDC dc(m_hWnd);
    PaintFrame([this](ID2D1RenderTarget* t) {
        ID2D1SolidColorBrush* b = BeginOffscreen(t, brush_, backgroundColor);
        // With no brush the drawing is skipped, but EndDraw still runs and its result goes back to
        // PaintFrame.
        if (b) D2DUIGrid::Draw(t, b);
        return t->EndDraw();
    });
}

void QuickToolbar::OnSize(UINT, int cx, int cy) {
    ResizeTargets(static_cast<UINT>(cx), static_cast<UINT>(cy));
    CRect client;
    GetClientRect(&client);
    SetPanelRect(kQuickToolbarPanel, ToRectF(client));
    Recalc();
    Invalidate(FALSE);
}

void QuickToolbar::CancelShownTooltip() {
    // -1 means the bar has no tooltip of its own up, so it must not cancel one at all.
    if (shownTooltip == -1) return;
    D2DUITooltip::GetInstance().Cancel(shownTooltip);
    shownTooltip = -1;
}

void QuickToolbar::OnLButtonDown(UINT, CPoint point) {
    ++mouseMessages_;
    pressedControl = -1;
    const D2DUIPoint p{point.x, point.y};
    for (auto& entry : controls_.Snapshot()) {
        D2DUIControlBase* c = entry ? AsControlBase(entry.get()) : nullptr;
        if (!c || !c->OnLButtonDown(p)) continue;
        pressedControl = c->id;
        if (c->tooltipId != -1 && c->tooltipId == shownTooltip) {
            D2DUITooltip::GetInstance().Dismiss(c->tooltipId);
            shownTooltip = -1;
        }
        // With the capture held, the release reaches this window even if the pointer has left the
        // bar by then.
        SetCapture();
    }
    Invalidate(FALSE);
}

void QuickToolbar::OnLButtonUp(UINT, CPoint point) {
    ++mouseMessages_;
    const D2DUIPoint p{point.x, point.y};
    for (auto& entry : controls_.Snapshot()) {
        D2DUIControlBase* c = entry ? AsControlBase(entry.get()) : nullptr;
        // A click needs both: the control accepts the release, and the pointer is still over it.
        // Dragging off before letting go therefore does nothing. This runs before the capture is
        // released, because the release calls OnCaptureChanged, which drops the press.
        if (c && c->OnLButtonUp(p) && c->HitTest(p)) c->OnClick(owner, p);
    }
    // Released whenever held, even when a leave already cleared the press.
    if (::GetCapture() == m_hWnd) ReleaseCapture();
    pressedControl = -1;
    Invalidate(FALSE);
}

// Once another window has the capture, the button's release may never arrive here, so the press is
// given up.
void QuickToolbar::OnCaptureChanged(CWnd* window) {
    // Taking the capture again for a press this window already holds is no loss.
    if (!window || window->GetSafeHwnd() != m_hWnd) {
        pressedControl = -1;
        controls_.CaptureLost();
        Invalidate(FALSE);
    }
    Default();
}

void QuickToolbar::OnMouseMove(UINT flags, CPoint point) {
    ++mouseMessages_;
    StartMouseTracking(tracking, m_hWnd);
    // A press right after the pointer came in must find its control hovered, before the worker's next pass.
    HoverAt(point, (flags & MK_LBUTTON) ? 1 : 0);
}

void QuickToolbar::OnMouseLeave() {
    // Counted as well, so that a sample taken while the pointer was still inside cannot light a
    // control again after the leave.
    ++mouseMessages_;
    // Leave tracking ends with the message it delivers; clearing the flag lets the next move ask
    // for it again.
    tracking = 0;
    for (auto& entry : controls_.Snapshot())
        if (entry) entry->OnMouseLeave();
    pressedControl = -1;
    Invalidate(FALSE);
    CancelShownTooltip();
}

void QuickToolbar::HoverAt(POINT client, int leftButton) {
    const D2DUIPoint p{client.x, client.y};
    const UINT flags = leftButton ? MK_LBUTTON : 0;
    D2DUIControlBase* hovered = nullptr;
    bool changed = false;
    for (auto& entry : controls_.Snapshot()) {
        D2DUIControlBase* c = entry ? AsControlBase(entry.get()) : nullptr;
        if (!c || !c->enabled) continue;
        const int before = c->hovered;
        c->OnMouseMove(flags, p);
        changed = changed || before != c->hovered;
        if (!hovered && c->hovered) hovered = c;
    }
    if (hovered) {
        // Passes come many times a second, so a tooltip is requested only when its id differs from
        // the one shown. Its anchor is the control's bottom-right corner, 10 pixels lower, in
        // screen coordinates.
        if (hovered->tooltipId != -1 && hovered->tooltipId != shownTooltip) {
            POINT anchor{static_cast<LONG>(hovered->rect.right), static_cast<LONG>(hovered->rect.bottom)};
            ClientToScreen(&anchor);
            anchor.y += 10;
            D2DUITooltip::GetInstance().Request(anchor, hovered->tooltipId, 3, nullptr);
            shownTooltip = hovered->tooltipId;
        }
    } else {
        CancelShownTooltip();
    }
    // A highlight that just went also needs a paint, not only one that is shown.
    if (hovered || changed) Invalidate(FALSE);
}

int QuickToolbar::HoverThreadProc(void*) {
    for (;;) {
        // One wait serves as both the period and the stop signal. Anything but a timeout ends the
        // thread, a failed wait included, so it cannot spin.
        if (WaitForSingleObject(stop_.get(), hoverPeriod) != WAIT_TIMEOUT) return 1;
        const HWND window = hoverWindow_.load();
        if (!window || pointerPosted_.load()) continue;
        auto sample = std::make_unique<QuickToolbarPointer>();
        // Read before the pointer, so that a mouse message handled in between makes the sample
        // old: taken at 7, it is dropped when the bar has reached 8.
        sample->mouseMessages = mouseMessages_.load();
        if (!GetCursorPos(&sample->client) || !::ScreenToClient(window, &sample->client)) continue;
        sample->leftButton = (GetAsyncKeyState(VK_LBUTTON) & 0x8000) ? 1 : 0;
        // Set before posting: the bar may handle the message and clear the flag before
        // PostMessageW returns, and setting it afterwards would then block all later samples. A
        // successful post passes the sample's ownership to the message; a failed one keeps it here
        // to be freed.
        pointerPosted_ = 1;
        if (::PostMessageW(window, WM_TOOLBAR_POINTER, 0, reinterpret_cast<LPARAM>(sample.get())))
            sample.release();
        else
            pointerPosted_ = 0;
    }
}

bool QuickToolbar::OnMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
    if (message != WM_TOOLBAR_POINTER) return false;
    // Takes ownership at once, so a dropped sample is freed too.
    std::unique_ptr<QuickToolbarPointer> sample(reinterpret_cast<QuickToolbarPointer*>(lParam));
    pointerPosted_ = 0;
    if (sample && sample->mouseMessages == mouseMessages_.load()) HoverAt(sample->client, sample->leftButton);
    result = 0;
    return true;
}

void QuickToolbar::StopHoverThread() {
    if (hoverThread_.IsRunning()) {
        SetEvent(stop_.get());
        // Messages are pumped during the wait, so samples may still be handled here.
        WaitThreadPumpingMessages(&hoverThread_);
    }
    // Only after the worker has ended can no new sample arrive. Those still queued are freed by
    // hand, since the queue would discard the messages but not what they point to.
    if (m_hWnd) {
        MSG msg;
        while (::PeekMessageW(&msg, m_hWnd, WM_TOOLBAR_POINTER, WM_TOOLBAR_POINTER, PM_REMOVE))
            delete reinterpret_cast<QuickToolbarPointer*>(msg.lParam);
    }
    pointerPosted_ = 0;
}

void QuickToolbar::OnDestroy() {
    // Done while the window handle is still valid, so queued samples can be drained; the event is
    // closed only when no thread waits on it.
    StopHoverThread();
    stop_.reset();
    Default();
}
