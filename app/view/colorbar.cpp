/*
 * Paints the colour scale with its labels and isotherm bands, and turns mouse input on the bands
 * into edits of the camera's isotherm records. A paint enters through ComposePicture or
 * DrawStraight, and both end in Figures, which draws the same figures through a different sink.
 * Painting, hit tests and drags share barRect, which is set again at a resize and at each paint.
 * The hover found by a mouse move decides what a press grabs, and DragStep then edits that record
 * until the release or a lost capture saves it. A new band grows in drawing.working instead and
 * goes to the main window as a posted message.
 */
#include "colorbar.h"

#include "app/camera/output_types.h"
#include "app/camera/published_frame.h"
#include "app/camera/thermal_camera.h"
#include "app/figures/compose_layout.h"
#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/d2dui_line.h"
#include "app/foundation/environment.h"
#include "app/foundation/my_helper.h"
#include "app/view/bar_figures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// AddItem gives these ids to the menu's items in Init, and onBtnClk switches on them.
constexpr int kMenuDelete = 30014;
constexpr int kMenuProperties = 30015;
constexpr int kMenuExportCsv = 30016;
const CLR kTickColor(200, 200, 200);
const CLR kHighlight(118, 194, 175);

}  // namespace

Colorbar::Colorbar(CWnd* main) : ComposedBar(this, main), mainWindow(main) {
    contentHandler = this;
    backgroundColor = CLR(34, 32, 47);
}

// The menu may already have gone with the main window, so the handle kept since its creation is
// passed along with the pointer.
Colorbar::~Colorbar() {
    ClosePopupIfAlive(menu, menuWindow_);
    menu = nullptr;
}

EnvironmentMan& Colorbar::Environment() const { return environment_ ? *environment_ : EnvironmentMan::GetInstance(); }

float Colorbar::DisplayValue(float celsius) const { return DisplayTemperature(celsius, Environment().TEMP_FORMAT); }

// Needs this window to exist, as the render targets are made first. The menu stays hidden until a
// right click on a band.
void Colorbar::Init(ThermalCamera* cam, CWnd* main) {
    CreateRenderTargets(this);
    camera = cam;
    mainWindow = main;
    ownerWindow = main;
    menu = new D2DUIPopupMenu(this, CLR(34, 32, 47), main);
    menu->itemFontFace = D2DManager::GetInstance().GetFontSlotName(3);
    menu->itemFontSize = 15.0f;
    menu->gradientVisible = 1;
    menu->gradientStartColor = CLR(24, 22, 37);
    menu->gradientEndColor = CLR(0, 0, 0);
    menu->gradientDirection = 2;
    if (menu->Create(191)) {
        menuWindow_ = menu->GetSafeHwnd();
        menu->ShowWindow(SW_HIDE);
        MyHelper& h = MyHelper::GetInstance();
        menu->AddItem(kMenuDelete, h.GetResString(20022), 1);
        menu->AddItem(kMenuProperties, h.GetResString(20023), 1);
        menu->AddItem(kMenuExportCsv, h.GetResString(20024), 1);
    }
    // Sets the geometry now, so that mouse input arriving before the first resize or paint has a
    // bar to test against.
    if (m_hWnd) {
        CRect client;
        GetClientRect(&client);
        barRect = ColorbarRect(ToRectF(client));
    }
}

// The base class lets composing be tried again, and dropping the kept scale makes the next
// ComposePicture draw it anew.
void Colorbar::OnDeviceLost() {
    ComposedBar::OnDeviceLost();
    scalePixels_.Reset();
}

bool Colorbar::HasFrame() const { return camera && camera->SourceOpen() && camera->Frame().Ready(); }

// The levels here are the camera's current settings, which mouse edits work on. Painting goes
// through FrameScale, which replaces them with those of the frame shown.
BandScale Colorbar::CurrentScale() const {
    BandScale s;
    s.bar = barRect;
    if (camera) {
        const ImageSnapshot im = camera->ImageCopy();
        s.low = im.agc.low;
        s.high = im.agc.high;
    }
    return s;
}

// Repaints whether or not a drawing starts, because the frame around the scale depends on
// drawing.editing.
bool Colorbar::BeginIsothermEdit(int kind) {
    if (!camera || !drawing.Begin(kind, camera->ImageCopy().isotherms)) {
        if (m_hWnd) Invalidate(FALSE);
        return false;
    }
    if (m_hWnd) Invalidate(FALSE);
    return true;
}

void Colorbar::CancelIsothermEdit() {
    drawing.Cancel();
    if (m_hWnd) Invalidate(FALSE);
}

void Colorbar::ResetAllIsotherms() {
    if (!camera) return;
    for (int i = 0; i < kIsothermCount; ++i) {
        // The index stays the record's position, so a record handed around by address names itself.
        camera->EditIsotherm(i, [i](IsothermRecord& iso) { ResetIsotherm(iso, uint32_t(i)); });
        // The 1 asks for a save as well, where the live steps of a drag pass 0.
        camera->ApplyIsotherm(i, 1);
    }
    if (m_hWnd) Invalidate(FALSE);
}

// Reached when the pane could not be composed; the background is already on the target by then.
void Colorbar::OnDraw() {
    if (!offscreenTarget || !brush) return;
    CRect client;
    GetClientRect(&client);
    DrawStraight(offscreenTarget.get(), brush.get(), ToRectF(client));
}

bool Colorbar::FrameScale(CString (&texts)[9], BandScale& scale) const {
    float levels[257];
    // The copy can fail even after HasFrame, so its result counts too: levels holds nothing
    // readable unless framed is true.
    const bool framed = HasFrame() &&
                        camera->Frame().Copy([&](const FrameSlot& slot) { std::memcpy(levels, slot.levels, sizeof levels); });
    const int tempFormat = Environment().TEMP_FORMAT;
    for (int h = 0; h <= 8; ++h) {
        if (framed)
            texts[h].Format(L"%.1f", ColorBarTickValue(levels, h, tempFormat));
        else
            texts[h] = L"0.0";
    }
    // Supplies the bar's rectangle in both cases, and the levels when there is no frame to take
    // them from.
    scale = CurrentScale();
    // The table's ends are the levels the frame's picture was made with.
    if (framed) {
        scale.low = levels[0];
        scale.high = levels[256];
    }
    return framed;
}

template <class Visit>
void Colorbar::ForEachBand(const BandScale& s, const Visit& visit) const {
    if (!HasFrame()) return;
    const ImageSnapshot im = camera->ImageCopy();
    for (const IsothermRecord& r : im.isotherms)
        if (r.config.enabled) visit(r, s);
    // The band being drawn comes last and so lies over the stored ones. It is passed by reference,
    // since BandFigures recognises it by its address.
    if (drawing.editing && drawing.working.config.enabled) visit(drawing.working, s);
}

void Colorbar::ScalePalette(int& palette, int& reversed) const {
    palette = -1, reversed = 0;
    if (!camera) return;
    const ImageSnapshot im = camera->ImageCopy();
    palette = im.palette.palette;
    reversed = im.palette.reverse ? 1 : 0;
}

// Draws the slow part, background and scale, into a kept layer and the labels and bands anew at
// each call. False sends ComposedBar to its Direct2D path until the device is lost.
bool Colorbar::ComposePicture(int width, int height) {
    const PixelRows picture = picture_.Rows(width, height);
    if (!picture.data) return false;
    const RectF client(0.0f, 0.0f, float(width), float(height));
    barRect = ColorbarRect(client);
    int palette, reversed;
    ScalePalette(palette, reversed);
    const bool editFrame = HasFrame() && drawing.editing;
    // The palette's stops are the camera's table: the kept scale is drawn again when the palette is another.
    LayerKey key;
    // The key must hold whatever DrawScale and the background depend on; an input left out would
    // leave old pixels showing after it changed.
    key.Add(barRect).Add(palette).Add(reversed).Add(editFrame).Add(backgroundColor).Add(camera != nullptr);
    if (camera && palette >= 0 && palette < kPaletteCount) {
        const GradientStop* stops = camera->PaletteStops(palette, reversed);
        for (int i = 0; stops && i < 256; ++i) key.Add(stops[i]);
    }
    const bool kept = scalePixels_.Update(ToD2DRect(client), key, true, ToD2DColor(backgroundColor),
                                          [&](ID2D1RenderTarget* layer, ID2D1SolidColorBrush* b, D2D1_POINT_2F) {
                                              D2DUIGrid::Draw(layer, b);
                                              DrawScale(layer, b, editFrame);
                                          });
    if (!kept) return false;
    // The kept layer carries the background, so it goes down before the labels and bands.
    scalePixels_.PutOnto(picture);
    Figures(ComposedFigures(picture));
    return true;
}

void Colorbar::DrawStraight(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const RectF& client) {
    barRect = ColorbarRect(client);
    DrawScale(t, b, HasFrame() && drawing.editing);
    Figures(StraightFigures(t, b));
    // The sink draws with this same brush and may have changed its opacity, so it is handed back
    // opaque.
    b->SetOpacity(1.0f);
}

template <class Sink>
void Colorbar::Figures(const Sink& sink) const {
    CString texts[9];
    BandScale scale;
    // Texts and band scale come from one call, so labels and bands agree on the frame they show.
    const bool framed = FrameScale(texts, scale);
    const CString font = framed ? D2DManager::GetInstance().GetFontSlotName(3) : CString(L"Arial");
    IDWriteTextFormat* format = D2DManager::GetInstance().GetTextFormat(font, 15.0f, framed ? 1 : 0, 1, 4);
    for (int h = 0; h <= 8; ++h) {
        // Each label's box is 30 high and centred on its tick: for a tick at y 220 it runs from
        // 205 to 235.
        const float y = TickY(h);
        sink.Text(texts[h], kTickColor, format,
                  D2D1::RectF(barRect.right + 10.0f, y - 15.0f, barRect.right + 60.0f, y + 15.0f));
    }
    ForEachBand(scale, [&](const IsothermRecord& r, const BandScale& s) { BandFigures(r, s, sink); });
}

// Ticks count upwards from the bottom in eighths of the bar. With a bar from 20 to 420, tick 0 is
// at 420, tick 4 at 220 and tick 8 at 20.
float Colorbar::TickY(int h) const { return barRect.bottom - float(h) * (barRect.bottom - barRect.top) / 8.0f; }

// Draws on whichever target it is given, the kept layer's or the window's. The gradient runs from
// the bottom up, so stop 0 lies at the low end; without a camera the fill is left out and the
// frame and ticks remain.
void Colorbar::DrawScale(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, bool editFrame) {
    const D2D1_RECT_F bar = ToD2DRect(barRect);
    int palette, reversed;
    ScalePalette(palette, reversed);
    // The scale's brush is the bar's, made on the target it draws on from the camera's table.
    const ComPtr<ID2D1LinearGradientBrush> scale =
        camera ? MakePaletteBrush(t, camera->PaletteStops(palette, reversed), D2D1::Point2F(bar.left, bar.bottom),
                                  D2D1::Point2F(bar.left, bar.top))
               : ComPtr<ID2D1LinearGradientBrush>();
    if (scale) {
        t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
        t->FillRectangle(bar, scale.get());
        t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    }
    b->SetOpacity(1.0f);
    if (editFrame) {
        b->SetColor(D2D1::ColorF(199 / 255.0f, 99 / 255.0f, 92 / 255.0f, 1.0f));
        t->DrawRectangle(bar, b, 3.0f);
    } else {
        b->SetColor(ToD2DColor(CLR(54, 52, 77)));
        t->DrawRectangle(bar, b, 1.0f);
    }
    b->SetColor(ToD2DColor(kTickColor));
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    for (int h = 0; h <= 8; ++h) {
        const float y = TickY(h);
        FillLine(t, b, D2D1::Point2F(barRect.right + 2.0f, y), D2D1::Point2F(barRect.right + 6.0f, y), 1.0f);
    }
    // The mode stays set on the target, and DrawStraight draws its figures there next.
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
}

template <class Sink>
void Colorbar::BandFigures(const IsothermRecord& r, const BandScale& s, const Sink& sink) const {
    RectF rect;
    // A band with no rectangle on this scale draws nothing.
    if (!BandRect(r.config, s, rect)) return;
    const CLR colour(int(r.config.color));
    // The band's body antialiased; the hover outlines and their fills on whole pixels.
    const GradientStop* stops =
        r.config.usePalette && camera ? camera->PaletteStops(int(r.config.paletteIndex), 0) : nullptr;
    // A band without palette stops falls back to its plain colour.
    if (stops)
        sink.FillPalette(rect, stops);
    else
        sink.FillRect(rect, colour, Edges::Antialiased);
    // The band being drawn gets no hover outline. The test compares addresses, so a copy of the
    // working record would slip past it.
    if (&r == &drawing.working) return;
    const int index = int(r.index);
    auto outline = [&](const RectF& area, bool fill) {
        if (fill) sink.FillRect(area, colour, Edges::Aliased);
        sink.StrokeRect(area, kHighlight, 3.0f);
    };
    // An edge's highlight is a strip 8 high inside the band: for a band from 100 to 160, the top
    // strip is 100 to 108 and the bottom one 152 to 160.
    if (index == hover.top)
        outline(RectF(rect.left, rect.top, rect.right, rect.top + 8.0f), true);
    else if (index == hover.bottom)
        outline(RectF(rect.left, rect.bottom - 8.0f, rect.right, rect.bottom), true);
    else if (index == hover.body)
        outline(rect, false);
}

void Colorbar::OnSize(UINT, int cx, int cy) {
    barRect = ColorbarRect(RectF(0.0f, 0.0f, float(cx), float(cy)));
    ResizeTargets(cx, cy);
    Recalc();
    Invalidate(FALSE);
    Default();
}

// Edits the record without applying it; the callers follow with ApplyIsotherm.
bool Colorbar::DragStep(float y) {
    if (!camera) return false;
    const BandScale s = CurrentScale();
    const int i = grabbedTop >= 0 ? grabbedTop : grabbedBottom >= 0 ? grabbedBottom : draggedBody;
    if (i < 0 || i >= kIsothermCount) return false;
    camera->EditIsotherm(i, [&](IsothermRecord& record) {
        EngineIsothermConfigV2& iso = record.config;
        if (grabbedTop >= 0 || grabbedBottom >= 0) {
            // MoveEdge answers which edge is held after the move, as the two can change roles. If
            // isotherm 2 was held by its top and the answer is Bottom, grabbedTop becomes -1 and
            // grabbedBottom 2, and the hover highlight follows.
            const BandEdge now = MoveEdge(iso, grabbedTop >= 0 ? BandEdge::Top : BandEdge::Bottom, y, s);
            grabbedTop = now == BandEdge::Top ? i : -1;
            grabbedBottom = now == BandEdge::Bottom ? i : -1;
            hover.top = grabbedTop;
            hover.bottom = grabbedBottom;
        } else {
            // Taking off the grab offset keeps the band from jumping to the pointer: grabbed 12
            // below its top and dragged to y 200, its top is asked for at 188.
            MoveBand(iso, y - grabOffset.y, s);
        }
        NormalizeIsotherm(iso, s);
    });
    return true;
}

void Colorbar::OnMouseMove(UINT flags, CPoint point) {
    D2DUIStaticView::OnMouseMove(flags, point);
    if (!camera) return;
    const PointF p{float(point.x), float(point.y)};
    if (drawing.editing) {
        if ((flags & MK_LBUTTON) && drawing.working.config.enabled) {
            drawing.Follow(p.y, CurrentScale());
            Invalidate(FALSE);
        }
        return;
    }
    if (flags & MK_LBUTTON) {
        // Read before DragStep, which may swap the held edge but keeps the same isotherm.
        const int i = grabbedTop >= 0 ? grabbedTop : grabbedBottom >= 0 ? grabbedBottom : draggedBody;
        // Applied live without a save: the settings file is written once, at the release.
        if (DragStep(p.y)) camera->ApplyIsotherm(i, 0);
        Invalidate(FALSE);
        return;
    }
    if (draggedBody >= 0) return;
    // Without a frame the hover is emptied, so no band can be grabbed or highlighted.
    const BandHover now = HasFrame() ? HoverBands(camera->ImageCopy().isotherms, CurrentScale(), p) : BandHover{};
    if (now.body != hover.body || now.top != hover.top || now.bottom != hover.bottom) {
        hover = now;
        Invalidate(FALSE);
    }
}

void Colorbar::OnMouseLeave() {
    hover = BandHover{};
    D2DUIStaticView::OnMouseLeave();
}

void Colorbar::OnLButtonDown(UINT flags, CPoint point) {
    D2DUIStaticView::OnLButtonDown(flags, point);
    if (!camera || !barRect.Contains(point.x, point.y)) return;
    const BandScale s = CurrentScale();
    if (drawing.editing) {
        // A position cannot be turned into a level on an unusable scale, so the press is ignored.
        if (!s.Usable()) return;
        drawing.Press(float(point.y), s);
        SetCapture();
        Invalidate(FALSE);
        return;
    }
    if (!HasFrame()) return;
    RectF band;
    // Edges are tried before the body.
    if (hover.top >= 0) {
        grabbedTop = hover.top;
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZENS));
    } else if (hover.bottom >= 0) {
        grabbedBottom = hover.bottom;
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZENS));
    } else if (hover.body >= 0 && BandRect(camera->ImageCopy().isotherms[hover.body].config, s, band) &&
               band.Contains(point.x, point.y)) {
        grabOffset = {float(point.x) - band.left, float(point.y) - band.top};
        draggedBody = hover.body;
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    } else {
        return;
    }
    // With the capture, moves and the release still arrive when the pointer leaves the window.
    SetCapture();
}

void Colorbar::OnLButtonUp(UINT flags, CPoint point) {
    // Ours first: the static view's handling releases the capture, which would end the grab unapplied.
    if (camera && drawing.editing) {
        // Only a drawing this bar started with a press ends here.
        if (drawing.working.config.enabled) {
            drawing.Follow(float(point.y), CurrentScale());
            NormalizeIsotherm(drawing.working.config, CurrentScale());
            // The message carries the address of a member, so the working record must keep its
            // contents until the main window has handled it.
            if (mainWindow && mainWindow->m_hWnd)
                ::PostMessageW(mainWindow->m_hWnd, WM_ISOTHERM_COMMAND, kIsothermStore,
                               reinterpret_cast<LPARAM>(&drawing.working));
        }
    } else if (camera) {
        const int i = grabbedTop >= 0 ? grabbedTop : grabbedBottom >= 0 ? grabbedBottom : draggedBody;
        if (i >= 0 && i < kIsothermCount) {
            DragStep(float(point.y));
            const BandScale scale = CurrentScale();
            camera->EditIsotherm(i, [&](IsothermRecord& iso) { NormalizeIsotherm(iso.config, scale); });
            // Cleared before the base class releases the capture, so that OnCaptureChanged finds
            // nothing grabbed and does not apply the isotherm a second time.
            grabbedTop = grabbedBottom = draggedBody = -1;
            camera->ApplyIsotherm(i, 1);
            ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        }
    }
    D2DUIStaticView::OnLButtonUp(flags, point);
}

void Colorbar::OnCaptureChanged(CWnd* window) {
    // The capture taken away mid-drag (another window, a closed source) ends the grab where it stands.
    const int i = grabbedTop >= 0 ? grabbedTop : grabbedBottom >= 0 ? grabbedBottom : draggedBody;
    grabbedTop = grabbedBottom = draggedBody = -1;
    // The drag's steps were applied without a save, so the state reached is saved here.
    if (camera && i >= 0 && i < kIsothermCount) camera->ApplyIsotherm(i, 1);
    D2DUIStaticView::OnCaptureChanged(window);
}

void Colorbar::OnRButtonUp(UINT, CPoint point) {
    // While a band is being drawn, a right click asks the main window to cancel instead of opening
    // the menu.
    if (drawing.editing) {
        if (::GetCapture() == m_hWnd) ReleaseCapture();
        if (mainWindow && mainWindow->m_hWnd)
            ::PostMessageW(mainWindow->m_hWnd, WM_ISOTHERM_COMMAND, kIsothermCancel, 0);
        return;
    }
    if (hover.body < 0 || !HasFrame()) return;
    // Kept apart from hover, which changes once the pointer leaves the band for the menu.
    menuTarget = hover.body;
    if (menu && menu->m_hWnd) {
        POINT screen{point.x, point.y};
        ClientToScreen(&screen);
        menu->ShowAt(screen);
    }
    Default();
}

void Colorbar::onBtnClk(int id) {
    if (m_hWnd) SetFocus();
    const int target = menuTarget;
    // One right click serves one choice: the target is used up here, so a repeated call without a
    // new one does nothing.
    menuTarget = -1;
    if (!camera || target < 0 || target >= kIsothermCount) return;
    switch (id) {
        case kMenuDelete:
            // The record names its own position, which the main window reads to apply it.
            camera->EditIsotherm(target, [&](IsothermRecord& iso) { iso.index = uint32_t(target); });
            if (mainWindow && mainWindow->m_hWnd)
                ::PostMessageW(mainWindow->m_hWnd, WM_ISOTHERM_COMMAND, kIsothermDelete, camera->IsothermToken(target));
            break;
        case kMenuProperties:
            if (openIsothermProperties) openIsothermProperties(target);
            break;
        case kMenuExportCsv:
            if (outputs_) outputs_->StartOutput(OutputType::ISO_CSV, 0, target, -1, CString());
            break;
        default: break;
    }
    if (m_hWnd) Invalidate(FALSE);
}
