#include "colorbar.h"

#include "app/figures/compose_layout.h"
#include "app/camera/output_types.h"
#include "app/camera/published_frame.h"
#include "app/camera/thermal_camera.h"
#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/d2dui_line.h"
#include "app/foundation/environment.h"
#include "app/foundation/my_helper.h"

#include "app/d2dui/d2dui_kept_gradient.h"
#include "app/figures/cpu_shapes.h"
#include "app/figures/pane_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kMenuDelete = 30014;
constexpr int kMenuProperties = 30015;
constexpr int kMenuExportCsv = 30016;
const CLR kTickColor(200, 200, 200);
const CLR kHighlight(118, 194, 175);

void ToD2DStops(const GradientStop* stops, D2D1_GRADIENT_STOP (&d2dStops)[256]) {
    for (int i = 0; i < 256; ++i) {
        d2dStops[i].position = stops[i].position;
        d2dStops[i].color = D2D1::ColorF(stops[i].color[0], stops[i].color[1], stops[i].color[2], stops[i].color[3]);
    }
}

ComPtr<ID2D1LinearGradientBrush> MakePaletteBrush(ID2D1RenderTarget* t, const GradientStop* stops, D2D1_POINT_2F from,
                                                  D2D1_POINT_2F to) {
    D2D1_GRADIENT_STOP d2dStops[256];
    ToD2DStops(stops, d2dStops);
    ComPtr<ID2D1GradientStopCollection> collection;
    ComPtr<ID2D1LinearGradientBrush> brush;
    if (FAILED(t->CreateGradientStopCollection(d2dStops, 256, collection.receive()))) return brush;
    t->CreateLinearGradientBrush(D2D1::LinearGradientBrushProperties(from, to), collection.get(), brush.receive());
    return brush;
}

}  // namespace

Colorbar::Colorbar(CWnd* main) : D2DUIStaticView(this, main), mainWindow(main) {
    contentHandler = this;
    backgroundColor = CLR(34, 32, 47);
}

Colorbar::~Colorbar() {
    ClosePopupIfAlive(menu, menuWindow_);
    menu = nullptr;
    ReleasePaletteBrushes();
}

EnvironmentMan& Colorbar::Environment() const { return environment_ ? *environment_ : EnvironmentMan::GetInstance(); }

float Colorbar::DisplayValue(float celsius) const { return DisplayTemperature(celsius, Environment().TEMP_FORMAT); }

void Colorbar::Init(ThermalCamera* cam, CWnd* main) {
    CreateRenderTargets(this);
    camera = cam;
    mainWindow = main;
    ownerWindow = main;
    if (offscreenTarget) BuildPaletteBrushes(offscreenTarget.get());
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
    if (m_hWnd) {
        CRect client;
        GetClientRect(&client);
        barRect = ColorbarRect(ToRectF(client));
        PlacePaletteBrushes();
    }
}

void Colorbar::BuildPaletteBrushes(ID2D1RenderTarget* t) {
    ReleasePaletteBrushes();
    if (!camera || !t) return;
    for (int p = 0; p < kPaletteCount; ++p) {
        for (int reversed = 0; reversed < 2; ++reversed) {
            ComPtr<ID2D1LinearGradientBrush> b =
                MakePaletteBrush(t, camera->PaletteStops(p, reversed), D2D1::Point2F(0, 600), D2D1::Point2F(0, 0));
            camera->ColorbarBrush(p * 2 + reversed) = b.detach();
        }
    }
    brushTarget_ = t;
    paletteBrushesBuilt = 1;
    ++paletteBrushGeneration_;
    PlacePaletteBrushes();
}

ID2D1LinearGradientBrush* Colorbar::BandFill(ID2D1RenderTarget* t, int palette, D2D1_POINT_2F from, D2D1_POINT_2F to) {
    if (!camera || !paletteBrushesBuilt || brushTarget_ != t) return nullptr;
    ComPtr<ID2D1LinearGradientBrush>& fill = bandFills_[palette];
    if (fill) {
        fill->SetStartPoint(from);
        fill->SetEndPoint(to);
        return fill.get();
    }
    // The band shares the bar's stops of the palette: both were made on this target from the same table.
    auto* scale = static_cast<ID2D1LinearGradientBrush*>(camera->ColorbarBrush(palette * 2));
    if (!scale) return nullptr;
    ComPtr<ID2D1GradientStopCollection> stops;
    scale->GetGradientStopCollection(stops.receive());
    if (!stops || FAILED(t->CreateLinearGradientBrush(D2D1::LinearGradientBrushProperties(from, to), stops.get(),
                                                      fill.receive())))
        fill.reset();
    return fill.get();
}

void Colorbar::ReleasePaletteBrushes() {
    for (ComPtr<ID2D1LinearGradientBrush>& fill : bandFills_) fill.reset();
    if (camera) {
        for (int i = 0; i < kPaletteCount * 2; ++i) {
            IUnknown*& b = camera->ColorbarBrush(i);
            if (b) b->Release();
            b = nullptr;
        }
    }
    paletteBrushesBuilt = 0;
    brushTarget_ = nullptr;
}

void Colorbar::PlacePaletteBrushes() {
    if (!paletteBrushesBuilt || !camera) return;
    for (int i = 0; i < kPaletteCount * 2; ++i) {
        IUnknown* b = camera->ColorbarBrush(i);
        if (!b) continue;
        auto* g = static_cast<ID2D1LinearGradientBrush*>(b);
        g->SetStartPoint(D2D1::Point2F(barRect.left, barRect.bottom));
        g->SetEndPoint(D2D1::Point2F(barRect.left, barRect.top));
    }
}

void Colorbar::OnDeviceLost() {
    D2DUIStaticView::OnDeviceLost();
    ReleasePaletteBrushes();
    scaleLayer_.Reset();
    tickLabelLayer_.Reset();
    scalePixels_.Reset();
    composeFailed_ = false;
}

bool Colorbar::HasFrame() const { return camera && camera->SourceOpen() && camera->Frame().Ready(); }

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
        camera->ApplyIsotherm(i, 1);
    }
    if (m_hWnd) Invalidate(FALSE);
}

void Colorbar::OnDraw() {
    if (!offscreenTarget || !brush) return;
    CRect client;
    GetClientRect(&client);
    DrawContent(offscreenTarget.get(), brush.get(), ToRectF(client));
}

void Colorbar::OnPaint() {
    if (composeFailed_) {
        D2DUIStaticView::OnPaint();
        return;
    }
    CPaintDC dc(m_hWnd);
    PaintFrame([this](ID2D1RenderTarget* t) {
        CRect client;
        GetClientRect(&client);
        // The bar repaints with the live frames: composed on the CPU, it costs no Direct2D pass.
        if (ComposePicture(client.Width(), client.Height())) {
            PresentComposed(picture_.Pixels().data(), picture_.Width(), picture_.Height(),
                            size_t(picture_.Width()) * 4);
            return S_OK;
        }
        composeFailed_ = true;
        return DrawFrame(t);
    });
}

bool Colorbar::TickTexts(CString (&texts)[9]) const {
    float levels[257];
    const bool framed = HasFrame() &&
                        camera->Frame().Copy([&](const FrameSlot& slot) { std::memcpy(levels, slot.levels, sizeof levels); });
    const int tempFormat = Environment().TEMP_FORMAT;
    for (int h = 0; h <= 8; ++h) {
        if (framed)
            texts[h].Format(L"%.1f", ColorBarTickValue(levels, h, tempFormat));
        else
            texts[h] = L"0.0";
    }
    return framed;
}

template <class Visit>
void Colorbar::ForEachBand(const Visit& visit) const {
    if (!HasFrame()) return;
    const BandScale s = CurrentScale();
    const ImageSnapshot im = camera->ImageCopy();
    for (const IsothermRecord& r : im.isotherms)
        if (r.config.enabled) visit(r, s);
    if (drawing.editing && drawing.working.config.enabled) visit(drawing.working, s);
}

bool Colorbar::ComposePicture(int width, int height) {
    const PixelRows picture = picture_.Rows(width, height);
    if (!picture.data) return false;
    const RectF client(0.0f, 0.0f, float(width), float(height));
    barRect = ColorbarRect(client);
    int palette = -1, reversed = 0;
    if (camera) {
        const ImageSnapshot im = camera->ImageCopy();
        palette = im.palette.palette;
        reversed = im.palette.reverse ? 1 : 0;
    }
    const bool editFrame = HasFrame() && drawing.editing;
    // The palette's stops are the camera's table: the kept scale is drawn again when the palette is another.
    LayerKey key;
    key.Add(barRect).Add(palette).Add(reversed).Add(editFrame).Add(backgroundColor).Add(camera != nullptr);
    if (camera && palette >= 0 && palette < kPaletteCount) {
        const GradientStop* stops = camera->PaletteStops(palette, reversed);
        for (int i = 0; stops && i < 256; ++i) key.Add(stops[i]);
    }
    const bool kept = scalePixels_.Update(
        ToD2DRect(client), key, true, ToD2DColor(backgroundColor),
        [&](ID2D1RenderTarget* layer, ID2D1SolidColorBrush* b, D2D1_POINT_2F) {
            D2DUIGrid::Draw(layer, b);
            // The scale's brush is made on the layer's own target, from the same table as the pane's.
            ComPtr<ID2D1LinearGradientBrush> scale;
            if (camera && palette >= 0 && palette < kPaletteCount)
                scale = MakePaletteBrush(layer, camera->PaletteStops(palette, reversed),
                                         D2D1::Point2F(barRect.left, barRect.bottom),
                                         D2D1::Point2F(barRect.left, barRect.top));
            DrawScale(layer, b, scale.get(), editFrame);
        });
    if (!kept) return false;
    scalePixels_.PutOnto(picture);

    CString texts[9];
    const bool framed = TickTexts(texts);
    const CString font = framed ? D2DManager::GetInstance().GetFontSlotName(3) : CString(L"Arial");
    IDWriteTextFormat* format = D2DManager::GetInstance().GetTextFormat(font, 15.0f, framed ? 1 : 0, 1, 4);
    for (int h = 0; h <= 8; ++h) {
        const float y = TickY(h);
        BlendPaneText(picture, format, texts[h], kTickColor,
                      D2D1::RectF(barRect.right + 10.0f, y - 15.0f, barRect.right + 60.0f, y + 15.0f));
    }

    ForEachBand([&](const IsothermRecord& r, const BandScale& s) {
        BandFigures(
            r, s, [&](const RectF& at, CLR c, bool) { FillRect(picture, ToD2DRect(at), c); },
            [&](const RectF& at, int pal) {
                if (!camera) return false;
                const GradientStop* stops = camera->PaletteStops(pal, 0);
                if (!stops) return false;
                D2D1_GRADIENT_STOP d2dStops[256];
                ToD2DStops(stops, d2dStops);
                // Bottom to top: the band's rows, each the palette's colour at its middle.
                const int first = int(std::ceil(at.top - 0.5f)), last = int(std::ceil(at.bottom - 0.5f));
                std::vector<uint32_t> rows(size_t(std::max(last - first, 1)));
                GradientColumns(d2dStops, 256,
                                D2D1::LinearGradientBrushProperties(D2D1::Point2F(at.bottom, 0.0f),
                                                                    D2D1::Point2F(at.top, 0.0f)),
                                first, rows);
                FillRectRows(picture, ToD2DRect(at), rows, first);
                return true;
            },
            [&](const RectF& at, CLR c, float width) { StrokeRect(picture, ToD2DRect(at), width, c); });
    });
    return true;
}

void Colorbar::DrawContent(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const RectF& client) {
    barRect = ColorbarRect(client);
    if (camera && (!paletteBrushesBuilt || brushTarget_ != t)) BuildPaletteBrushes(t);
    PlacePaletteBrushes();
    const bool live = HasFrame();
    ID2D1LinearGradientBrush* scale = nullptr;
    int palette = -1, reversed = 0;
    if (camera) {
        const ImageSnapshot im = camera->ImageCopy();
        palette = im.palette.palette;
        reversed = im.palette.reverse ? 1 : 0;
        if (palette >= 0 && palette < kPaletteCount)
            scale = static_cast<ID2D1LinearGradientBrush*>(camera->ColorbarBrush(palette * 2 + reversed));
    }
    const bool editFrame = live && drawing.editing;
    // The palette scale, its frame and the ticks change only with the palette, the size and the drawing mode.
    LayerKey scaleKey;
    scaleKey.Add(barRect).Add(paletteBrushGeneration_).Add(palette).Add(reversed).Add(scale != nullptr).Add(editFrame);
    scaleLayer_.Draw(t, D2D1::RectF(client.left, client.top, barRect.right + 8.0f, client.bottom), scaleKey, false,
                     D2D1::ColorF(0, 0, 0, 0),
                     [&](ID2D1RenderTarget* layer, ID2D1SolidColorBrush* layerBrush, D2D1_POINT_2F) {
                         DrawScale(layer, layerBrush, scale, editFrame);
                     });

    CString texts[9];
    const bool framed = TickTexts(texts);
    const CString font = framed ? D2DManager::GetInstance().GetFontSlotName(3) : CString(L"Arial");
    LayerKey labelKey;
    labelKey.Add(barRect).Add(framed).Add(backgroundColor).AddText(font);
    for (const CString& text : texts) labelKey.AddText(text);
    // The tick labels move only with the levels: drawn again when a text changes. Opaque on the pane's
    // background, which is all there is under them: a transparent target would not take ClearType text.
    tickLabelLayer_.Draw(
        t, D2D1::RectF(barRect.right + 8.0f, client.top, client.right, client.bottom), labelKey, true,
        ToD2DColor(backgroundColor), [&](ID2D1RenderTarget* layer, ID2D1SolidColorBrush* layerBrush, D2D1_POINT_2F o) {
            layerBrush->SetColor(ToD2DColor(kTickColor));
            for (int h = 0; h <= 8; ++h) {
                const float y = TickY(h);
                DrawCachedCaption(layer, layerBrush, tickLabels_, texts[h], font, 15.0f, framed ? 1 : 0, 1, 4,
                                  D2D1::RectF(barRect.right + 10.0f - o.x, y - 15.0f - o.y, barRect.right + 60.0f - o.x,
                                              y + 15.0f - o.y));
            }
        });
    b->SetOpacity(1.0f);
    ForEachBand([&](const IsothermRecord& r, const BandScale& s) { DrawBand(t, b, r, s); });
}

float Colorbar::TickY(int h) const { return barRect.bottom - float(h) * (barRect.bottom - barRect.top) / 8.0f; }

void Colorbar::DrawScale(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, ID2D1LinearGradientBrush* scale,
                         bool editFrame) {
    const D2D1_RECT_F bar = ToD2DRect(barRect);
    if (scale) {
        t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
        t->FillRectangle(bar, scale);
        t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    }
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
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
}

template <class FillSolid, class FillPalette, class Stroke>
void Colorbar::BandFigures(const IsothermRecord& r, const BandScale& s, const FillSolid& fillSolid,
                           const FillPalette& fillPalette, const Stroke& stroke) const {
    RectF rect;
    if (!BandRect(r.config, s, rect)) return;
    const CLR colour(int(r.config.color));
    const int pal = int(r.config.paletteIndex);
    if (!(r.config.usePalette && pal >= 0 && pal < kPaletteCount && fillPalette(rect, pal)))
        fillSolid(rect, colour, false);
    if (&r == &drawing.working) return;
    const int index = int(r.index);
    auto outline = [&](const RectF& area, bool fill) {
        if (fill) fillSolid(area, colour, true);
        stroke(area, kHighlight, 3.0f);
    };
    if (index == hover.top)
        outline(RectF(rect.left, rect.top, rect.right, rect.top + 8.0f), true);
    else if (index == hover.bottom)
        outline(RectF(rect.left, rect.bottom - 8.0f, rect.right, rect.bottom), true);
    else if (index == hover.body)
        outline(rect, false);
}

void Colorbar::DrawBand(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const IsothermRecord& r, const BandScale& s) {
    // The band's body antialiased; the hover outlines and their fills on whole pixels.
    auto solid = [&](const RectF& at, CLR c, bool aliased) {
        if (aliased) t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
        b->SetColor(ToD2DColor(c));
        b->SetOpacity(1.0f);
        t->FillRectangle(ToD2DRect(at), b);
        t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    };
    auto palette = [&](const RectF& at, int pal) {
        ID2D1LinearGradientBrush* fill =
            BandFill(t, pal, D2D1::Point2F(at.left, at.bottom), D2D1::Point2F(at.left, at.top));
        if (fill) t->FillRectangle(ToD2DRect(at), fill);
        return fill != nullptr;
    };
    auto stroke = [&](const RectF& at, CLR c, float width) {
        t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
        b->SetColor(ToD2DColor(c));
        t->DrawRectangle(ToD2DRect(at), b, width);
        t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    };
    BandFigures(r, s, solid, palette, stroke);
}

void Colorbar::OnSize(UINT, int cx, int cy) {
    barRect = ColorbarRect(RectF(0.0f, 0.0f, float(cx), float(cy)));
    PlacePaletteBrushes();
    ResizeTargets(cx, cy);
    Recalc();
    Invalidate(FALSE);
    Default();
}

bool Colorbar::DragStep(float y) {
    if (!camera) return false;
    const BandScale s = CurrentScale();
    const int i = grabbedTop >= 0 ? grabbedTop : grabbedBottom >= 0 ? grabbedBottom : draggedBody;
    if (i < 0 || i >= kIsothermCount) return false;
    camera->EditIsotherm(i, [&](IsothermRecord& record) {
        EngineIsothermConfigV2& iso = record.config;
        if (grabbedTop >= 0 || grabbedBottom >= 0) {
            const BandEdge now = MoveEdge(iso, grabbedTop >= 0 ? BandEdge::Top : BandEdge::Bottom, y, s);
            grabbedTop = now == BandEdge::Top ? i : -1;
            grabbedBottom = now == BandEdge::Bottom ? i : -1;
            hover.top = grabbedTop;
            hover.bottom = grabbedBottom;
        } else {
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
        const int i = grabbedTop >= 0 ? grabbedTop : grabbedBottom >= 0 ? grabbedBottom : draggedBody;
        // Applied live without a save: the settings file is written once, at the release.
        if (DragStep(p.y)) camera->ApplyIsotherm(i, 0);
        Invalidate(FALSE);
        return;
    }
    if (draggedBody >= 0) return;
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
        if (!s.Usable()) return;
        drawing.Press(float(point.y), s);
        SetCapture();
        Invalidate(FALSE);
        return;
    }
    if (!HasFrame()) return;
    RectF band;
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
    SetCapture();
}

void Colorbar::OnLButtonUp(UINT flags, CPoint point) {
    // Ours first: the static view's handling releases the capture, which would end the grab unapplied.
    if (camera && drawing.editing) {
        // Only a drawing this bar started with a press ends here.
        if (drawing.working.config.enabled) {
            drawing.Follow(float(point.y), CurrentScale());
            NormalizeIsotherm(drawing.working.config, CurrentScale());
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
    if (camera && i >= 0 && i < kIsothermCount) camera->ApplyIsotherm(i, 1);
    D2DUIStaticView::OnCaptureChanged(window);
}

void Colorbar::OnRButtonUp(UINT, CPoint point) {
    if (drawing.editing) {
        if (::GetCapture() == m_hWnd) ReleaseCapture();
        if (mainWindow && mainWindow->m_hWnd)
            ::PostMessageW(mainWindow->m_hWnd, WM_ISOTHERM_COMMAND, kIsothermCancel, 0);
        return;
    }
    if (hover.body < 0 || !HasFrame()) return;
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
