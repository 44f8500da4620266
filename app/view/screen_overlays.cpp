/*
 * Turns one paint's frame, geometry and settings into the graphics laid over the thermal image,
 * some through Direct2D and some straight into the CPU picture. The grid, the markers and the
 * cursor readout first get a frame slot through Hold and draw nothing without one; the alarm
 * effect, the logo and the mode banner need no slot. What must outlast a paint, such as the blink
 * phase and the last numbers shown, sits in one State object that the draw calls read and update.
 * Positions are worked out afresh at each paint, while the temperatures beside the markers and the
 * cursor change only when their refresh rule says so.
 */
#include "screen_overlays.h"

#include "app/camera/published_frame.h"
#include "app/figures/compose_layout.h"
#include "app/figures/cpu_shapes.h"
#include "app/camera/thermal_camera.h"
#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/d2dui_control.h"
#include "app/d2dui/d2dui_line.h"
#include "app/foundation/environment.h"
#include "app/foundation/my_helper.h"
#include "app/figures/image_label.h"
#include "app/figures/marker_figure.h"
#include "app/figures/placed_sprite.h"
#include "app/view/overlay_rules.h"

#include <algorithm>
#include <cmath>
#include <vector>

// What is needed to draw one alarm, copied out of the camera's AlarmEffect. A nonzero fill covers
// the client area using opacity; zero draws a border using thickness, and opacity then plays no
// part.
struct ScreenOverlays::AlarmLook {
    int color;
    int fill;
    float opacity;
    float thickness;
};

// Everything kept from one paint to the next. The environment pointer is borrowed and is not
// deleted with the State.
struct ScreenOverlays::State {
    EnvironmentMan* environment = nullptr;
    std::function<uint32_t()> alarmMask;
    std::function<DWORD()> clock;
    int drawingMode = -1;

    // Held in the display unit, already converted, as of the last refresh. The points below them
    // are screen positions and are replaced whenever a paint finds extremes.
    float hotValue = 0.0f;
    float coldValue = 0.0f;
    PointF hotPoint;
    PointF coldPoint;
    DWORD markerRefreshed = 0;
    // Zoom level at the last marker paint, given to the refresh rule along with the current level.
    int markerLevel = 0;

    // Stays on show between refreshes, even while the pixel coordinates beside it change.
    float cursorValue = 0.0f;
    DWORD cursorRefreshed = 0;

    BlinkCycle blink;
    // The marker labels' own format: one line, cut by character rather than wrapped near an edge.
    ComPtr<IDWriteTextFormat> markerFormat;

    // Resolved at each call, so SetEnvironment takes effect at the next read and passing null
    // returns to the shared instance.
    EnvironmentMan& Environment() const { return environment ? *environment : EnvironmentMan::GetInstance(); }
    DWORD Now() const { return clock ? clock() : GetTickCount(); }
    float Display(float celsius) const { return DisplayTemperature(celsius, Environment().TEMP_FORMAT); }
};

namespace {

ComPtr<IDWriteTextFormat> MakeMarkerFormat() {
    ComPtr<IDWriteTextFormat> format = D2DManager::GetInstance().CreateTextFormat(L"Arial", nullptr, 950, 15.0f);
    // An empty result is not kept as final: the marker paint asks again next time, and DrawLabel
    // meanwhile uses the common label format.
    if (!format) return format;
    format->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER);
    format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
    format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    const DWRITE_TRIMMING trimming{DWRITE_TRIMMING_GRANULARITY_CHARACTER, L'\\', 2};
    // The null trimming sign means that cut text ends without an ellipsis.
    format->SetTrimming(&trimming, nullptr);
    return format;
}

// The label's sprite laid on the picture with its layout box at box's whole-pixel corners.
void DrawLabel(const PixelRows& picture, const ImageLabel& label, const RectF& box, IDWriteTextFormat* own = nullptr) {
    IDWriteTextFormat* format = own ? own : ImageLabelFormat();
    PlacedSprite placed;
    placed.left = int(box.left);
    placed.top = int(box.top);
    // The size is the difference of the truncated corners, not the truncated width. A box from
    // 10.6 to 50.4 gives left 10 and width 50 - 10 = 40, where truncating 39.8 would give 39 and
    // miss the right corner.
    placed.sprite = LabelSpriteCache::Shared().Get(format, label, int(box.right) - placed.left,
                                                   int(box.bottom) - placed.top);
    BlendSprite(picture, placed);
}

// The frame an overlay draws from: the paint's own, or the published one held for the overlay's length.
struct HeldFrame {
    // Filled only when the slot was taken from the camera here. The caller must keep the HeldFrame
    // in scope while it reads slot, since the pin is what holds that frame.
    FramePin pin;
    const FrameSlot* slot = nullptr;
};

// The frame for an overlay that draws on Direct2D's target (onPicture false) or on the CPU picture.
HeldFrame Hold(const OverlayFrame& f, bool onPicture = false) {
    HeldFrame held;
    // An empty slot tells the caller to draw nothing. It results from a missing camera or drawing
    // surface, and also when the camera has no frame to pin.
    if (!f.camera || (onPicture ? !f.picture.data : (!f.target || !f.brush))) return held;
    if (f.slot) {
        held.slot = f.slot;
    } else {
        held.pin = f.camera->Frame().Pin();
        held.slot = held.pin.get();
    }
    return held;
}

}  // namespace

// No clock can be set yet, so the tick count used here is the same source Now() falls back on.
ScreenOverlays::ScreenOverlays() : m_state(new State) { m_state->blink.Reset(GetTickCount()); }
ScreenOverlays::~ScreenOverlays() { delete m_state; }
void ScreenOverlays::SetEnvironment(EnvironmentMan* environment) { m_state->environment = environment; }
void ScreenOverlays::SetAlarmMaskSource(std::function<uint32_t()> source) { m_state->alarmMask = std::move(source); }
void ScreenOverlays::SetClock(std::function<DWORD()> clock) {
    m_state->clock = std::move(clock);
    // Times taken from the previous clock cannot be compared with the new one's, so the blink
    // starts again from the new clock's present.
    m_state->blink.Reset(m_state->Now());
}
void ScreenOverlays::Reset() { m_state->blink.Reset(m_state->Now()); }
void ScreenOverlays::SetDrawingMode(int mode) { m_state->drawingMode = mode; }
int ScreenOverlays::GetDrawingMode() const { return m_state->drawingMode; }

void ScreenOverlays::DrawIdleLogo(const OverlayFrame& f, ID2D1Bitmap* logo, float effectValue) {
    if (!f.target || !logo) return;
    const D2D1_SIZE_F size = logo->GetSize();
    const RectF r = LogoRect(f.client, size.width, size.height);
    f.target->DrawBitmap(logo, ToD2DRect(r), LogoOpacity(effectValue), D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
}

// Collects the raised alarms that the camera also agrees to show, in alarm order, and lets the
// blink pick one by its place in that list. With mask 5, bits 0 and 2 pass the test; if the camera
// shows both, index 1 means alarm 2.
bool ScreenOverlays::ShownAlarmLook(const OverlayFrame& f, AlarmLook& shownLook) {
    State& st = *m_state;
    const uint32_t mask = st.alarmMask ? st.alarmMask() : 0u;
    std::vector<AlarmLook> looks;
    if (f.camera) {
        for (int n = 0; n < kAlarmCount; ++n) {
            AlarmEffect effect;
            if (!(mask & (1u << n)) || !f.camera->AlarmShown(n, effect)) continue;
            looks.push_back({effect.color, effect.fill, effect.alpha, float(effect.thickness)});
        }
    }
    // Called even with an empty list, so the blink also learns that no alarm is left. A negative
    // result means nothing is to be drawn now and must not be used as an index.
    const int shown = st.blink.Advance(int(looks.size()), st.Now());
    if (shown < 0) return false;
    shownLook = looks[size_t(shown)];
    return true;
}

// The drawing mode is the only state of this object in the key, so a change of mode alone makes
// the key differ.
void ScreenOverlays::AppendLayerKey(const OverlayFrame&, LayerKey& key) { key.Add(m_state->drawingMode); }

void ScreenOverlays::DrawAlarmEffect(const OverlayFrame& f) {
    AlarmLook look{};
    // The look is asked for before the picture is tested, so the blink advances even in a paint
    // without a picture.
    if (!ShownAlarmLook(f, look) || !f.picture.data) return;
    if (look.fill) {
        FillRoundedRect(f.picture, ToD2DRect(f.client), 0.0f, CLR(look.color), look.opacity);
    } else {
        // A stroke is centred on its rectangle, so the rectangle is moved in by half the thickness
        // to keep the border inside the client area. With thickness 6 and a client from 0 to 100,
        // the line runs at 3 and 97 and covers 0 to 6 and 94 to 100.
        const float half = look.thickness / 2.0f;
        const RectF r(f.client.left + half, f.client.top + half, f.client.right - half, f.client.bottom - half);
        StrokeRect(f.picture, ToD2DRect(r), look.thickness, CLR(look.color));
    }
}

// Walks the visible pixels row by row, drawing the line under each row and a dimmed box with the
// temperature in each cell. Without a text format the lines and boxes still appear, without
// numbers.
void ScreenOverlays::DrawPixelGrid(const OverlayFrame& f) {
    if (!f.geometry) return;
    const HeldFrame held = Hold(f);
    if (!held.slot) return;
    const ViewGeometry& g = *f.geometry;
    const FrameSlot& slot = *held.slot;
    // When ROI 0 has a correction of its own, its temperatures replace the frame's general ones.
    // Either array may be absent, in which case no grid is drawn.
    const float* values =
        f.camera->ROICopy(0).HasOwnCorrection() ? slot.rois[0].temperatures.get() : slot.temperatures.get();
    if (!values) return;
    const PixelSpan span = VisiblePixels(g.zoomRect, g.imageWidth, g.imageHeight);
    ID2D1RenderTarget* t = f.target;
    ID2D1SolidColorBrush* b = f.brush;
    IDWriteTextFormat* format = nullptr;
    D2DManager& d2d = D2DManager::GetInstance();
    if (!d2d.GetFontSlotName(3).IsEmpty()) format = d2d.GetTextFormat(d2d.GetFontSlotName(3), 12.0f, 0, 1, 4);
    // Must be matched by the pop at the end; a return added between them would leave the clip on
    // the target and make its EndDraw fail.
    t->PushAxisAlignedClip(ToD2DRect(f.client), D2D1_ANTIALIAS_MODE_ALIASED);
    const D2D1_COLOR_F grey = D2D1::ColorF(0.498f, 0.498f, 0.498f, 1.0f);
    for (int y = span.y0; y < span.y1; ++y) {
        // Set again for each row because the cells of the row before leave the brush in another
        // colour and possibly at another opacity.
        b->SetColor(grey);
        b->SetOpacity(1.0f);
        const PointF a = ImageToScreen(g, {float(span.x0), float(y + 1)});
        const PointF e = ImageToScreen(g, {float(span.x1), float(y + 1)});
        FillLine(t, b, D2D1::Point2F(a.x, a.y), D2D1::Point2F(e.x, e.y), 2.0f);
        // Values lie row after row, imageWidth to a row: with a width of 160, pixel (5, 2) is
        // values[2 * 160 + 5], element 325.
        const float* row = values + size_t(y) * size_t(g.imageWidth);
        for (int x = span.x0; x < span.x1; ++x) {
            const RectF cell = ImageRectToScreen(g, RectF(float(x), float(y), float(x + 1), float(y + 1)));
            // The vertical lines are drawn during the first row only, each running down to the end
            // of the visible span, so later rows need not repeat them.
            if (y == span.y0) {
                b->SetColor(grey);
                b->SetOpacity(1.0f);
                const PointF end = ImageToScreen(g, {float(x + 1), float(span.y1)});
                FillLine(t, b, D2D1::Point2F(cell.right, cell.top), D2D1::Point2F(end.x, end.y), 2.0f);
            }
            const RectF box = GridValueBox(cell);
            b->SetColor(D2D1::ColorF(0, 0, 0, 1));
            b->SetOpacity(0.2f);
            t->FillRectangle(ToD2DRect(box), b);
            if (!format) continue;
            b->SetColor(D2D1::ColorF(1, 1, 1, 1));
            b->SetOpacity(1.0f);
            CString text;
            text.Format(L"%.1f", double(m_state->Display(row[x])));
            t->DrawText(text, UINT32(text.GetLength()), format, ToD2DRect(box), b);
        }
    }
    // The brush is shared with whatever the caller draws next, and without a format the last cell
    // leaves it at 0.2.
    b->SetOpacity(1.0f);
    t->PopAxisAlignedClip();
}

void ScreenOverlays::DrawHotColdMarkers(const OverlayFrame& f) {
    if (!f.geometry) return;
    const HeldFrame held = Hold(f, true);
    if (!held.slot) return;
    State& st = *m_state;
    const ViewGeometry& g = *f.geometry;
    const FrameSlot& slot = *held.slot;
    // The markers stand on the extremes of the frame under them at every paint: a marker kept between the
    // refreshes of its value pointed where the spot had been up to an interval before. Only the numbers, which
    // must stay readable, wait for the refresh interval.
    float cold = 0.0f, hot = 0.0f;
    bool found = false;
    // Unzoomed, the whole image is visible and ROI 0's ready statistics serve. Zoomed, the
    // extremes must come from the visible pixels alone, so they are searched for; if none are
    // found, the previous points and numbers stay.
    if (!g.zoomed) {
        const EngineROIStatistics& w = slot.rois[0].stats;
        cold = w.min;
        hot = w.max;
        st.coldPoint = MarkerPoint(g, w.minX, w.minY, f.client);
        st.hotPoint = MarkerPoint(g, w.maxX, w.maxY, f.client);
        found = true;
    } else {
        const PixelExtremes e = FindVisibleExtremes(slot.rois[0].temperatures.get(), g.imageWidth,
                                                    VisiblePixels(g.zoomRect, g.imageWidth, g.imageHeight));
        if (e.found) {
            cold = e.min;
            hot = e.max;
            st.coldPoint = MarkerPoint(g, e.minX, e.minY, f.client);
            st.hotPoint = MarkerPoint(g, e.maxX, e.maxY, f.client);
            found = true;
        }
    }
    const int interval = st.Environment().REFRESH_INTERVAL;
    // The found test keeps the zero defaults of cold and hot from being shown as temperatures.
    if (MarkerRefreshDue(interval, st.Now(), st.markerRefreshed, g.panning, g.level, st.markerLevel) && found) {
        st.coldValue = st.Display(cold);
        st.hotValue = st.Display(hot);
    }
    const CString unit = st.Environment().GetTempUnit();
    const LayoutRect bounds{f.client.left, f.client.top, f.client.right, f.client.bottom};
    if (!st.markerFormat) st.markerFormat = MakeMarkerFormat();
    // Index 0 is the cold marker and 1 the hot one, so the hot marker and its label lie on top
    // where the two overlap.
    for (int index = 0; index < 2; ++index) {
        const PointF p = index == 0 ? st.coldPoint : st.hotPoint;
        const LabelPlacement place = PlaceLabelBox({p.x, p.y}, index, bounds);
        FillMarkerFigure(f.picture, {p.x, p.y}, place.angle, index);
        const PlacedLabel label = MarkerLabel(place, index == 0 ? st.coldValue : st.hotValue, unit);
        DrawLabel(f.picture, label.look,
                  RectF(float(label.left), float(label.top), float(label.right), float(label.bottom)),
                  st.markerFormat.get());
    }
    // Stored after the refresh test, so that the next paint can tell whether the level has changed
    // since this one.
    st.markerLevel = g.level;
}

void ScreenOverlays::DrawCursorTemp(const OverlayFrame& f, PointF cursor) {
    if (!f.geometry || f.geometry->imageWidth <= 0 || f.geometry->imageHeight <= 0) return;
    const HeldFrame held = Hold(f, true);
    if (!held.slot) return;
    State& st = *m_state;
    const ViewGeometry& g = *f.geometry;
    int x = 0, y = 0;
    CursorPixel(g, cursor, x, y);
    const FrameSlot& slot = *held.slot;
    const float* values = slot.rois[0].temperatures.get();
    // Only the temperature waits for the interval. Without values the last one stays, while the
    // coordinates in the label are those of the current pixel.
    if (values && ReadoutRefreshDue(st.Environment().REFRESH_INTERVAL, st.Now(), st.cursorRefreshed))
        st.cursorValue = st.Display(values[size_t(y) * size_t(g.imageWidth) + size_t(x)]);
    ImageLabel label;
    label.text.Format(L"[%.1f%s]\r\n[%d, %d]", double(st.cursorValue), st.Environment().GetTempUnit().GetString(), x,
                      y);
    DrawLabel(f.picture, label, CursorBox(cursor, f.client));
}

namespace {

struct ModeBanner {
    IDWriteTextFormat* format = nullptr;
    CString text;
    RectF box;
};

// Shared by ModeBoxArea and DrawModeBox so that the area reported and the box drawn agree. Callers
// pass only 0 or 1. Without a font the text size is zero, but a box is still worked out.
ModeBanner MeasureModeBanner(int mode, const RectF& client) {
    ModeBanner banner;
    D2DManager& d2d = D2DManager::GetInstance();
    const CString font = d2d.GetFontSlotName(2);
    banner.format = font.IsEmpty() ? nullptr : d2d.GetTextFormat(font, 20.0f, 0, 0, 4);
    banner.text = MyHelper::GetInstance().GetResString(mode == 0 ? 20048 : 20049);
    const TextSize size = banner.format ? d2d.MeasureTextInFormat(banner.text, banner.format) : TextSize{};
    banner.box = ModeBox(client, float(size.width), float(size.height));
    return banner;
}

}  // namespace

RectF ScreenOverlays::ModeBoxArea(const RectF& client) const {
    const int mode = m_state->drawingMode;
    if (mode != 0 && mode != 1) return RectF();
    return MeasureModeBanner(mode, client).box;
}

void ScreenOverlays::DrawModeBox(const OverlayFrame& f) {
    const int mode = m_state->drawingMode;
    if ((mode != 0 && mode != 1) || !f.target || !f.brush) return;
    const ModeBanner banner = MeasureModeBanner(mode, f.client);
    IDWriteTextFormat* format = banner.format;
    const CString& text = banner.text;
    const RectF& box = banner.box;
    f.brush->SetColor(D2D1::ColorF(0, 0, 0, 1));
    f.brush->SetOpacity(0.5f);
    f.target->FillRoundedRectangle(D2D1::RoundedRect(ToD2DRect(box), 20.0f, 20.0f), f.brush);
    f.brush->SetOpacity(1.0f);
    // The background is already filled here, so a missing font or text leaves an empty box.
    if (!format || text.IsEmpty()) return;
    f.brush->SetColor(D2D1::ColorF(0.7804f, 0.3882f, 0.3608f, 1.0f));
    // The text keeps 15 units from the left, top and right and 10 from the bottom: a box of 200 by
    // 60 leaves 170 by 35.
    const RectF inner(box.left + 15.0f, box.top + 15.0f, box.right - 15.0f, box.bottom - 10.0f);
    f.target->DrawText(text, UINT32(text.GetLength()), format, ToD2DRect(inner), f.brush);
}
