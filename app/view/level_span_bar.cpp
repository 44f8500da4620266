/*
 * Turns mouse, keyboard and control input into level settings on the camera, and paints the plot
 * from the camera's settings and its latest frame. Drags and typed values share one path:
 * ReadState joins the axis window kept here with the camera's range and limits, the model
 * functions change that copy, and WriteState stores it. Mouse moves set the hover flags that a
 * press then reads to choose between a drag and the value editor. PlotFigures first moves the axis
 * window with the frame, then draws, whichever sink it is given. Init needs the bar's window to
 * exist, or there is no editor.
 */
#include "level_span_bar.h"

#include "app/camera/published_frame.h"
#include "app/camera/thermal_camera.h"
#include "app/figures/compose_layout.h"
#include "app/d2dui/d2dui_line.h"
#include "app/d2dui/d2dui_tooltip.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/environment.h"
#include "app/foundation/my_helper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

const CLR kBackground(34, 32, 47);
const CLR kAxis(200, 200, 200);
const CLR kBand(88, 164, 145);
const CLR kBandHover(158, 234, 215);

bool Inside(const RectF& r, CPoint p) { return r.Contains(p.x, p.y); }

D2D1_ROUNDED_RECT Rounded(const RectF& r, float radius) { return D2D1::RoundedRect(ToD2DRect(r), radius, radius); }

// A text's place in the list is the index that onComboSel passes to the camera as the mode number,
// so reordering the texts changes what an entry selects.
D2DUICombo* MakeCombo(LevelSpanbar* bar, int id, int icon, std::initializer_list<int> texts, int tooltip) {
    // A drop-down list opening upwards: the bar lies along the bottom of the window.
    auto* c = new D2DUICombo(bar, 3, 1, nullptr, bar);
    c->id = id;
    c->iconVisible = 1;
    c->iconPngId = icon;
    c->tooltipId = tooltip;
    c->fontFace = D2DManager::GetInstance().GetFontSlotName(3);
    c->fontSize = 15.0f;
    c->idleFill = 1;
    c->idleColor = CLR(54, 52, 77);
    c->rounded = 1;
    c->cornerRadius = {5, 5};
    c->Create();
    if (c->dropDown)
        for (int t : texts) c->dropDown->AddItem(MyHelper::GetInstance().GetResString(t));
    return c;
}

// The maxValue given here must agree with the clamps in onSliderPos: 20000 for the integer slider
// and 50 for the float one.
D2DUISlider* MakeSlider(LevelSpanbar* bar, int id, int caption, int tooltip, int maxValue, int wheelStep) {
    auto* s = new D2DUISlider(bar, bar);
    s->id = id;
    s->tooltipId = tooltip;
    s->text = MyHelper::GetInstance().GetResString(caption);
    s->valueFontFace = D2DManager::GetInstance().GetFontSlotName(2);
    s->valueFontSize = 15.0f;
    s->minValue = 0;
    s->maxValue = maxValue;
    s->wheelStep = wheelStep;
    s->insets = RectF(10.0f, 0.0f, 10.0f, 0.0f);
    s->SetPos(0, 0);
    return s;
}

}  // namespace

LevelSpanbar::LevelSpanbar(CWnd* main) : ComposedBar(this, main), mainWindow(main) {
    contentHandler = this;
    backgroundColor = kBackground;
    // The bar's controls sit along its bottom; their tooltips open below them, clear of the plot.
    tooltipBelow = 1;
}

// The bar owns the edit. Its window goes first, while the C++ object can still receive the
// messages that destruction sends; the handle is tested because Create may have failed.
LevelSpanbar::~LevelSpanbar() {
    if (edit) {
        if (edit->m_hWnd) edit->DestroyWindow();
        delete edit;
    }
}

EnvironmentMan& LevelSpanbar::Environment() const {
    return environment_ ? *environment_ : EnvironmentMan::GetInstance();
}

void LevelSpanbar::Init(ThermalCamera* cam) {
    CreateRenderTargets(this);
    camera = cam;
    ownerWindow = mainWindow;
    // Without a window the bar still gets its camera and controls, but edit stays null and no
    // layout is run, which is why later code tests both edit and m_hWnd.
    if (m_hWnd) {
        edit = new MyEdit;
        // ES_MULTILINE matters to OpenEdit: EM_SETRECT, which lowers the text there, has no effect
        // on a single-line edit.
        if (edit->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_CENTER | ES_MULTILINE, CRect(0, 0, 10, 10), this,
                         kEditId)) {
            edit->SetFontFace(D2DManager::GetInstance().GetEditFontFaceName(), 23);
            edit->textColor = RGB(255, 255, 255);
            edit->ShowWindow(SW_HIDE);
            edit->SetNumberOnly(false);
            edit->numericKeysOnly = 1;
            edit->handler = this;
        }
    }
    BuildControls();
    if (m_hWnd) {
        CRect client;
        GetClientRect(&client);
        // The window may already have its final size, in which case no WM_SIZE would follow to
        // place the new grid, so the layout is run once by hand.
        OnSize(0, client.Width(), client.Height());
    }
}

void LevelSpanbar::BuildControls() {
    AddPanel(kGridId, 0, kBackground, 0, 0, 0, 0);
    AddRow(kGridId, -1, 0, kBackground, 0, 0, 0, 0);
    AddCell(kGridId, 0, -1, 0, kBackground, 0, 0, 0, 0);
    // This row is the 40 high strip of controls. OnSize subtracts the same 40 when it has no cell
    // to read, so the two numbers must agree.
    AddRow(kGridId, 40, 0, kBackground, 0, 0, 0, 0);
    levelModeCombo = MakeCombo(this, kLevelModeCombo, 139, {20156, 20157, 20158}, 28);
    mappingCombo = MakeCombo(this, kMappingCombo, 141, {20077, 20175, 20176}, 29);
    integerSlider = MakeSlider(this, kIntegerSlider, 20175, 30, 20000, 1000);
    floatSlider = MakeSlider(this, kFloatSlider, 20176, 31, 50, 1);
    AddCell(kGridId, 1, 180, 0, kBackground, 0, 0, 0, 0);
    AddCell(kGridId, 1, 180, 0, kBackground, 0, 0, 0, 0);
    // This narrow cell gets no control, so the attachments below go from column 1 straight to
    // column 3.
    AddCell(kGridId, 1, 30, 1, CLR(64, 62, 77), 14, 2, 14, 2);
    AddCell(kGridId, 1, -1, 0, kBackground, 0, 0, 0, 0);
    AddCell(kGridId, 1, -1, 0, kBackground, 0, 0, 0, 0);
    AttachToCell(kGridId, 1, 0, levelModeCombo, nullptr);
    AttachToCell(kGridId, 1, 1, mappingCombo, nullptr);
    AttachToCell(kGridId, 1, 3, integerSlider, nullptr);
    AttachToCell(kGridId, 1, 4, floatSlider, nullptr);
    AddControl(levelModeCombo);
    AddControl(mappingCombo);
    AddControl(integerSlider);
    AddControl(floatSlider);
    // Going through ShowSelection keeps these starting entries from being sent to the camera as if
    // the operator had chosen them.
    ShowSelection(levelModeCombo, 2);
    ShowSelection(mappingCombo, 0);
    ApplySliderStates();
}

// Reads the mapping mode back from the camera, so it has to run after a new mode has been set
// there. Mode 1 gives the mask 1 and enables the integer slider alone, mode 2 gives 3 and enables
// both; without a camera mode 0 disables both.
void LevelSpanbar::ApplySliderStates() {
    const int mode = camera ? int(camera->ImageCopy().agc.mode) : 0;
    const int sliders = SlidersForMappingMode(mode);
    if (integerSlider) integerSlider->enabled = (sliders & 1) ? 1 : 0;
    if (floatSlider) floatSlider->enabled = (sliders & 2) ? 1 : 0;
    ControlsChanged();
}

void LevelSpanbar::SetEnable(int enable) {
    ControlsChanged();
    if (levelModeCombo) levelModeCombo->enabled = enable ? 1 : 0;
    if (mappingCombo) mappingCombo->enabled = enable ? 1 : 0;
    ApplySliderStates();
    if (enable && camera) {
        // A fresh source: the axis starts from the camera's range, and the combo shows the camera's level mode.
        SpanState s = ReadState();
        s.windowLow = s.limitLow;
        s.windowHigh = s.limitHigh;
        // If the camera's upper limit is not above its lower one, this replaces the window just
        // set with one built around the range, so that no axis of zero width is stored.
        RepairWindow(s);
        windowLow = s.windowLow;
        windowHigh = s.windowHigh;
        const int mode = camera->ImageCopy().levelMode;
        // A mode outside the three entries leaves the combo's selection as it was.
        if (mode >= 0 && mode <= 2) ShowSelection(levelModeCombo, mode);
    } else {
        EndDrags();
    }
    if (m_hWnd) Invalidate(FALSE);
}

// The pointer is tested first, so a true result also tells the caller that camera is not null;
// CopySpanFrame and FollowFrame use it unchecked and rely on that.
bool LevelSpanbar::HasFrame() const { return camera && camera->SourceOpen() && camera->Frame().Ready(); }

// One ImageCopy supplies both the range and the limits, so the four values belong to the same
// snapshot. Without a camera they keep the defaults of SpanState and just the window is filled in.
SpanState LevelSpanbar::ReadState() const {
    SpanState s;
    s.windowLow = windowLow;
    s.windowHigh = windowHigh;
    if (camera) {
        const ImageSnapshot im = camera->ImageCopy();
        s.rangeLow = im.agc.low;
        s.rangeHigh = im.agc.high;
        s.limitLow = im.range.min;
        s.limitHigh = im.range.max;
    }
    return s;
}

void LevelSpanbar::WriteState(const SpanState& s) {
    windowLow = s.windowLow;
    windowHigh = s.windowHigh;
    if (!camera) return;
    // The user's levels: the level mode leaves the automatic ones in the same step, so that a frame in the
    // engine cannot put its own levels over the first step of a drag.
    camera->SetLevelSpan(s.rangeLow, s.rangeHigh);
}

// Repairs a local copy, so that hit testing has a usable axis while the stored window stays
// untouched; FollowFrame does the lasting repair during a paint.
SpanRects LevelSpanbar::CurrentRects() const {
    if (!HasFrame()) return SpanRects{};
    SpanState s = ReadState();
    RepairWindow(s);
    return RangeRects(layout, s);
}

void LevelSpanbar::ShowSelection(D2DUICombo* combo, int index) {
    if (!combo) return;
    // The combo reports a selection made in code like one the operator picked; showing a value must not
    // write it back into the camera.
    showingSelection_ = 1;
    combo->SetCurSel(index);
    showingSelection_ = 0;
    ControlsChanged();
}

void LevelSpanbar::onComboSel(int id, int index) {
    ControlsChanged();
    if (!camera || showingSelection_) return;
    if (id == kLevelModeCombo) {
        camera->SetLevelMode(index);
        DebugTrace(L"COMBO_AGC : %d", index);
    } else if (id == kMappingCombo) {
        camera->SetMappingMode(index);
        DebugTrace(L"COMBO_IMAGE : %d", index);
        ApplySliderStates();
    }
    if (m_hWnd) Invalidate(FALSE);
}

void LevelSpanbar::onSliderPos(int id, int position) {
    ControlsChanged();
    if (!camera) return;
    if (id == kIntegerSlider) camera->SetMappingPlateau(std::clamp(position, 0, 20000));
    // The slider counts in tens: position 5 sets a gain of 50, position 50 sets 500.
    if (id == kFloatSlider) camera->SetMappingDetailGain(float(std::clamp(position, 0, 50)) * 10.0f);
}

// The panel gets its new rectangle before the base class handles the size, and the plot's cell is
// read after both. While the grid has no row yet, the fallback leaves out the strip of controls: a
// height of 240 gives a cell ending at 200.
void LevelSpanbar::OnSize(UINT type, int cx, int cy) {
    ControlsChanged();
    SetPanelRect(kGridId, RectF(0.0f, 0.0f, float(cx), float(cy)));
    D2DUIStaticView::OnSize(type, cx, cy);
    RectF cell(0.0f, 0.0f, float(cx), float(cy) - 40.0f);
    if (D2DUIGridRow* row = GetRow(kGridId, 0); row && !row->cells.empty() && row->cells[0]) cell = row->cells[0]->rect;
    // The plot's bottom leaves room for the axis labels under it.
    layout = LayoutSpan(RectF(cell.left, cell.top, cell.right, cell.bottom));
}

CString LevelSpanbar::FormatValue(float celsius, bool live) const {
    CString text;
    text.Format(L"%.1f", live ? DisplayTemperature(celsius, Environment().TEMP_FORMAT) : 0.0f);
    return text;
}

void LevelSpanbar::OnDraw() {
    if (offscreenTarget && brush) DrawStraight(offscreenTarget.get(), brush.get());
}

// The generation is raised before the message is handled, so a picture composed during the
// handling already sees a new key. Counting paints too would have the kept layer redrawn on each
// of them.
LRESULT LevelSpanbar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The controls change their look only through this window's messages (pointer, keys, focus, their effects'
    // notices) or through this bar's own calls; a paint alone leaves them as they were.
    if (message != WM_PAINT && message != WM_ERASEBKGND && message != WM_NCPAINT) ControlsChanged();
    return D2DUIStaticView::WindowProc(message, wParam, lParam);
}

bool LevelSpanbar::ComposePicture(int width, int height) {
    const PixelRows picture = picture_.Rows(width, height);
    if (!picture.data) return false;
    LayerKey key;
    // The layer is drawn again when the generation or the layout differs. What changes from frame
    // to frame stays out of it and is put on top by PlotFigures.
    key.Add(controlsGeneration_).Add(layout);
    const bool kept = controlsPixels_.Update(D2D1::RectF(0.0f, 0.0f, float(width), float(height)), key, true,
                                             ToD2DColor(kBackground),
                                             [&](ID2D1RenderTarget* layer, ID2D1SolidColorBrush* b, D2D1_POINT_2F) {
                                                 D2DUIGrid::Draw(layer, b);
                                                 DrawFrameAndTicks(layer, b);
                                             });
    if (!kept) return false;
    controlsPixels_.PutOnto(picture);
    PlotFigures(ComposedFigures{picture});
    return true;
}

void LevelSpanbar::DrawStraight(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b) {
    DrawFrameAndTicks(t, b);
    PlotFigures(StraightFigures{t, b});
    // Figures are drawn with varying opacity, so the caller's brush is handed back opaque.
    b->SetOpacity(1.0f);
}

template <class Sink>
void LevelSpanbar::PlotFigures(const Sink& sink) {
    const bool live = HasFrame();
    SpanFrame frame;
    // The frame is copied once, and that copy feeds the axis window, the range and the histogram,
    // so they agree with one another. If the copy fails, the paint goes on from the camera's
    // settings and leaves the histogram out.
    const SpanFrame* copied = live && CopySpanFrame(frame) ? &frame : nullptr;
    // Has to come before PaintState and AxisTexts: both read windowLow and windowHigh, which this
    // call may change.
    if (live) FollowFrame(copied);
    const SpanState s = PaintState(copied);
    if (live) {
        SpanHistogram figure;
        if (copied) {
            const ImageSnapshot im = camera->ImageCopy();
            // Keeps the palette number within 0 to kPaletteCount - 1 before it is used to ask for
            // colours.
            const int pal = std::clamp(int(im.palette.palette), 0, kPaletteCount - 1);
            // An outline of fewer than three points encloses no area, so nothing is drawn for it.
            if (MakeSpanHistogram(layout, s, frame.histogram, frame.levels,
                                  camera->PaletteColours(pal, im.palette.reverse ? 1 : 0), figure) &&
                figure.outline.size() > 2)
                sink.Histogram(figure);
        }
        const SpanRects r = RangeRects(layout, s);
        if (hover.range) {
            sink.Fill(r.range, 10.0f, kBand, 0.3f);
            sink.Stroke(r.range, 10.0f, 1.0f, kBandHover, 1.0f);
        } else if (!dragRange) {
            sink.Stroke(r.range, 10.0f, 2.0f, kBand, 0.7f);
        }
        auto handle = [&](const RectF& h) {
            sink.Fill(h, 5.0f, kBand, 0.3f);
            sink.Stroke(h, 5.0f, 1.0f, kBandHover, 1.0f);
        };
        // The drag flag keeps a handle lit while it is pulled outside the bar, even after
        // OnMouseLeave has cleared the hover.
        if (hover.low || dragLow) handle(r.lowHandle);
        if (hover.high || dragHigh) handle(r.highHandle);
    }
    D2DManager& manager = D2DManager::GetInstance();
    const CString font = manager.GetFontSlotName(3);
    CString texts[9];
    AxisTexts(texts);
    for (int e = 0; e <= 8; ++e) {
        int align = 0;
        const D2D1_RECT_F box = AxisLabelBox(e, align);
        sink.Text(texts[e], kAxis, manager.GetTextFormat(font, 15.0f, 1, align, 4), box);
    }
    auto box = [&](const RectF& r, int editing, int hovered, float value) {
        sink.Fill(r, 5.0f, BoxFill(editing), 1.0f);
        sink.Stroke(r, 5.0f, 1.0f, hovered ? CLR(92, 153, 218) : CLR(54, 52, 77), 1.0f);
        sink.Text(FormatValue(value, live), CLR(255, 255, 255), manager.GetTextFormat(font, 15.0f, 0, 1, 4),
                  ToD2DRect(r));
    };
    // These are the ends of the painted state, so in a mode that follows the frames they are the
    // frame's own levels, while OpenEdit starts from the camera's settings.
    box(layout.lowBox, editingLow, hoverLowBox, camera ? s.rangeLow : 0.0f);
    box(layout.highBox, editingHigh, hoverHighBox, camera ? s.rangeHigh : 0.0f);
}

void LevelSpanbar::OnDeviceLost() {
    ComposedBar::OnDeviceLost();
    controlsPixels_.Reset();
}

// This is drawn into the kept layer, whose key knows the layout and the controls' generation.
// Drawing from other state here would need that state in the key, or the picture would go stale.
void LevelSpanbar::DrawFrameAndTicks(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b) {
    b->SetOpacity(1.0f);
    b->SetColor(ToD2DColor(CLR(64, 62, 77)));
    RectF frame = layout.outer;
    // A stroke is centred on the edge, so where the plot touches the pane's left or top border
    // half of it would be cut off without this shift.
    frame.left += 1.0f;
    frame.top += 1.0f;
    t->DrawRoundedRectangle(Rounded(frame, 10.0f), b, 1.0f);
    const RectF& in = layout.inner;
    b->SetColor(ToD2DColor(kAxis));
    // Antialiasing would blur the thin ticks across neighbouring pixels; the mode is put back
    // below because the target is shared with other drawing.
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    for (int e = 0; e <= 8; ++e) {
        // AxisLabelBox and AxisTexts divide the axis into the same eighths, and the three must
        // stay in step. With inner from 10 to 790, tick 4 stands at x 400.
        const float x = in.left + (in.right - in.left) * float(e) / 8.0f;
        FillLine(t, b, D2D1::Point2F(x, in.bottom + 15.0f), D2D1::Point2F(x, in.bottom + 20.0f), 1.0f);
    }
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
}

bool LevelSpanbar::CopySpanFrame(SpanFrame& frame) const {
    return camera->Frame().Copy([&](const FrameSlot& slot) {
        frame.histogram = slot.histogram1;
        std::memcpy(frame.levels, slot.levels, sizeof frame.levels);
        frame.imageMin = slot.rois[0].stats.min;
        frame.imageMax = slot.rois[0].stats.max;
    });
}

void LevelSpanbar::FollowFrame(const SpanFrame* frame) {
    const ImageSnapshot im = camera->ImageCopy();
    // Mode 2 fits the axis to the image with 5 degrees to spare: extremes of 18 and 32 give a
    // window from 13 to 37. In the other modes the window stays as drags, typed values or
    // SetEnable left it, unless it needs repair.
    if (im.levelMode == 2) {
        windowLow = (frame ? frame->imageMin : im.imageMin) - 5.0f;
        windowHigh = (frame ? frame->imageMax : im.imageMax) + 5.0f;
    }
    SpanState s = ReadState();
    RepairWindow(s);
    windowLow = s.windowLow;
    windowHigh = s.windowHigh;
}

SpanState LevelSpanbar::PaintState(const SpanFrame* frame) const {
    SpanState s = ReadState();
    // The operator's own levels show as set, at once; the ones the camera follows are the frame's.
    if (frame && camera && camera->ImageCopy().levelMode != 0) {
        // The table has 257 entries, so 0 and 256 are its two ends.
        s.rangeLow = frame->levels[0];
        s.rangeHigh = frame->levels[256];
    }
    RepairWindow(s);
    return s;
}

CLR LevelSpanbar::BoxFill(int editing) { return editing ? CLR(24, 22, 37) : kBackground; }

// With the cell's bottom at 200, inner.bottom is 150 and the labels run from 172 to 200, just
// filling the room that LayoutSpan leaves under the plot.
D2D1_RECT_F LevelSpanbar::AxisLabelBox(int e, int& align) const {
    const RectF& in = layout.inner;
    const float x = in.left + (in.right - in.left) * float(e) / 8.0f;
    // The end labels lean inwards, the others centre on their tick.
    align = e == 0 ? 0 : (e == 8 ? 2 : 1);
    const float left = e == 0 ? x : (e == 8 ? x - 60.0f : x - 30.0f);
    return D2D1::RectF(left, in.bottom + 22.0f, left + 60.0f, in.bottom + 50.0f);
}

void LevelSpanbar::AxisTexts(CString (&texts)[9]) const {
    const bool live = HasFrame();
    for (int e = 0; e <= 8; ++e) texts[e] = FormatValue(windowLow + (windowHigh - windowLow) * float(e) / 8.0f, live);
}

// Numbers 23 to 31 map to the nine flags of shownSpanTooltip_. The flag lets a request or a cancel
// through when the state flips, so a stream of mouse moves does not repeat it.
void LevelSpanbar::RequestTooltip(int number, const RectF& at, bool show) {
    if (number < 23 || number > 31 || !m_hWnd) return;
    int& shown = shownSpanTooltip_[number - 23];
    if (show && !shown) {
        int placement = 0;
        POINT anchor = StaticTooltipAnchor(at, tooltipBelow, &placement);
        ClientToScreen(&anchor);
        D2DUITooltip::GetInstance().Request(anchor, number, placement, nullptr);
        shown = 1;
    } else if (!show && shown) {
        D2DUITooltip::GetInstance().Cancel(number);
        shown = 0;
    }
}

void LevelSpanbar::OnMouseMove(UINT flags, CPoint point) {
    D2DUIStaticView::OnMouseMove(flags, point);
    const bool dragging = dragRange || dragLow || dragHigh;
    hoverLowBox = !dragging && Inside(layout.lowBox, point);
    hoverHighBox = !dragging && Inside(layout.highBox, point);
    RequestTooltip(23, layout.lowBox, hoverLowBox);
    RequestTooltip(24, layout.highBox, hoverHighBox);
    if (!HasFrame()) return;
    const PointF p{float(point.x), float(point.y)};
    // The value boxes overlap the top of the plot. Clearing the hover here makes a click on a box
    // open the editor instead of starting a drag of the band beneath it.
    if ((hoverLowBox || hoverHighBox) && !dragging) {
        hover = SpanHover{};
    } else if (dragging) {
        SpanState s = ReadState();
        RepairWindow(s);
        if (dragLow) DragLowHandle(s, layout.inner, p.x, float(lowPress.x));
        if (dragHigh) DragHighHandle(s, layout.inner, p.x, float(highPress.x));
        // rangeGrab.x is the distance from the band's left edge to the press, so the difference is
        // the new left edge: a band at 205 pressed at 250 gives 45, and a pointer at 300 puts the
        // edge at 255.
        if (dragRange) DragBand(s, layout.inner, p.x - float(rangeGrab.x));
        WriteState(s);
    } else {
        UpdateSpanHover(hover, CurrentRects(), p);
    }
    // Taken again after WriteState, so the tooltips anchor to the band where the drag has put it.
    const SpanRects r = CurrentRects();
    RequestTooltip(25, r.range, hover.range != 0);
    RequestTooltip(26, r.lowHandle, hover.low != 0);
    RequestTooltip(27, r.highHandle, hover.high != 0);
    Invalidate(FALSE);
}

void LevelSpanbar::OnMouseLeave() {
    hover = SpanHover{};
    // Both boxes: a box left lit after the pointer has gone would invite a click that opens nothing.
    hoverLowBox = hoverHighBox = 0;
    D2DUIStaticView::OnMouseLeave();
}

void LevelSpanbar::OnLButtonDown(UINT flags, CPoint point) {
    if (HasFrame()) {
        // Taking the focus closes an open editor through OnMyEditKillFocus before OpenEdit may
        // show it again for the other box.
        SetFocus();
        const SpanRects r = CurrentRects();
        bool started = false;
        if (hover.range && Inside(r.range, point)) {
            rangeGrab = {LONG(float(point.x) - r.range.left), LONG(float(point.y) - r.range.top)};
            dragRange = 1;
            started = true;
        } else if (hover.low) {
            lowPress = {point.x, point.y};
            dragLow = 1;
            started = true;
        } else if (hover.high) {
            highPress = {point.x, point.y};
            dragHigh = 1;
            started = true;
        }
        if (started) {
            // The camera leaves its automatic levels at the press, before the first move writes a
            // range; the combo is then made to show it.
            camera->SetLevelMode(0);
            ShowSelection(levelModeCombo, 0);
            // With the capture, moves and the release still arrive when the pointer leaves the
            // bar.
            SetCapture();
        } else if (hoverLowBox && Inside(layout.lowBox, point)) {
            OpenEdit(true);
        } else if (hoverHighBox && Inside(layout.highBox, point)) {
            OpenEdit(false);
        }
    }
    D2DUIStaticView::OnLButtonDown(flags, point);
}

void LevelSpanbar::OpenEdit(bool low) {
    if (!edit || !edit->m_hWnd || !camera) return;
    const RectF& r = low ? layout.lowBox : layout.highBox;
    const CRect box(int(r.left + 5.0f), int(r.top + 1.0f), int(r.right - 5.0f), int(r.bottom - 1.0f));
    edit->MoveWindow(&box, TRUE);
    const ImageSnapshot im = camera->ImageCopy();
    edit->SetWindowText(FormatValue(low ? im.agc.low : im.agc.high, true));
    // The text is lowered by 3 on the first opening, after MoveWindow has given the edit its real
    // size in place of the 10 by 10 it was created with.
    if (!editRectAdjusted) {
        RECT text{};
        ::SendMessageW(edit->m_hWnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
        text.top += 3;
        text.bottom += 3;
        ::SendMessageW(edit->m_hWnd, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&text));
        editRectAdjusted = 1;
    }
    edit->ShowWindow(SW_SHOW);
    edit->Invalidate(TRUE);
    edit->SetFocus();
    edit->SetSel(0, -1);
    ::ShowCaret(edit->m_hWnd);
    // Set after the focus has moved, because OnMyEditKillFocus clears both flags. They tell the
    // Return key which end the typed value belongs to.
    editingLow = low ? 1 : 0;
    editingHigh = low ? 0 : 1;
    Invalidate(FALSE);
}

// The flags are cleared first because ReleaseCapture sends WM_CAPTURECHANGED straight back to this
// window. The test keeps the bar from releasing a capture that another window holds.
void LevelSpanbar::EndDrags() {
    dragRange = dragLow = dragHigh = 0;
    if (m_hWnd && ::GetCapture() == m_hWnd) ReleaseCapture();
}

void LevelSpanbar::OnLButtonUp(UINT flags, CPoint point) {
    // Always: a drag that outlived its source must not go on with the next one.
    EndDrags();
    D2DUIStaticView::OnLButtonUp(flags, point);
}

// The capture is already gone when this arrives, so the drag ends without releasing anything.
void LevelSpanbar::OnCaptureChanged(CWnd* window) {
    dragRange = dragLow = dragHigh = 0;
    D2DUIStaticView::OnCaptureChanged(window);
}

// Return commits the typed value, while Escape hides the editor and writes nothing to the camera.
int LevelSpanbar::OnMyEditKeyDown(int, UINT key, UINT) {
    if (!edit) return 1;
    if (key == VK_ESCAPE) {
        edit->ShowWindow(SW_HIDE);
    } else if (key == VK_RETURN && camera && (editingLow || editingHigh)) {
        CString text;
        edit->GetWindowText(text);
        SpanState s = ReadState();
        // The value is brought to Celsius and into the camera's limits before the range rules
        // apply. With a range of 20 to 30, typing 35 as the low end stores 29 and starts the axis
        // at 24.
        const float v = TypedTemperature(text, Environment().TEMP_FORMAT, s.limitLow, s.limitHigh);
        if (editingLow) ApplyTypedLow(s, v);
        if (editingHigh) ApplyTypedHigh(s, v);
        WriteState(s);
        editingLow = editingHigh = 0;
        edit->ShowWindow(SW_HIDE);
        ShowSelection(levelModeCombo, 0);
        Invalidate(FALSE);
    }
    return 1;
}

// Leaving the editor drops what was typed; nothing is written to the camera here.
void LevelSpanbar::OnMyEditKillFocus(int) {
    if (edit && edit->m_hWnd) edit->ShowWindow(SW_HIDE);
    editingLow = editingHigh = 0;
    if (m_hWnd) Invalidate(FALSE);
}
