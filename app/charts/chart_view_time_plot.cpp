/*
 * Plots a ROI's temperature over time from a shared feed, live or from a recording, with a
 * navigator strip to move and size the visible window. A paint runs from TakePaintSnapshot, which
 * copies what it needs under the feed's lock and updates the view state, to drawing calls that use
 * only the copy. Mouse handlers change firstShown, lastShown and windowSize, which the next
 * snapshot passes to the window calculation. They hit-test against thumb and rely on available,
 * both left by the last paint. A reset arrives as a posted message and goes through OnMessage.
 */
#include "app/charts/chart_view_time_plot.h"

#include "app/charts/chart_compose.h"
#include "app/charts/chart_draw.h"
#include "app/d2dui/d2dui_check_button.h"
#include "app/d2dui/d2dui_combo.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/my_helper.h"
#include "app/foundation/thread_input.h"

#include <iterator>

namespace {
constexpr UINT kTimePlotIconPng = 330;
// The slide handles these eight ids as one group; kSettingsCount must match. The labels take the
// odd ids and the controls the even ones.
constexpr int kSettingsControls[] = {1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012};
constexpr int kSettingsCount = 8;

// Mode 0 is the minimum and 1 the maximum; any other value gives the mean. TakeSnapshot chooses
// its range by the same rule, so the two must be changed together.
float ValueOf(const TimePlotSample& s, int mode) { return mode == 0 ? s.min : mode == 1 ? s.max : s.mean; }
}  // namespace

ChartViewTimePlot::ChartViewTimePlot(int roi, int popOutFlag, UINT templateId, IChartSource* given,
                                     ThermalCamera* camera, CWnd* parent)
    : ChartViewBase(kChartTimePlot, roi, popOutFlag, templateId, given, camera, parent) {}

ChartViewTimePlot::~ChartViewTimePlot() {
    DebugTrace(L"[ %s ] start", L"ChartViewTimePlot::~ChartViewTimePlot");
    effects.CloseAll();
    DebugTrace(L"[ %s ] end", L"ChartViewTimePlot::~ChartViewTimePlot");
}

// Posting lets another thread ask for a reset: the chart's own thread performs it when it handles
// the message. A null window is ignored.
void ChartViewTimePlot::PostResetPlot(HWND chart) {
    if (chart) ::PostMessageW(chart, WM_TIMEPLOT_RESET, 0, 0);
}

BOOL ChartViewTimePlot::OnInitDialog() {
    ChartViewBase::OnInitDialog();
    BuildControls();
    return TRUE;
}

void ChartViewTimePlot::BuildControls() {
    controlHandler = this;
    BuildTitleRow(kTitleId, kTimePlotIconPng, L"TimePlot", kSettingsId, kCloseId);

    AddPanel(kChartSettingsPanel, 0, CLR(0, 0, 0), 0, 0, 0, 0);
    const int heights[] = {-1, 30, 30, 30, 30, 30, -1};
    for (int h : heights) AddRow(kChartSettingsPanel, h, 0, CLR(), 0, 0, 0, 0);
    for (int r = 2; r <= 5; ++r)
        for (int w : {-1, 90, 150, -1}) AddCell(kChartSettingsPanel, r, w, 0, CLR(), 0, 0, 0, 0);

    const D2DManager& m = D2DManager::GetInstance();
    MyHelper& helper = MyHelper::GetInstance();
    const UINT labelTexts[] = {20063, 20064, 20065, 20066};
    // Label i gets id 1005 + 2 * i and row 2 + i, so the last one is id 1011 in row 5.
    for (int i = 0; i < 4; ++i) AddSettingsLabel(1005 + 2 * i, helper.GetResString(labelTexts[i]), 2 + i);
    auto* check = new D2DUICheckButton();
    check->id = kFollowId;
    check->fontFace = m.GetFontSlotFamily(3);
    check->fontSize = 13.0f;
    check->textDisabledColor = CLR(100, 100, 100);
    check->textColor = CLR(255, 255, 255);
    check->EnableAnimation(m_hWnd);
    check->checked = follow;
    AddControl(check);
    AttachToCell(kChartSettingsPanel, 2, 2, check, nullptr);

    auto texts = [&](std::initializer_list<UINT> ids) {
        std::vector<CString> items;
        for (UINT id : ids) items.push_back(helper.GetResString(id));
        return items;
    };
    AddSettingsCombo(kLabelComboId, 3, texts({20067, 20068, 20069}), labelMode);
    AddSettingsCombo(kValueComboId, 4, texts({20055, 20056, 20057}), valueMode);

    auto* size = new D2DUIButton();
    size->id = kWindowButtonId;
    size->fontFace = m.GetFontSlotFamily(3);
    size->fontSize = 15.0f;
    size->textAlign = 0;
    size->insets = RectF(10.0f, 2.0f, 10.0f, 2.0f);
    size->rounded = 1;
    size->cornerRadius = {10, 10};
    size->borderVisible = 1;
    size->borderColor = CLR(64, 62, 77);
    size->borderHoverColor = CLR(118, 194, 175);
    AddControl(size);
    AttachToCell(kChartSettingsPanel, 5, 2, size, nullptr);
    // Fills the button with the current window size, which is its only caption.
    ShowWindowSize();

    edit.handler = this;
    // The edit is made once, with a placeholder size, and kept hidden. OpenEdit moves it over the
    // button when it is needed.
    edit.Create(WS_TABSTOP | ES_MULTILINE, CRect(0, 0, 10, 10), this, kEditId);
    edit.SetNumberOnly(true);
    edit.SetFontFace(D2DManager::GetInstance().GetEditFontFaceName(), 17);
    edit.textColor = RGB(255, 255, 255);
    edit.ShowWindow(SW_HIDE);

    CRect c;
    GetClientRect(&c);
    // The geometry is computed before the slide and the layout are set up, so the parts have valid
    // places from the start.
    geometry = TimePlotGeometryOf(c.left, c.top, c.right, c.bottom);
    ChartSettingsSlide slide;
    slide.effectId = kEffectId;
    slide.controls = kSettingsControls;
    slide.count = kSettingsCount;
    AddSettingsSlide(slide);
    Layout();
}

// Call this after each change of windowSize, since the button does not follow the value by itself.
void ChartViewTimePlot::ShowWindowSize() {
    if (auto* b = dynamic_cast<D2DUIButton*>(FindControl(kWindowButtonId))) {
        b->text = chartdraw::FormatInt(windowSize).c_str();
        b->SetRect(b->rect);
    }
}

// Recomputes the plot, strip and title areas for a new client size and hands back the title area.
// Painting and mouse handling both read geometry, so they agree on where things are.
RectF ChartViewTimePlot::PlaceParts(const CRect& c) {
    geometry = TimePlotGeometryOf(c.left, c.top, c.right, c.bottom);
    return geometry.title;
}

// Returns the chart to its starting state: following, sample numbers as labels, mean values and
// the default window. The controls are set to match, since they do not read these fields. An index
// of -1 means nothing is shown yet, and available = 0 keeps the strip from being dragged until a
// paint has found data.
void ChartViewTimePlot::ResetPlot() {
    firstShown = lastShown = -1;
    currentIndex = -1;
    feedLast = -1;
    available = 0;
    follow = 1;
    labelMode = 0;
    valueMode = 2;
    windowSize = kTimePlotDefaultWindow;
    previousCount = 0;
    if (auto* check = dynamic_cast<D2DUICheckButton*>(FindControl(kFollowId))) check->checked = 1;
    if (auto* c = dynamic_cast<D2DUICombo*>(FindControl(kLabelComboId))) c->SetCurSel(0);
    if (auto* c = dynamic_cast<D2DUICombo*>(FindControl(kValueComboId))) c->SetCurSel(2);
    ShowWindowSize();
    if (m_hWnd) Invalidate(FALSE);
}

void ChartViewTimePlot::onBtnClk(int id) {
    // The title row gets the click first; only an id it does not claim can open the editor.
    if (!OnTitleRowClick(id) && id == kWindowButtonId) OpenEdit();
}

void ChartViewTimePlot::onCheckBtnClk(int id, int state) {
    if (id == kFollowId) follow = state ? 1 : 0;
    Invalidate(FALSE);
}

// An index outside 0 to 2, such as -1 for no selection, leaves the mode as it was.
void ChartViewTimePlot::onComboSel(int id, int index) {
    if (id == kLabelComboId && index >= 0 && index <= 2) labelMode = index;
    if (id == kValueComboId && index >= 0 && index <= 2) valueMode = index;
    Invalidate(FALSE);
}

// Lays the number editor over the window-size button, inside its insets, so the button's border
// remains visible around it.
void ChartViewTimePlot::OpenEdit() {
    auto* b = dynamic_cast<D2DUIButton*>(FindControl(kWindowButtonId));
    if (!b || !edit.m_hWnd) return;
    const RectF r(b->rect.left + b->insets.left, b->rect.top + b->insets.top, b->rect.right - b->insets.right,
                  b->rect.bottom - b->insets.bottom);
    edit.MoveWindow(static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
                    static_cast<int>(r.bottom - r.top));
    // The text rectangle is moved down by 3 pixels once only. Doing it at each opening would add
    // up: 3, then 6, then 9.
    if (!editPrepared) {
        RECT text;
        edit.GetRect(&text);
        ::OffsetRect(&text, 0, 3);
        edit.SetRect(&text);
        editPrepared = 1;
    }
    edit.SetWindowText(chartdraw::FormatInt(windowSize).c_str());
    edit.ShowWindow(SW_SHOW);
    // The input state is shared before the focus is moved, so that the focus request can work
    // together with the parent window.
    ShareInputWithParent(m_hWnd);
    edit.SetFocus();
    edit.SetSel(0, -1);
    // Marks the editor as open only when it is ready; until then AcceptEdit does nothing.
    editOpen = 1;
}

// Takes the typed size and closes the editor. It is reached by the Return key and by loss of
// focus, so editOpen makes sure that one editing session is accepted only once.
void ChartViewTimePlot::AcceptEdit() {
    if (!editOpen) return;
    windowSize = ParseWindowSize(edit.GetWindowText().GetString());
    ShowWindowSize();
    CloseEdit();
}

void ChartViewTimePlot::CloseEdit() {
    // Cleared before the window is hidden, because hiding a focused edit can cost it the focus and
    // so call AcceptEdit. With the flag already 0, Escape really discards the text.
    editOpen = 0;
    if (edit.m_hWnd) edit.ShowWindow(SW_HIDE);
    Invalidate(FALSE);
}

void ChartViewTimePlot::OnMyEditKillFocus(int) { AcceptEdit(); }

// Returns 0 for the two keys dealt with here and 1 for the rest, which the edit still has to
// process.
int ChartViewTimePlot::OnMyEditKeyDown(int, UINT key, UINT) {
    if (key == VK_RETURN) {
        AcceptEdit();
        return 0;
    }
    if (key == VK_ESCAPE) {
        CloseEdit();
        return 0;
    }
    return 1;
}

bool ChartViewTimePlot::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // The reset is taken first, since the base handles only the effect message.
    if (message == WM_TIMEPLOT_RESET) {
        ResetPlot();
        result = 0;
        return true;
    }
    if (!ChartViewBase::OnMessage(message, wParam, lParam, result)) return false;
    // The follow switch animates through the same message: every one of them repaints.
    Invalidate(FALSE);
    return true;
}

// Copies from the feed what one paint needs, and changes no member of the chart. It returns false
// when there is no stream, no active feed or no usable sample. It can also return true with
// hasData false, when the feed is valid but the window holds nothing.
bool ChartViewTimePlot::TakeSnapshot(TimePlotSnapshot& snap) {
    snap = TimePlotSnapshot();
    if (!source || !source->Streaming()) return false;
    ChartFeedPtr feed = source->FindChartFeed(m_hWnd);
    if (!feed || !feed->active) return false;
    // The series pointer and its samples are valid only under this lock, so everything drawn later
    // is copied into snap before the method ends.
    ScopedLock guard(feed->lock);
    const ChartSeries* series = nullptr;
    for (const ChartSeries& s : feed->series)
        if (s.roi == roiIndex) series = &s;
    if (!series || series->sampleCount <= 0 || feed->firstIndex < 0 || feed->lastIndex < feed->firstIndex) return false;
    snap.recording = source->FileMode();
    snap.feedFirst = feed->firstIndex;
    snap.feedLast = feed->lastIndex;
    snap.seriesCount = series->sampleCount;
    snap.startTime = feed->startTime;
    // The value scale spans the extremes of the whole series and not just of the visible window,
    // so scrolling does not rescale the plot.
    switch (valueMode) {
        case 0: snap.lo = series->minOfMin, snap.hi = series->maxOfMin; break;
        case 1: snap.lo = series->minOfMax, snap.hi = series->maxOfMax; break;
        default: snap.lo = series->minOfMean, snap.hi = series->maxOfMean; break;
    }
    if (snap.recording) {
        const int frames = static_cast<int>(series->frames.size());
        // The feed's last index is held within the stored frames: with 100 frames, a last index of
        // 120 becomes 99. If that falls below the first index, there is nothing to index.
        snap.feedLast = std::min(snap.feedLast, frames - 1);
        if (snap.feedLast < snap.feedFirst) return false;
        // The marker follows the frame fed last, kept inside the available range.
        snap.current = std::clamp(feed->lastFed, snap.feedFirst, snap.feedLast);
        RecordingWindowInput in{snap.feedFirst, snap.feedLast, snap.current,        windowSize,
                                follow != 0,    firstShown,    series->sampleCount, source->FrameCount()};
        snap.shown = RecordingWindow(in);
        // A recording can have empty entries, so each one is tested before use. An empty end
        // leaves its time at the snapshot's initial value.
        if (const auto& s = series->frames[size_t(snap.feedFirst)]) snap.timeFirst = s->time;
        if (const auto& s = series->frames[size_t(snap.feedLast)]) snap.timeLast = s->time;
        if (snap.shown.hasData) {
            // If the first visible frame is empty, the search goes back to an earlier filled one
            // so that the line enters from the left edge. With first = 10 and frames 9 and 10
            // empty, it starts at 8, and that point has offset -2.
            int start = snap.shown.first;
            while (start > 0 && !series->frames[size_t(start)]) --start;
            for (int i = start; i <= snap.shown.last; ++i)
                if (const auto& s = series->frames[size_t(i)])
                    snap.points.push_back({i - snap.shown.first, ValueOf(*s, valueMode), double(s->time)});
            // One entry per visible frame, empty ones included, so a label can find its time by
            // offset. The 0.0 of an empty frame is the sign for LabelTexts to interpolate.
            for (int i = snap.shown.first; i <= snap.shown.last; ++i) {
                const auto& s = series->frames[size_t(i)];
                snap.times.push_back(s ? double(s->time) : 0.0);
            }
        }
    } else {
        const int listed = static_cast<int>(series->samples.size());
        snap.feedLast = std::min(snap.feedLast, listed - 1);
        if (snap.feedLast < snap.feedFirst) return false;
        // In a live stream the current sample is the newest one.
        snap.current = snap.feedLast;
        // previousCount is the series count at the last paint that was fed, which lets the window
        // calculation see how many samples have come since.
        LiveWindowInput in{snap.feedFirst, snap.feedLast,       windowSize,   follow != 0,
                           firstShown,     series->sampleCount, previousCount};
        snap.shown = LiveWindow(in);
        if (snap.shown.hasData) {
            const int end = std::min(snap.shown.first + snap.shown.window, listed);
            // Reading starts at sample 0 even if the window begins before it. The offset still
            // counts from the window's start, so with first = -3 sample 0 is drawn at offset 3.
            for (int i = std::max(snap.shown.first, 0); i < end; ++i) {
                const TimePlotSample& sample = series->samples[size_t(i)];
                snap.points.push_back({i - snap.shown.first, ValueOf(sample, valueMode), double(sample.time)});
                snap.times.push_back(double(sample.time));
            }
        }
    }
    snap.hasData = snap.shown.hasData;
    return true;
}

// Takes a snapshot and stores the view state that later paints and the mouse handlers depend on.
// The range shown is replaced only when there is data, so an empty window does not wipe the former
// position.
bool ChartViewTimePlot::TakePaintSnapshot(TimePlotSnapshot& snap) {
    const bool fed = TakeSnapshot(snap);
    if (fed) {
        feedFirst = snap.feedFirst;
        feedLast = snap.feedLast;
        // Both ends are included: indices 5 to 9 make 5 samples.
        available = snap.feedLast - snap.feedFirst + 1;
        recording = snap.recording;
        if (snap.shown.hasData) {
            firstShown = snap.shown.first;
            lastShown = snap.shown.last;
            currentIndex = snap.current;
        }
        if (!snap.recording) previousCount = snap.seriesCount;
    }
    return fed;
}

std::vector<PointF> ChartViewTimePlot::PlotPoints(const TimePlotSnapshot& snap) const {
    const RectF& plot = geometry.plot;
    const int w = snap.shown.window;
    std::vector<PointF> points;
    points.reserve(snap.points.size());
    // Each offset is placed by its share of the window width, so gaps between filled frames keep
    // their true width. Negative offsets fall left of the plot.
    for (const auto& p : snap.points)
        points.push_back({TimePlotX(plot, p.offset, w), TimePlotY(plot, p.value, snap.lo, snap.hi)});
    return points;
}

float ChartViewTimePlot::MarkerX(const TimePlotSnapshot& snap) const {
    return TimePlotX(geometry.plot, snap.current - snap.shown.first, snap.shown.window);
}

// Draws the thumb and, while hovered or dragged, its end handles. The rectangle is kept in thumb
// for hit tests, so the mouse reacts to what was last drawn. It reads available and the shown
// range, so TakePaintSnapshot has to run first.
void ChartViewTimePlot::ComposeNavigator(const PixelRows& picture, const TimePlotSnapshot& snap) {
    ThumbInput in{geometry.strip, snap.shown.window, available,      snap.feedFirst,
                  firstShown,     lastShown,         snap.recording, snap.current};
    thumb = ThumbRect(in);
    FillRoundedRect(picture, ToD2DRect(thumb), 2.0f, chartdraw::kAccent, hoverThumb || dragThumb ? 1.0f : 0.4f);
    auto handle = [&](const RectF& r, bool lit) {
        if (!lit) return;
        FillRoundedRect(picture, ToD2DRect(r), 2.0f, CLR(158, 234, 215), 1.0f);
        StrokeRoundedRect(picture, ToD2DRect(r), 2.0f, 1.0f, chartdraw::kAccent, 1.0f);
    };
    handle(LeftHandleRect(thumb), hoverLeft || dragLeft);
    handle(RightHandleRect(thumb), hoverRight || dragRight);
}

// Builds the labels of both axes. A null snapshot gives zero times and a zero range, so the axes
// keep their labels without data.
std::vector<chartdraw::ChartText> ChartViewTimePlot::LabelTexts(const TimePlotSnapshot* snap) {
    const RectF& plot = geometry.plot;
    const RectF& strip = geometry.strip;
    IDWriteTextFormat* xFormat = chartdraw::AxisFormat(10.0f, 1, 0);
    IDWriteTextFormat* yFormat = chartdraw::AxisFormat(13.0f, 2, 4);
    std::vector<chartdraw::ChartText> texts;
    for (const float x : TimePlotXTicks(plot)) {
        std::wstring text = L"00:00:00";
        if (snap) {
            const int i = TickSampleIndex(x, strip, snap->shown.window, snap->shown.first);
            // With no times the size less one is -1; the inner max raises it to 0, because clamp
            // needs an upper bound no smaller than the lower one. The next line then avoids
            // reading the empty list.
            const int k = std::clamp(i - snap->shown.first, 0, std::max(0, int(snap->times.size()) - 1));
            double time = snap->times.empty() ? 0.0 : snap->times[size_t(k)];
            // An empty recorded frame has no time of its own, so one is estimated from its index
            // between the first and last times.
            if (snap->recording && time == 0.0)
                time = InterpolatedTime(i, snap->feedFirst, snap->feedLast, snap->timeFirst, snap->timeLast);
            switch (labelMode) {
                case 0:
                    // A recording is labelled by frame index. A live index is converted first,
                    // using the total count of the series.
                    text = chartdraw::FormatInt(snap->recording ? i : LiveSampleNumber(i, snap->seriesCount));
                    break;
                // Elapsed time counts from the first available frame of a recording, but from the
                // feed's start time when live.
                case 1: text = ElapsedText(time - (snap->recording ? snap->timeFirst : snap->startTime)); break;
                default: text = ClockText(time); break;
            }
        }
        texts.push_back({text, RectF(x - 25.0f, plot.bottom + 35.0f, x + 25.0f, plot.bottom + 60.0f), xFormat,
                         chartdraw::kAxisText});
    }
    const float lo = snap ? snap->lo : 0.0f;
    const float hi = snap ? snap->hi : 0.0f;
    for (const float y : YTicks(plot)) {
        const float value = source ? source->ToDisplay(YValueAt(plot, y, lo, hi)) : 0.0f;
        texts.push_back({chartdraw::Format1(value), RectF(plot.left - 70.0f, y - 20.0f, plot.left - 15.0f, y + 20.0f),
                         yFormat, chartdraw::kAxisText});
    }
    return texts;
}

void ChartViewTimePlot::ComposeData(const PixelRows& picture) {
    TimePlotSnapshot snap;
    const bool fed = TakePaintSnapshot(snap);
    if (fed && snap.hasData) {
        const RectF& plot = geometry.plot;
        // The source can be used here without a check, as a snapshot is fed only when there is
        // one.
        chartcompose::Line(picture, PlotPoints(snap), plot, CLR(source->ROICopy(roiIndex).record.color),
                           Edges::Aliased);
        const float mx = MarkerX(snap);
        // The current sample may lie outside the visible window; its marker is then left out
        // instead of being drawn over the axes.
        if (mx >= plot.left && mx <= plot.right)
            chartcompose::DashedColumn(picture, mx, plot.top, plot.bottom, CLR(255, 0, 0), 0.5f);
        ComposeNavigator(picture, snap);
    }
    chartcompose::Texts(picture, LabelTexts(fed && snap.hasData ? &snap : nullptr));
}

// Condenses the state of the feed into one number that changes as data arrives; 0 stands for no
// active feed. Display settings are not part of it, so the handlers that change them call
// Invalidate themselves.
uint64_t ChartViewTimePlot::DataStamp() {
    if (!source || !source->Streaming()) return 0;
    ChartFeedPtr feed = source->FindChartFeed(m_hWnd);
    if (!feed || !feed->active) return 0;
    ScopedLock guard(feed->lock);
    // Starting from the feed's address tells two feeds apart even if their counters are equal.
    // Each value is then mixed in by xor and multiplication, so the order of the values counts
    // too.
    uint64_t stamp = uint64_t(reinterpret_cast<uintptr_t>(feed.get()));
    const auto mix = [&stamp](int64_t v) { stamp = (stamp ^ uint64_t(v)) * 0x100000001B3ull; };
    mix(feed->firstIndex);
    mix(feed->lastIndex);
    mix(feed->lastFed);
    mix(feed->revision);
    for (const ChartSeries& s : feed->series)
        if (s.roi == roiIndex) mix(s.sampleCount);
    return stamp;
}

// Drags go on by the flags set in OnLButtonDown, wherever the pointer is. Without a drag, the
// method works out what is under the pointer and repaints only if that changed.
void ChartViewTimePlot::OnMouseMove(UINT flags, CPoint point) {
    const float x = static_cast<float>(point.x);
    if (dragThumb) {
        // Moves the whole range and keeps its length, lastShown - firstShown + 1. Subtracting
        // grabX holds the thumb at the point where it was gripped.
        const ShownRange r = DragThumb(x - grabX, thumb.right - thumb.left, geometry.strip, feedFirst, feedLast,
                                       lastShown - firstShown + 1);
        firstShown = r.first;
        lastShown = r.last;
        Invalidate(FALSE);
    } else if (dragLeft) {
        // The left end moves while lastShown stays fixed; the right handle below does the reverse.
        // The window size follows from the new ends, clamped to its limits, and the button shows
        // it at once.
        firstShown = DragLeftHandle(x - grabX + 3.0f, geometry.strip, feedFirst, available, lastShown);
        windowSize = std::clamp(lastShown - firstShown + 1, kTimePlotMinWindow, kTimePlotMaxWindow);
        ShowWindowSize();
        Invalidate(FALSE);
    } else if (dragRight) {
        lastShown = DragRightHandle(x - grabX + 3.0f, geometry.strip, feedFirst, available, firstShown);
        windowSize = std::clamp(lastShown - firstShown + 1, kTimePlotMinWindow, kTimePlotMaxWindow);
        ShowWindowSize();
        Invalidate(FALSE);
    } else {
        const int l = LeftHandleRect(thumb).Contains(point.x, point.y) ? 1 : 0;
        // The three hover states exclude each other: the left handle wins over the right one, and
        // both win over the thumb. The right handle is not offered while the plot follows the
        // newest data.
        const int r = !follow && !l && RightHandleRect(thumb).Contains(point.x, point.y) ? 1 : 0;
        const int th = !l && !r && thumb.Contains(point.x, point.y) ? 1 : 0;
        if (l != hoverLeft || r != hoverRight || th != hoverThumb) Invalidate(FALSE);
        hoverLeft = l, hoverRight = r, hoverThumb = th;
        if (popOut) HitTestBorder(flags, point);
    }
    // While the strip is dragged, the pop-out frame's border neither sets the cursor nor sizes the window.
    RouteMouseMove(flags, point);
}

void ChartViewTimePlot::OnLButtonDown(UINT flags, CPoint point) {
    // Taking the focus away from the open editor makes it accept its text before the click is
    // handled.
    if (editOpen) SetFocus();
    const float x = static_cast<float>(point.x);
    // With one sample or none there is nothing to scroll. The hover flags of the last mouse move
    // decide what is gripped.
    if (available > 1 && (hoverThumb || hoverLeft || hoverRight)) {
        if (hoverThumb) {
            dragThumb = 1;
            grabX = x - thumb.left;
        } else if (hoverLeft) {
            dragLeft = 1;
            grabX = x - LeftHandleRect(thumb).left;
        } else {
            dragRight = 1;
            grabX = x - RightHandleRect(thumb).left;
        }
        // Moving the thumb or the right end leaves the current sample, so following is switched
        // off along with its check box. The left handle changes only the length, and following can
        // go on.
        if (!dragLeft) {
            if (auto* check = dynamic_cast<D2DUICheckButton*>(FindControl(kFollowId))) check->SetCheck(0, this);
            follow = 0;
        }
        // Captures the mouse so that the drag continues, and its end is noticed, outside the
        // window.
        SetCapture();
        Invalidate(FALSE);
        return;
    }
    // A press on the strip is kept from the pop-out's own handling even when it grips nothing.
    if (popOut && !geometry.strip.Contains(point.x, point.y))
        PopOutLButtonDown(flags, point);
    else
        RouteLButtonDown(flags, point);
}

void ChartViewTimePlot::OnLButtonUp(UINT flags, CPoint point) {
    // The drag ends before the capture is released, as the release itself sends a capture-changed
    // message. The check on the next line avoids releasing a capture held by another window.
    dragThumb = dragLeft = dragRight = 0;
    if (::GetCapture() == m_hWnd) ReleaseCapture();
    ChartViewBase::OnLButtonUp(flags, point);
}

// Ends a drag that is cut off when something else takes the capture, since no button-up may
// follow.
void ChartViewTimePlot::OnCaptureChanged(CWnd*) {
    dragThumb = dragLeft = dragRight = 0;
    Default();
}

// The follow switch has effects of its own that target this window, so both sets are closed before
// the base handles the destruction.
void ChartViewTimePlot::OnDestroy() {
    effects.CloseAll();
    if (auto* check = dynamic_cast<D2DUICheckButton*>(FindControl(kFollowId))) check->effects.CloseAll();
    ChartViewBase::OnDestroy();
}
