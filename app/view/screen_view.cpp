// Winsock before windows.h: the camera header needs it.
#include <winsock2.h>

#include "app/view/screen_view.h"

#include "app/camera/published_frame.h"
#include "app/camera/thermal_camera.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/file_helper.h"
#include "app/foundation/my_helper.h"
#include "app/view/roi/roi_man.h"
#include "app/view/view_picture.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

ScreenView::ScreenView() {
    contentHandler = this;
    logoPath = FileHelper::GetModuleFolderPath(L"logo.png");
}

ScreenView::~ScreenView() {
    DebugTrace(L"[ %s ] start", L"ScreenView::~ScreenView");
    effects_.CloseAll();
    logo_.reset();
    DebugTrace(L"[ %s ] end", L"ScreenView::~ScreenView");
}

void ScreenView::Init(ThermalCamera* camera, ROIMan* roiMan, CWnd* mainWindow) {
    CreateRenderTargets(this);
    camera_ = camera;
    roiMan_ = roiMan;
    mainWindow_ = mainWindow;
    contentHandler = this;
    RecalcScales();
    DWORD attributes = GetFileAttributesW(logoPath);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    LoadLogo();
    if (!logo_) return;
    effects_.target = m_hWnd;
    EffectItem* fade = effects_.Find(kLogoEffectId);
    if (!fade) fade = effects_.CreateEffect(kLogoEffectId, 500, 1000);
    if (fade && !fade->running) effects_.Start(kLogoEffectId);
}

void ScreenView::LoadLogo() {
    if (logo_ || logoPath.IsEmpty()) return;
    ID2D1RenderTarget* target =
        offscreenTarget ? static_cast<ID2D1RenderTarget*>(offscreenTarget.get()) : WindowTarget();
    if (!target) return;
    DWORD attributes = GetFileAttributesW(logoPath);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    D2DManager::GetInstance().LoadBitmapFromFile(target, logoPath, logo_.receive());
}

void ScreenView::OnDeviceLost() {
    D2DUIImageView::OnDeviceLost();
    // Made on the lost target: made again at the next idle paint.
    logo_.reset();
    figures_.Reset();
    modeBanner_.Reset();
}

void ScreenView::Reset() {
    overlays_.Reset();
    figures_.Invalidate();
    EndPanning();
    geometry_.zoomed = 0;
    geometry_.level = 1;
    RecalcScales();
    createPressed_ = 0;
    if (effects_.Find(kLogoEffectId)) effects_.Start(kLogoEffectId);
    ClearImage();
}

void ScreenView::SetImageSize(int width, int height, int channels) {
    // Sizes and scales only: the picture is composed on the CPU, the target keeps no bitmap of the frame.
    imageWidth = width;
    imageHeight = height;
    imageChannels = channels;
    UpdateScale();
    geometry_.imageWidth = width;
    geometry_.imageHeight = height;
    RecalcScales();
}

void ScreenView::RecalcScales() {
    float w = 0.0f, h = 0.0f;
    if (m_hWnd) {
        CRect client;
        GetClientRect(&client);
        w = static_cast<float>(client.Width());
        h = static_cast<float>(client.Height());
    }
    ::RecalcScales(geometry_, w, h);
}

void ScreenView::SetDrawingMode(int mode) { overlays_.SetDrawingMode(mode); }

PointF ScreenView::ScreenToImage(PointF client, const RectF* override, bool clamp) const {
    return ::ScreenToImage(geometry_, client, override, clamp);
}

PointF ScreenView::ImageToScreen(PointF image) const { return ::ImageToScreen(geometry_, image); }

RectF ScreenView::ImageRectToScreen(const RectF& image) const { return ::ImageRectToScreen(geometry_, image); }

RectF ScreenView::ClientRectF() const { return RectF(0.0f, 0.0f, geometry_.clientWidth, geometry_.clientHeight); }

void ScreenView::SetZoomRect(const RectF& rect) {
    if (!geometry_.zoomed) return;
    RectF whole(0.0f, 0.0f, static_cast<float>(geometry_.imageWidth), static_cast<float>(geometry_.imageHeight));
    geometry_.zoomRect = MyHelper::FitRectInside(rect, whole);
    // The handles follow the shown part at once, as they do for the view's own pan.
    if (roiMan_) roiMan_->RelayoutAll();
    if (m_hWnd) Invalidate(FALSE);
}

bool ScreenView::HasFrame() const {
    return camera_ && camera_->SourceOpen() && camera_->Frame().Ready();
}

void ScreenView::PaintIdle(ID2D1RenderTarget* t) {
    ID2D1SolidColorBrush* b = BeginOffscreen(t, brush, CLR(0, 0, 0));
    LoadLogo();
    float value = 0.0f;
    if (EffectItem* fade = effects_.Find(kLogoEffectId)) value = static_cast<float>(fade->value.load());
    OverlayFrame f;
    f.target = t;
    f.brush = b;
    f.client = ClientRectF();
    f.geometry = &geometry_;
    f.camera = camera_;
    if (logo_ && b) overlays_.DrawIdleLogo(f, logo_.get(), value);
    t->EndDraw();
}

void ScreenView::OnDraw() {
    lastPaint_ = GetTickCount();
    ID2D1RenderTarget* t = offscreenTarget.get();
    if (!t) return;
    // The frame stays as it is for the whole paint: image, markers and readouts show the same one. A closed source
    // shows none, whatever was published last.
    const FramePin frame = camera_ && camera_->SourceOpen() ? camera_->Frame().Pin() : FramePin();
    if (!frame || imageWidth <= 0 || imageHeight <= 0) {
        PaintIdle(t);
        return;
    }
    ComposePicture(frame.get(), frame->display.get());
    if (picture_.Pixels().empty()) return;
    PresentComposed(picture_.Pixels().data(), picture_.Width(), picture_.Height(), size_t(picture_.Width()) * 4);
    CountPresent(frame.get());
}

void ScreenView::CountPresent(const FrameSlot* frame) {
    // A slot written again is another frame; the same slot and write is the picture on show painted again.
    const uint32_t write = frame->sequence.load(std::memory_order_relaxed);
    if (frame != presentedSlot_ || write != presentedWrite_) ++presentedFrames_;
    presentedSlot_ = frame;
    presentedWrite_ = write;
    // Once a second for a debugger that watches the program, never the log: how many frames this view put on the
    // window, beside the camera's own counts (a benchmark of the live program reads both).
    const DWORD tick = GetTickCount();
    if (tick - presentsTick_ >= 1000 && IsDebuggerPresent()) {
        presentsTick_ = tick;
        DebugTrace(L"< ScreenView > presents at %u ms: new frames %I64u", unsigned(tick),
                   static_cast<unsigned long long>(presentedFrames_));
    }
}

void ScreenView::ComposePicture(const FrameSlot* frame, const uint8_t* display) {
    CRect clientRect;
    if (m_hWnd) GetClientRect(&clientRect);
    const PixelRows picture = picture_.Rows(clientRect.Width(), clientRect.Height());
    if (!picture.data) return;
    const int w = picture.width, h = picture.height;
    ScaleToView(display, geometry_, picture);

    OverlayFrame f;
    f.client = ClientRectF();
    f.geometry = &geometry_;
    f.camera = camera_;
    f.slot = frame;
    f.picture = picture;
    // The labels and the extremes' markers first: they follow the values, the kept figures do not.
    std::vector<PlacedSprite> labels;
    std::vector<ROIExtremeMarks> extremes;
    LayerKey key;
    const bool roiFigures = roiMan_ && roiMan_->GatherROILabels(labels, extremes, key, frame);
    overlays_.AppendLayerKey(f, key);
    const bool grid = geometry_.gridLevel > 0 && geometry_.level >= geometry_.gridLevel;
    const RectF& z = geometry_.zoomRect;
    key.Add(geometry_.zoomed).Add(geometry_.level).Add(z.left).Add(z.top).Add(z.right).Add(z.bottom).Add(grid);
    // The grid shows the frame's values: drawn again with every paint while it shows.
    if (grid) figures_.Invalidate();
    // A layer the pane's size with nothing on it would still cost a Direct2D drawing at every new size, and a blend
    // at every frame.
    if (!grid && !roiFigures)
        figures_.Reset();
    else
        figures_.Update(D2D1::RectF(0.0f, 0.0f, float(w), float(h)), key, false, D2D1::ColorF(0, 0, 0, 0),
                        [&](ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, D2D1_POINT_2F) {
            const OverlayFrame layer = f.On(t, b);
            if (grid) overlays_.DrawPixelGrid(layer);
            if (roiMan_) roiMan_->DrawROIFigures(t, b);
        });
    overlays_.DrawAlarmEffect(f);
    figures_.PutOnto(picture);
    for (const ROIExtremeMarks& marks : extremes) {
        FillExtremeMarker(picture, marks.hottest, true);
        FillExtremeMarker(picture, marks.coldest, false);
    }
    for (const PlacedSprite& label : labels) BlendSprite(picture, label);
    overlays_.DrawHotColdMarkers(f);
    POINT cursor;
    if (m_hWnd && GetCursorPos(&cursor) && ::ScreenToClient(m_hWnd, &cursor) && cursor.x >= 0 && cursor.y >= 0 &&
        cursor.x < w && cursor.y < h)
        overlays_.DrawCursorTemp(f, {static_cast<float>(cursor.x), static_cast<float>(cursor.y)});
    // The banner of a drawing under way lies over everything, the ROIs' labels included: it says what a press does
    // now and how to leave.
    const int mode = overlays_.GetDrawingMode();
    if (mode != 0 && mode != 1) return;
    LayerKey bannerKey;
    bannerKey.Add(mode);
    // Only the rows down to the banner's foot: a layer the pane's size would be kept for a box in its corner. It
    // still starts at the pane's corner, so its text is drawn untranslated, as the pane would draw it. The text is
    // measured once for the mode and size, as the layer is drawn once for them.
    if (bannerFoot_.mode != mode || bannerFoot_.width != w || bannerFoot_.height != h) {
        const RectF box = overlays_.ModeBoxArea(f.client);
        bannerFoot_ = {mode, w, h, std::clamp(std::ceil(box.bottom) + 1.0f, 1.0f, float(h))};
    }
    modeBanner_.Update(D2D1::RectF(0.0f, 0.0f, float(w), bannerFoot_.foot), bannerKey, false, D2D1::ColorF(0, 0, 0, 0),
                       [&](ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, D2D1_POINT_2F) {
        overlays_.DrawModeBox(f.On(t, b));
    });
    modeBanner_.PutOnto(picture);
}

BOOL ScreenView::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN) {
        if (msg->wParam == VK_DELETE && roiMan_ && roiMan_->GetSelectedROI() >= 0) roiMan_->DeleteSelected();
        if (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) return TRUE;
    }
    return CWnd::PreTranslateMessage(msg);
}

void ScreenView::OnSize(UINT, int cx, int cy) {
    RecalcScales();
    if (roiMan_) roiMan_->RelayoutAll();
    ResizeTargets(cx, cy);
    UpdateScale();
    Default();
}

BOOL ScreenView::OnMouseWheel(UINT flags, short delta, CPoint point) {
    if (flags != 0 || !HasFrame()) return static_cast<BOOL>(Default());
    POINT p = point;
    ::ScreenToClient(m_hWnd, &p);
    WheelZoom(geometry_, {static_cast<float>(p.x), static_cast<float>(p.y)}, delta);
    const RectF& z = geometry_.zoomRect;
    DebugTrace(L"level[%d], value[%f], w[%f], h[%f], l[%f], t[%f], r[%f], b[%f]", geometry_.level,
               double(ZoomValue(geometry_.level)), double(z.right - z.left), double(z.bottom - z.top), double(z.left),
               double(z.top), double(z.right), double(z.bottom));
    if (roiMan_) roiMan_->RelayoutAll();
    // Only the minimap shows the zoom besides this view; the other panes and the charts stay as they are.
    if (zoomFollower_) zoomFollower_();
    Invalidate(FALSE);
    return static_cast<BOOL>(Default());
}

void ScreenView::OnMButtonDown(POINT point) {
    if (!BeginPan(geometry_, {static_cast<float>(point.x), static_cast<float>(point.y)})) return;
    SetCapture();
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
}

void ScreenView::EndPanning() {
    if (!geometry_.panning) return;
    EndPan(geometry_);
    if (m_hWnd && ::GetCapture() == m_hWnd) ReleaseCapture();
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

void ScreenView::OnMButtonUp() { EndPanning(); }

void ScreenView::OnCaptureChanged(CWnd* window) {
    // A pan whose capture went elsewhere is over; it must not carry on with the next press.
    if (geometry_.panning && (!window || window->m_hWnd != m_hWnd)) EndPan(geometry_);
    Default();
}

void ScreenView::OnMouseMove(UINT flags, CPoint point) {
    if (!HasFrame()) return;
    if (geometry_.panning) {
        PanTo(geometry_, {static_cast<float>(point.x), static_cast<float>(point.y)});
        if (roiMan_) roiMan_->RelayoutAll();
    }
    if (roiMan_) roiMan_->OnMouseMove(flags, point);
    // A ROI being drawn follows the pointer in ways its record does not show yet.
    if (roiMan_ && (roiMan_->IsDrawing() || roiMan_->IsPlacing())) figures_.Invalidate();
    Invalidate(FALSE);
    StartMouseTracking(tracking, m_hWnd);
    Default();
}

void ScreenView::OnLButtonDown(UINT, CPoint point) {
    figures_.Invalidate();
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(point)) SetFocus();
    if (roiMan_) {
        createPressed_ = roiMan_->IsDrawing() || roiMan_->IsPlacing();
        roiMan_->OnLButtonDown(point);
    }
    Invalidate(FALSE);
    Default();
}

void ScreenView::OnLButtonUp(UINT, CPoint point) {
    figures_.Invalidate();
    if (roiMan_) {
        if (roiMan_->IsDrawing() || roiMan_->IsPlacing()) {
            // Only a press that reached this view ends a drawing: a release dragged in from elsewhere does not.
            if (createPressed_)
                if (_roi_obejct_interface_* o = roiMan_->Object(0)) o->OnCreateEnd(roiMan_->WorkingRecord(), point);
        } else if (int s = roiMan_->GetSelectedROI(); IsUserROIIndex(s) && camera_) {
            if (_roi_obejct_interface_* o = roiMan_->Object(s); o && roiMan_->SlotRecord(s))
                o->OnRelease(*roiMan_->SlotRecord(s), point);
        }
    }
    // The release ends whatever the press began. A drawing given up with Escape during the drag never saw
    // its end, and its capture would keep every later click of the program in this view.
    if (!geometry_.panning && ::GetCapture() == m_hWnd) ReleaseCapture();
    createPressed_ = 0;
    Invalidate(FALSE);
    Default();
}

void ScreenView::OnRButtonDown(UINT, CPoint point) {
    figures_.Invalidate();
    if (roiMan_) roiMan_->OnRButtonDown(point);
    Invalidate(FALSE);
    Default();
}

void ScreenView::OnRButtonUp(UINT, CPoint point) {
    figures_.Invalidate();
    if (roiMan_) {
        bool cancel = false;
        if (roiMan_->IsDrawing()) {
            _roi_obejct_interface_* o = roiMan_->Object(0);
            cancel = !o || o->OnCreateRButtonUp(roiMan_->WorkingRecord(), point) == 0;
        } else if (roiMan_->IsPlacing()) {
            cancel = true;
        }
        if (cancel) {
            if (::GetCapture() == m_hWnd) ReleaseCapture();
            if (mainWindow_ && mainWindow_->m_hWnd)
                ::PostMessageW(mainWindow_->m_hWnd, WM_ROI_COMMAND, kROICmdEndDrawing, 0);
        }
    }
    Invalidate(FALSE);
    Default();
}

BOOL ScreenView::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
    if (hitTest == HTCLIENT && roiMan_ && (roiMan_->IsDrawing() || roiMan_->IsPlacing())) {
        SetCursor(LoadCursorW(nullptr, IDC_CROSS));
        return TRUE;
    }
    return static_cast<BOOL>(Default());
}

bool ScreenView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_MBUTTONDOWN:
            if (!HasFrame()) {
                result = 0;
                return true;
            }
            OnMButtonDown({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            result = Default();
            return true;
        case WM_MBUTTONUP:
            // Always ends a pan, even when the source has gone meanwhile: the capture must not stay.
            OnMButtonUp();
            result = HasFrame() ? Default() : 0;
            return true;
        case WM_EFFECT:
            if (wParam == 0 || wParam == 2) Invalidate(FALSE);
            result = 0;
            return true;
        default: return D2DUIImageView::OnMessage(message, wParam, lParam, result);
    }
}
