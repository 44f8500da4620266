/*
 * Builds the playback bar on a grid of rows and cells, turns pointer, wheel and button input into
 * writes to the file loader, and paints the result. Attach has to run before CreateControls,
 * because the controls take their frame count and loop state from the loader as they are made.
 * State then flows back through UpdateFrameInfo, which copies the loader's frame, time and mode
 * into the controls. For painting, ComposePicture keeps the slow-changing part as a layer whose
 * key includes lookGeneration_, and lays the thumb and the time over it. Whatever alters the kept
 * part outside that key must call LookChanged, or the old pixels stay on screen.
 */
#include "app/view/ir_player_control.h"

#include "app/camera/playback/frame_time.h"
#include "app/d2dui/d2dui_draw_text.h"
#include "app/d2dui/d2dui_path_font.h"
#include "app/d2dui/d2dui_tooltip.h"
#include "app/figures/cpu_shapes.h"
#include "app/foundation/environment.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

const CLR kSlate(64, 62, 77);
const CLR kMint(118, 194, 175);
const CLR kGreen(88, 164, 145);

// Left to right as the bar shows them, with their pictures.
struct TransportButton {
    // Handed back to onBtnClk on a click and compared with the id from ModeToActiveButton to
    // choose the lit button.
    int id;
    UINT png;
};
// The position in this array is also the index into buttons, the offset from the first transport
// cell and the offset of the tooltip id, so a reordering moves all of these together.
constexpr TransportButton kTransport[7] = {{kFirstButton, 237}, {kPlayBackwardButton, 242}, {kStepBackButton, 239},
                                           {kPauseButton, 240}, {kStepForwardButton, 243},  {kPlayButton, 241},
                                           {kLastButton, 238}};

// The bar's grid: five rows from the top (the middle two hold the slider and the buttons), with their cells.
struct GridRowSpec {
    int height;
    std::vector<int> cells;
};
// CreateControls adds the rows in this order, so an index here is the row number that kSliderRow
// and kButtonRow refer to.
const GridRowSpec kPlaybackRows[] = {
    {-1, {}}, {-1, {-1}}, {30, {40, -1, 40}}, {30, {60, 45, 25, -1, 45, 45, 45, 45, 45, 45, 45, -1, 75, 60}}, {-1, {}},
};
// Where each control sits: the slider spans the middle of row 2; in row 3 the loop switch, the transport
// buttons from cell 4 on, and the time.
constexpr int kSliderRow = 2, kSliderCell = 1;
// Cells count from 0 within the row: 4 + i for i from 0 to 6 gives cells 4 to 10, the seven of
// width 45, and cell 12 is the one of width 75. A cell inserted in the row shifts these numbers.
constexpr int kButtonRow = 3, kLoopCell = 1, kFirstTransportCell = 4, kTimeCell = 12;

// The handles' tooltips, shown below them.
constexpr int kStartHandleTooltip = 152, kEndHandleTooltip = 153, kTooltipBelow = 2;

}  // namespace

IRPlayerControl::IRPlayerControl(CWnd* parent) : ComposedBar(this, parent) {
    tooltipBelow = 1;
    backgroundColor = CLR(34, 32, 47);
}

// The loader is kept as a plain pointer, so it has to stay alive for as long as the bar uses it.
// The bar can live without one: the methods here test for null and fall back to frame 1 or do
// nothing.
void IRPlayerControl::Attach(IRFileLoader* fileLoader) {
    CreateRenderTargets(this);
    // A second Attach keeps the brush already made. Without a target there is no brush either, and
    // OnDraw then draws nothing.
    if (offscreenTarget && !brush) offscreenTarget->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1), brush.receive());
    loader = fileLoader;
    backgroundColor = CLR(34, 32, 47);
    contentHandler = this;
}

// Slider values are frame numbers counted from 1, the same numbers the loader takes and returns,
// so no conversion is needed between them.
D2DUISlider* IRPlayerControl::MakeFrameSlider() {
    const int frameCount = loader ? loader->GetFrameCount() : 0;
    auto* s = new D2DUISlider(this, this);
    s->id = kPlaybackSlider;
    s->tooltipId = 143;
    s->insets = RectF(20.0f, 0.0f, 20.0f, 0.0f);
    s->thumbWidth = 50;
    s->thumbHeight = 25;
    s->thumbFitsText = 0;
    s->valueTextVisible = 1;
    s->valueFontFace = D2DManager::GetInstance().GetFontSlotName(3);
    s->valueFontSize = 13.0f;
    s->wheelStep = 1;
    s->minValue = 1;
    // A file of fewer frames still gets a range the slider can divide by; the handles do not move then.
    s->maxValue = frameCount > 1 ? frameCount : 1;
    s->value = 1;
    s->text = L"1";
    s->painter = this;
    return s;
}

D2DUICheckButton* IRPlayerControl::MakeLoopSwitch() {
    auto* b = new D2DUICheckButton;
    b->id = kLoopSwitch;
    b->textVisible = 0;
    b->iconVisible = 1;
    b->iconBitmap = Picture(245);
    b->toggleMode = 1;
    b->toggledIconBitmap = Picture(244);
    b->checkMarkBitmap = Picture(185);
    b->checkMarkOffset = {-10, -8};
    b->rounded = 1;
    b->cornerRadius = {10, 10};
    b->tooltipId = 144;
    b->checked = loader ? loader->GetLoop() : 0;
    // Both flags start from the loader's loop state, so a rebuilt switch shows the setting in
    // force and not a default.
    b->toggled = b->checked;
    return b;
}

// The index runs from 0 to 6, which gives the tooltip ids 145 to 151; a larger one would read past
// kTransport.
D2DUIButton* IRPlayerControl::MakeTransportButton(int index) {
    auto* b = new D2DUIButton;
    b->id = kTransport[index].id;
    b->tooltipId = 145 + index;
    b->textVisible = 0;
    b->iconVisible = 1;
    b->iconPngId = static_cast<int>(kTransport[index].png);
    b->iconBitmap = Picture(kTransport[index].png);
    b->rounded = 1;
    b->cornerRadius = {10, 10};
    b->borderColor = kMint;
    b->borderHoverColor = kMint;
    b->borderWidth = 2.0f;
    // The visible border is the only record of which button is lit: ShowMode sets it and
    // ActiveButton reads it. No button is lit until a mode is shown.
    b->borderVisible = 0;
    return b;
}

D2DUILabel* IRPlayerControl::MakeTimeLabel() {
    auto* l = new D2DUILabel;
    l->id = kTimeLabel;
    l->fontFace = D2DManager::GetInstance().GetFontSlotFamily(3);
    l->fontSize = 11.0f;
    l->textAlign = 2;
    l->textVAlign = 0;
    return l;
}

// The pointers are nulled right after the clear, so that methods testing them do not reach a
// control of the previous file while the new ones are being made.
void IRPlayerControl::CreateControls() {
    controls_.Clear();
    slider = nullptr;
    timeLabel = nullptr;
    loopSwitch = nullptr;
    for (auto*& b : buttons) b = nullptr;

    AddPanel(kPlaybackPanel, 0, CLR(), 0, 0, 0, 0);
    for (const GridRowSpec& row : kPlaybackRows) D2DUIGrid::AddRow(kPlaybackPanel, row.height, 0, CLR(), 0, 0, 0, 0);
    // Cells name their row by index, so all rows must have been added before this loop.
    for (int r = 0; r < static_cast<int>(std::size(kPlaybackRows)); ++r)
        for (int width : kPlaybackRows[r].cells) AddCell(kPlaybackPanel, r, width, 0, CLR(), 0, 0, 0, 0);

    auto place = [this](ID2DUIControlBase* control, int row, int cell) {
        AddControl(control);
        AttachToCell(kPlaybackPanel, row, cell, control, nullptr);
    };
    place(slider = MakeFrameSlider(), kSliderRow, kSliderCell);
    place(loopSwitch = MakeLoopSwitch(), kButtonRow, kLoopCell);
    for (int i = 0; i < 7; ++i) place(buttons[i] = MakeTransportButton(i), kButtonRow, kFirstTransportCell + i);
    place(timeLabel = MakeTimeLabel(), kButtonRow, kTimeCell);

    CRect client;
    GetClientRect(&client);
    // OnSize sets this rectangle only when the window changes size, so a panel made in a window
    // that already has its size needs it here, ahead of the layout.
    SetPanelRect(kPlaybackPanel, ToRectF(client));
    Recalc();
    // New controls may have the same size and range as the old ones, and then only the new
    // generation makes the layer key differ.
    LookChanged();
    Invalidate(FALSE);
}

// Returns a button id, not a mode. ShowMode lights one id at a time, so the first button with a
// border is the answer.
int IRPlayerControl::ActiveButton() const {
    for (const D2DUIButton* b : buttons)
        if (b && b->borderVisible) return b->id;
    return 0;
}

// A mode outside 1 to 7 leaves the lit button as it was.
void IRPlayerControl::ShowMode(int mode) {
    if (mode < 1 || mode > 7) return;
    const int lit = ModeToActiveButton(mode);
    // Only buttons whose border has to change are touched. UpdateFrameInfo comes through here for
    // each published frame, and an unconditional LookChanged would have the kept layer redrawn
    // every time.
    for (D2DUIButton* b : buttons)
        if (b && b->borderVisible != (b->id == lit ? 1 : 0)) {
            b->borderVisible = b->id == lit ? 1 : 0;
            LookChanged();
        }
}

void IRPlayerControl::SetPlayMode(int mode) {
    ShowMode(mode);
    if (loader) loader->SetPlayMode(mode);
    Invalidate(FALSE);
}

// The value and text are written straight into the slider's fields, so showing a frame does not
// come back as a position chosen by the user.
void IRPlayerControl::UpdateFrameInfo() {
    if (!loader || !slider) return;
    const int frame = loader->GetCurrentFrame();
    bool changed = slider->value != frame;
    slider->value = frame;
    slider->text.Format(L"%d", frame);
    if (timeLabel) {
        CString time = FormatFrameTime(*loader, EnvironmentMan::GetInstance().TIMESTAMP_FORMAT.load());
        // Each space becomes a line break, so a stamp made of two parts by one space is shown on
        // two lines.
        time.Replace(L" ", L"\r\n");
        changed = changed || timeLabel->labelText != time;
        timeLabel->labelText = time;
    }
    // ShowMode does not report whether it changed anything, so the lit button is read before and
    // compared after.
    const int lit = ActiveButton();
    ShowMode(loader->GetPlayMode());
    // A paint of the bar that shows nothing new would only delay the image view's.
    if (changed || ActiveButton() != lit) Invalidate(FALSE);
}

// ButtonToMode gives 0 for an id that stands for no mode, and such a click is ignored.
void IRPlayerControl::onBtnClk(int id) {
    const int mode = ButtonToMode(id);
    if (mode) SetPlayMode(mode);
}

void IRPlayerControl::onCheckBtnClk(int id, int state) {
    if (id != kLoopSwitch) return;
    if (loader) loader->SetLoop(state);
    Invalidate(FALSE);
}

// The mode goes to the loader before the cursor, so the new position is set with mode 4 already in
// force.
void IRPlayerControl::onSliderPos(int, int position) {
    SetPlayMode(4);
    if (loader) loader->SetCurrentFrame(position);
}

// Painting, pressing and hovering all take their boxes from here, so a handle is grabbed where it
// is drawn.
RangeBoxes IRPlayerControl::CurrentBoxes() const {
    const int start = loader ? loader->GetRangeStart() : 1;
    const int end = loader ? loader->GetRangeEnd() : 1;
    return ComputeRangeBoxes(TrackLeft(), TrackWidth(), slider ? slider->minValue : 1, slider ? slider->maxValue : 1,
                             start, end);
}

void IRPlayerControl::OnDraw() {
    if (offscreenTarget && brush) DrawRangeAndFrame(offscreenTarget.get(), brush.get());
}

// The generation is part of the layer key. If paint messages raised it too, each paint would make
// a new key and nothing would ever be kept.
LRESULT IRPlayerControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Pointer, keys, capture, size, the controls' effects: anything but a paint may change how the controls
    // look.
    if (message != WM_PAINT && message != WM_ERASEBKGND && message != WM_NCPAINT) LookChanged();
    return ComposedBar::WindowProc(message, wParam, lParam);
}

void IRPlayerControl::OnDeviceLost() {
    ComposedBar::OnDeviceLost();
    still_.Reset();
}

// Returns false when there are no pixel rows, no slider or no kept layer. Otherwise it lays the
// kept layer down first and the moving parts over it.
bool IRPlayerControl::ComposePicture(int width, int height) {
    const PixelRows picture = picture_.Rows(width, height);
    if (!picture.data || !slider) return false;
    LayerKey key;
    // The key lists what can change without a window message, such as a range set in the loader by
    // other code. Hover, press and the lit button are covered by the generation. The current frame
    // and the time are left out on purpose, since they change during playback and are not in the
    // layer.
    key.Add(lookGeneration_).Add(width).Add(height).Add(slider->minValue).Add(slider->maxValue).Add(slider->enabled);
    key.Add(loader ? loader->GetRangeStart() : 1).Add(loader ? loader->GetRangeEnd() : 1);
    const CString time = timeLabel ? timeLabel->labelText : CString();
    // While the layer is drawn, this flag makes DrawSlider stop before the thumb, and the emptied
    // label adds no text. Both are put back before the result is tested, so a failed update does
    // not lose the time.
    drawingStill_ = true;
    if (timeLabel) timeLabel->labelText.Empty();
    const bool kept = still_.Update(D2D1::RectF(0.0f, 0.0f, float(width), float(height)), key, true,
                                    ToD2DColor(backgroundColor),
                                    [&](ID2D1RenderTarget* layer, ID2D1SolidColorBrush* b, D2D1_POINT_2F) {
                                        D2DUIGrid::Draw(layer, b);
                                        DrawRangeAndFrame(layer, b);
                                    });
    drawingStill_ = false;
    if (timeLabel) timeLabel->labelText = time;
    if (!kept) return false;
    still_.PutOnto(picture);

    // The thumb and its number, as DrawSlider draws them.
    const D2DUISlider& s = *slider;
    D2DManager& manager = D2DManager::GetInstance();
    if (s.visible && s.enabled) {
        const D2D1_RECT_F thumb = ToD2DRect(s.GetThumbRect());
        // At opacity 1 the thumb fill is 0.3 at rest and 0.8 while dragged. The numbers repeat
        // those in DrawSlider, and a change to one has to be made in the other or the thumb will
        // look different between the two ways of painting.
        FillRoundedRect(picture, thumb, 5.0f, kGreen, std::max(0.0f, s.opacity - (s.dragging ? 0.2f : 0.7f)));
        StrokeRoundedRect(picture, thumb, 5.0f, 1.0f, s.thumbHovered ? CLR(255, 255, 255) : kSlate, s.opacity);
        if (s.valueTextVisible && !s.text.IsEmpty())
            BlendPaneText(picture, manager.GetTextFormat(FontForText(s.valueFontFace, s.text), s.valueFontSize, 0, 1, 4),
                          s.text, CLR(255, 255, 255), thumb);
    }
    // The time, as the label draws its text.
    const D2DUILabel* l = timeLabel;
    if (l && l->visible && l->textVisible && !time.IsEmpty())
        BlendPaneText(picture, manager.GetTextFormat(FontForText(l->fontFace, time), l->fontSize, l->bold, l->textAlign,
                                                     l->textVAlign),
                      time, l->enabled ? l->textColor : l->textDisabledColor, ToD2DRect(l->textRect));
    return true;
}

// Serves both OnDraw, on the bar's own target, and ComposePicture, on the kept layer. Without a
// slider there is no track to measure against, and the outer frame is left out as well.
void IRPlayerControl::DrawRangeAndFrame(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b) {
    if (!slider) return;
    const RangeBoxes boxes = CurrentBoxes();
    const int values[2] = {loader ? loader->GetRangeStart() : 1, loader ? loader->GetRangeEnd() : 1};
    const RectF* rects[2] = {&boxes.start, &boxes.end};
    const int hoveredFlags[2] = {startHovered, endHovered};
    ID2D1Bitmap* marker = GetBitmap(235);
    for (int i = 0; i < 2; ++i) {
        // The brush is shared and keeps whatever opacity the last drawing gave it, for example the
        // slider's, so it is set again here.
        b->SetOpacity(1.0f);
        b->SetColor(ToD2DColor(hoveredFlags[i] ? kMint : kSlate));
        t->DrawRoundedRectangle(D2D1::RoundedRect(ToD2DRect(*rects[i]), 10.0f, 10.0f), b, 2.0f);
        CString number;
        number.Format(L"%d", values[i]);
        b->SetColor(ToD2DColor(CLR(255, 255, 255)));
        DrawCaption(t, b, number, D2DManager::GetInstance().GetFontSlotName(3), 13.0f, 0, 1, 4, *rects[i]);
        if (marker) {
            // The marker is placed by the frame's position on the track, the same x that the hit
            // test receives.
            const float x = RangeX(values[i], TrackLeft(), TrackWidth(), slider->minValue, slider->maxValue);
            t->DrawBitmap(marker, ToD2DRect(RangeMarkerRect(x, *rects[i])), 0.5f,
                          D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
        }
    }
    CRect client;
    GetClientRect(&client);
    b->SetColor(ToD2DColor(kSlate));
    StrokeShape(t, b, ToRectF(client), rounded, cornerRadius, 2.0f);
}

// Paints from the back to the front: track, outline, played range, thumb, number.
void IRPlayerControl::DrawSlider(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b) {
    const D2DUISlider& s = *slider;
    const auto track = D2D1::RoundedRect(ToD2DRect(s.trackRect), 3.0f, 3.0f);
    b->SetOpacity(s.opacity);
    b->SetColor(ToD2DColor(s.enabled ? CLR(24, 22, 37) : CLR(100, 100, 100)));
    t->FillRoundedRectangle(track, b);
    b->SetColor(ToD2DColor(kSlate));
    t->DrawRoundedRectangle(track, b, 1.0f);
    const float xs = RangeX(loader ? loader->GetRangeStart() : 1, TrackLeft(), TrackWidth(), s.minValue, s.maxValue);
    const float xe = RangeX(loader ? loader->GetRangeEnd() : 1, TrackLeft(), TrackWidth(), s.minValue, s.maxValue);
    b->SetColor(ToD2DColor(kGreen));
    // The fill stays one pixel inside the track's outline and inside both range ends: a range from
    // x 100 to 200 is filled from 101 to 199.
    t->FillRoundedRectangle(
        D2D1::RoundedRect(D2D1::RectF(xs + 1, s.trackRect.top + 1, xe - 1, s.trackRect.bottom - 1), 3.0f, 3.0f), b);
    // The kept part of a composed picture: the thumb is laid over it.
    if (!s.enabled || drawingStill_) return;
    const RectF thumbRect = s.GetThumbRect();
    const auto thumb = D2D1::RoundedRect(ToD2DRect(thumbRect), 5.0f, 5.0f);
    const float fill = s.opacity - (s.dragging ? 0.2f : 0.7f);
    // A faint slider would go below zero: opacity 0.5 at rest gives 0.5 - 0.7 = -0.2, which is
    // drawn as 0.
    b->SetOpacity(fill < 0 ? 0 : fill);
    b->SetColor(ToD2DColor(kGreen));
    t->FillRoundedRectangle(thumb, b);
    // The reduced opacity is for the fill only; outline and number use the slider's own.
    b->SetOpacity(s.opacity);
    b->SetColor(ToD2DColor(s.thumbHovered ? CLR(255, 255, 255) : kSlate));
    t->DrawRoundedRectangle(thumb, b, 1.0f);
    if (s.valueTextVisible) {
        b->SetColor(ToD2DColor(CLR(255, 255, 255)));
        DrawCaption(t, b, s.text, s.valueFontFace, s.valueFontSize, 0, 1, 4, thumbRect);
    }
}

void IRPlayerControl::OnLButtonDown(UINT flags, CPoint point) {
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(point)) SetFocus();
    // With fewer than two frames there is no range to choose, so the handles cannot be grabbed and
    // the press goes on to the base class.
    if (slider && loader && loader->GetFrameCount() >= 2) {
        const RangeBoxes boxes = CurrentBoxes();
        const float xs = RangeX(loader->GetRangeStart(), TrackLeft(), TrackWidth(), slider->minValue, slider->maxValue);
        const float xe = RangeX(loader->GetRangeEnd(), TrackLeft(), TrackWidth(), slider->minValue, slider->maxValue);
        // The start handle is tested first, so it wins where the two overlap. OnMouseMove uses the
        // same order, so the highlighted handle is the one a press takes.
        if (OnRangeHandle(boxes.start, xs, point.x, point.y)) {
            draggingStart = 1;
            // A press at x 105 on a handle whose frame lies at 100 stores 5. DragRangeTo takes it
            // off again, so the handle does not jump to the pointer.
            grabOffset = point.x - xs;
        } else if (OnRangeHandle(boxes.end, xe, point.x, point.y)) {
            draggingEnd = 1;
            grabOffset = point.x - xe;
        }
        rangePressX = point.x;
        rangeMoved = 0;
    }
    if (draggingStart || draggingEnd) {
        HideHandleTooltip();
        // Capture keeps the moves and the release coming when the pointer leaves the bar during a
        // drag.
        SetCapture();
        // The marker reaches into the slider's row: the press is the handle's alone, or the slider would jump to
        // it, and its capture would end the drag.
        Invalidate(FALSE);
        return;
    }
    D2DUIStaticView::OnLButtonDown(flags, point);
}

void IRPlayerControl::HideHandleTooltip() {
    // Cancels only a tooltip this bar asked for, and a second call in a row does nothing.
    if (handleTooltip_ == -1) return;
    D2DUITooltip::GetInstance().Cancel(handleTooltip_);
    handleTooltip_ = -1;
}

void IRPlayerControl::OnMouseMove(UINT flags, CPoint point) {
    if (slider && loader && (draggingStart || draggingEnd)) {
        // The moves that come with a press and a release at one place leave the range as it is.
        if (point.x != rangePressX) rangeMoved = 1;
        // Once set, rangeMoved stays set until the next press, so dragging back to the pressed x
        // still brings the handle back.
        if (rangeMoved) DragRangeTo(point.x);
    } else if (slider) {
        const RangeBoxes boxes = CurrentBoxes();
        auto x = [this](int frame) { return RangeX(frame, TrackLeft(), TrackWidth(), slider->minValue, slider->maxValue); };
        const int start = loader ? loader->GetRangeStart() : 1, end = loader ? loader->GetRangeEnd() : 1;
        startHovered = OnRangeHandle(boxes.start, x(start), point.x, point.y) ? 1 : 0;
        endHovered = !startHovered && OnRangeHandle(boxes.end, x(end), point.x, point.y) ? 1 : 0;
        // Each handle says what it does: dragged, it sets where the played range starts or ends.
        const int wanted = startHovered ? kStartHandleTooltip : endHovered ? kEndHandleTooltip : -1;
        // A request goes out only when the handle under the pointer changes, not on each move over
        // the same one.
        if (wanted != handleTooltip_) {
            HideHandleTooltip();
            if (wanted != -1) {
                const RectF& box = startHovered ? boxes.start : boxes.end;
                POINT anchor{static_cast<LONG>(box.left) + 5, static_cast<LONG>(box.bottom) + 10};
                // The anchor is worked out in client coordinates, so it is converted in place to
                // screen coordinates before the request.
                ClientToScreen(&anchor);
                D2DUITooltip::GetInstance().Request(anchor, wanted, kTooltipBelow, nullptr);
                handleTooltip_ = wanted;
            }
        }
    }
    D2DUIStaticView::OnMouseMove(flags, point);
    Invalidate(FALSE);
}

// The caller has checked slider and loader and that a handle is held; when it is not the start
// handle, it is the end one. With a grab offset of 3, pointer x 253 is read as track position 250.
void IRPlayerControl::DragRangeTo(int x) {
    const int v = DragToValue(float(x) - grabOffset, TrackLeft(), TrackWidth(), slider->minValue, slider->maxValue);
    const int start = loader->GetRangeStart(), end = loader->GetRangeEnd(), count = loader->GetFrameCount();
    if (draggingStart)
        loader->SetRangeStart(DragStartTo(v, start, end, count));
    else
        loader->SetRangeEnd(DragEndTo(v, start, end, count));
}

void IRPlayerControl::OnLButtonUp(UINT flags, CPoint point) {
    // The flags are cleared before the release because ReleaseCapture sends WM_CAPTURECHANGED at
    // once, and OnCaptureChanged then finds the drag already over. Capture held by another window
    // is left alone.
    draggingStart = draggingEnd = 0;
    if (::GetCapture() == m_hWnd) ReleaseCapture();
    D2DUIStaticView::OnLButtonUp(flags, point);
}

void IRPlayerControl::OnCaptureChanged(CWnd* window) {
    // When another window takes the capture, the button release may never arrive here. Without
    // this reset, later moves would go on dragging the handle.
    draggingStart = draggingEnd = 0;
    D2DUIStaticView::OnCaptureChanged(window);
}

// No further move arrives once the pointer is outside, so the highlight and the tooltip have to be
// taken back here.
void IRPlayerControl::OnMouseLeave() {
    startHovered = endHovered = 0;
    HideHandleTooltip();
    D2DUIStaticView::OnMouseLeave();
}

BOOL IRPlayerControl::OnMouseWheel(UINT flags, short delta, CPoint point) {
    if (slider && slider->enabled) {
        // Each wheel message moves one frame whatever the size of delta, and the value stops at
        // the ends: at 100 of 100, a turn up stays at 100.
        int v = slider->value + (delta <= 0 ? -1 : 1);
        if (v < slider->minValue) v = slider->minValue;
        if (v > slider->maxValue) v = slider->maxValue;
        slider->value = v;
        slider->OnClick(this, {});
    }
    return D2DUIStaticView::OnMouseWheel(flags, delta, point);
}

void IRPlayerControl::OnSize(UINT type, int cx, int cy) {
    // The panel gets its new rectangle before the base class handles the size.
    SetPanelRect(kPlaybackPanel, RectF(0, 0, cx, cy));
    D2DUIStaticView::OnSize(type, cx, cy);
}
