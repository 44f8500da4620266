/*
 * Composes one exported picture or video frame from a copy of the published camera frame and hands
 * out its pixel rows. Prepare has to succeed first: it fixes the sensor and picture sizes and lays
 * canvas_ over picture_'s rows. Compose then copies the frame and ComposeCopy reads the settings,
 * works out layout and scale, and goes on to ComposeVideo or, for a still, through ComposePart to
 * DrawPicture. The drawing helpers share surface_, the part being drawn, so Target, Brush and
 * SetColor work only while one is set. ReadPixels gives the finished rows to a writer.
 */
#include <winsock2.h>

#include "app/camera/outputs/frame_composer.h"

#include "app/camera/outputs/compose_d2d.h"

#include "app/camera/published_frame.h"
#include "app/d2dui/d2d_manager.h"
#include "app/figures/image_label.h"
#include "app/figures/marker_figure.h"
#include "app/foundation/environment.h"

#include <cmath>
#include <cstring>

// The buffer is sized before the slot is read, so the callback only copies memory. Each write in
// it is a plain overwrite: a repeated run would leave nothing of an earlier one. A 640 x 480
// sensor takes 640 * 480 * 4 = 1,228,800 bytes.
bool CopyFrameForComposition(ThermalCamera& camera, FrameCopy& copy) {
    const uint32_t w = camera.Width(), h = camera.Height();
    if (w == 0 || h == 0 || size_t(w) * h > kMaxPixels) return false;
    copy.width = w;
    copy.height = h;
    copy.display.resize(size_t(w) * h * 4);
    return camera.Frame().Copy([&](const FrameSlot& slot) {
        copy.frameNumber = slot.frameNumber;
        std::memcpy(copy.display.data(), slot.display.get(), copy.display.size());
        std::memcpy(copy.levels, slot.levels, sizeof(copy.levels));
        copy.whole = slot.rois[0].stats;
        for (int i = 0; i < kROISlotCount; ++i) copy.rois[i] = slot.rois[i].stats;
    });
}

// Without an environment of its own the composer uses the shared one. Camera and environment are
// held by reference and must outlive it.
FrameComposer::FrameComposer(ThermalCamera& camera, bool video, EnvironmentMan* environment)
    : camera_(camera),
      video_(video),
      environment_(environment ? *environment : EnvironmentMan::GetInstance()) {}

FrameComposer::~FrameComposer() { Release(); }

// The resources made on the target go before the target itself. Key -1 matches no palette key,
// which are 0 and up, so the next gradient brush is made afresh.
void FrameComposer::Surface::Release() {
    gradientBrush.reset();
    gradientKey = -1;
    gradients.clear();
    image.reset();
    brush.reset();
    target.reset();
}

// canvas_ is only a view of picture_'s rows: releasing it frees no pixels but makes Ready false
// until the next successful Prepare.
void FrameComposer::Release() {
    for (KeptPart* part : {&whole_, &bar_, &marks_}) {
        part->surface.Release();
        part->layer.Reset();
    }
    canvas_.release();
    surface_ = nullptr;
}

bool FrameComposer::Ready() const { return !canvas_.empty(); }

// Releasing first means that a failure further down leaves the composer not ready instead of ready
// with the old size. A changed picture or sensor size takes effect only here.
bool FrameComposer::Prepare() {
    Release();
    D2DManager& d2d = D2DManager::GetInstance();
    if (!d2d.d2dFactory || !d2d.wicFactory) return false;
    sensorWidth_ = camera_.Width();
    sensorHeight_ = camera_.Height();
    if (sensorWidth_ == 0 || sensorHeight_ == 0) return false;
    OutputSizeFor(environment_.IMG_SIZE, sensorWidth_, sensorHeight_, width_, height_);
    // Room for the display copy is taken now, so that the first Compose need not allocate it.
    frame_.display.reserve(size_t(sensorWidth_) * sensorHeight_ * 4);
    const PixelRows rows = picture_.Rows(width_, height_);
    if (!rows.data) return false;
    // The matrix wraps the rows without copying them, so what is drawn on canvas_ lands in
    // picture_, which keeps ownership. The stride is passed because a row may be longer than width
    // * 4 bytes.
    canvas_ = cv::Mat(rows.height, rows.width, CV_8UC4, rows.data, rows.stride);
    return true;
}

// The failure mark is cleared before the copy: a false for want of a frame must not look like a
// failed drawing left from the last picture.
bool FrameComposer::Compose() {
    drawFailed_ = false;
    if (!CopyFrameForComposition(camera_, frame_)) return false;
    return ComposeCopy(frame_);
}

// The surface has one brush for all solid colours, so the colour holds until the next call and has
// to be set before each drawing that depends on it. Full opacity is set each time; 200 becomes 200
// / 255, about 0.78.
void FrameComposer::SetColor(uint8_t r, uint8_t g, uint8_t b) {
    surface_->brush->SetColor(D2D1::ColorF(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f));
}

// Before Prepare this answers true without drawing, so true alone does not promise pixels;
// ReadPixels answers false in that state. A false with DrawFailed unset means that the frame did
// not fit the prepared size.
bool FrameComposer::ComposeCopy(const FrameCopy& frame) {
    drawFailed_ = false;
    if (!Ready()) return true;
    // A sensor size that changed since Prepare leaves the image bitmap the wrong size.
    if (frame.width != sensorWidth_ || frame.height != sensorHeight_) return false;
    // The values are matched to the fields of Settings by position, so both orders must change
    // together. Reading them once keeps a setting changed midway from splitting one picture
    // between two states.
    Settings s{environment_.IMG_INC_TIMESTAMP, environment_.IMG_TIMESTAMP_LOC, environment_.IMG_INC_COLORBAR,
               environment_.IMG_INC_INDICATOR, environment_.IMG_INC_ROI,       environment_.TIMESTAMP_FORMAT,
               environment_.TEMP_FORMAT,       environment_.GetTempUnit()};
    const ComposeLayout layout = LayoutFor(width_, height_, s.colorBar != 0, s.timestamp != 0, s.timestampLocation);
    // The image region's right and bottom edges serve as its width and height, which holds only
    // while it starts at (0, 0). A region 1280 wide over a 640 wide sensor gives 2, so sensor
    // column 100 is drawn at 200.
    scaleX_ = layout.image.right / float(sensorWidth_);
    scaleY_ = layout.image.bottom / float(sensorHeight_);
    if (video_) return ComposeVideo(frame, s, layout);
    // Nothing of a picture is kept for the next one: its layer is drawn anew.
    canvas_.setTo(cv::Scalar(0, 0, 0, 255));
    // The part is always redrawn, so the empty key decides nothing. The drawing borrows the frame,
    // settings and layout by reference and must run before this call returns.
    const bool drawn = ComposePart(whole_, cv::Rect(0, 0, width_, height_), LayerKey(), true,
                                   [&] { DrawPicture(frame, s, layout); });
    // An unfinished drawing makes no picture.
    if (!drawn) drawFailed_ = true;
    // DrawPicture returns nothing and reports a failure through drawFailed_, while ComposePart
    // reports by its result; the picture counts only when both are good.
    return drawn && !drawFailed_;
}

// The order of drawing is the order of stacking: image, colour bar, ROIs, markers, then the time
// stamp over them all.
void FrameComposer::DrawPicture(const FrameCopy& frame, const Settings& s, const ComposeLayout& layout) {
    ID2D1RenderTarget* rt = Target();
    // Texts as a target of the picture's own draws them; a transparent layer starts in grey-scale.
    rt->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_DEFAULT);
    // Opaque black fills whatever the parts below leave uncovered.
    rt->Clear(D2D1::ColorF(0.0f, 0.0f, 0.0f, 1.0f));
    halvex::ComPtr<ID2D1Bitmap>& image = surface_->image;
    // The bitmap is made only when the surface has none, at the sensor's size; its pixels are
    // replaced for each drawing. Its alpha is ignored, so the fourth byte of a display pixel
    // cannot make the image transparent.
    if (!image) {
        const D2D1_BITMAP_PROPERTIES imageProps = D2D1::BitmapProperties(
            D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE), 96.0f, 96.0f);
        const HRESULT hr =
            rt->CreateBitmap(D2D1::SizeU(sensorWidth_, sensorHeight_), nullptr, 0, &imageProps, image.receive());
        if (FAILED(hr)) {
            LogD2DFailure(L"CreateBitmap", hr);
            drawFailed_ = true;
            return;
        }
    }
    image->CopyFromMemory(nullptr, frame.display.data(), sensorWidth_ * 4);
    const D2D1_RECT_F imageRect = ToD2D(layout.image);
    rt->DrawBitmap(image.get(), &imageRect, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
    if (layout.hasBar) {
        SetColor(50, 50, 50);
        const D2D1_RECT_F band = ToD2D(layout.bar);
        rt->FillRectangle(&band, Brush());
        DrawColorBar(layout.bar, frame, s);
    }
    if (s.roi) {
        CopyROIs();
        DrawROIs(layout.image, frame, s);
    }
    if (s.indicator) DrawMarkers(frame, layout.image, s);
    if (layout.hasStamp) {
        if (layout.stampBand) {
            SetColor(50, 50, 50);
            const D2D1_RECT_F band = ToD2D(layout.stamp);
            rt->FillRectangle(&band, Brush());
        }
        DrawTimestamp(layout.stamp, s);
    }
}

// Gives the surface's one gradient brush, running from the palette's first stop at bottomY to its
// last at topY. The surface owns it and a call for another palette replaces it, so it has to be
// used before the next call. Null means a bad palette or a failed creation, and the callers then
// leave out the fill.
ID2D1LinearGradientBrush* FrameComposer::GradientBrush(int palette, int reversed, float bottomY, float topY) {
    if (palette < 0 || palette >= kPaletteCount) return nullptr;
    // Each palette has two keys, one per direction: palette 3 is 6 as it stands and 7 reversed.
    const int key = palette * 2 + (reversed ? 1 : 0);
    // The lookup adds an empty entry on first use. A failure below leaves it empty, so the next
    // call tries again.
    halvex::ComPtr<ID2D1GradientStopCollection>& stops = surface_->gradients[key];
    if (!stops) {
        const GradientStop* source = camera_.PaletteStops(palette, reversed ? 1 : 0);
        if (!source) return nullptr;
        // The camera's stops must number at least 256, since that many are read without a count.
        D2D1_GRADIENT_STOP d2dStops[256];
        for (int j = 0; j < 256; ++j) {
            d2dStops[j].position = source[j].position;
            d2dStops[j].color =
                D2D1::ColorF(source[j].color[0], source[j].color[1], source[j].color[2], source[j].color[3]);
        }
        if (FAILED(Target()->CreateGradientStopCollection(d2dStops, 256, D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP,
                                                          stops.receive())))
            return nullptr;
    }
    const D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES line =
        D2D1::LinearGradientBrushProperties(D2D1::Point2F(0.0f, bottomY), D2D1::Point2F(0.0f, topY));
    const D2D1_BRUSH_PROPERTIES props = D2D1::BrushProperties(1.0f);
    // The same palette only has its end points moved, which saves making a brush. A failed
    // creation leaves the brush empty while the key still names the former palette, hence the
    // second test.
    if (surface_->gradientKey != key || !surface_->gradientBrush) {
        surface_->gradientBrush.reset();
        if (FAILED(Target()->CreateLinearGradientBrush(&line, &props, stops.get(), surface_->gradientBrush.receive())))
            return nullptr;
        surface_->gradientKey = key;
    } else {
        surface_->gradientBrush->SetStartPoint(line.startPoint);
        surface_->gradientBrush->SetEndPoint(line.endPoint);
    }
    return surface_->gradientBrush.get();
}

// With labels false the band is drawn without its captions, which are then left to the caller.
// Isotherm bands come last so that they cover the gradient.
void FrameComposer::DrawColorBar(const LayoutRect& band, const FrameCopy& frame, const Settings& s, bool labels) {
    ID2D1RenderTarget* rt = Target();
    const LayoutRect bar = ColorBarRect(band);
    // Palette and direction come from one snapshot, so they belong together even if the user
    // changes them meanwhile.
    const ImageSnapshot im = camera_.ImageCopy();
    const int palette = im.palette.palette, reversed = im.palette.reverse;
    const D2D1_RECT_F barRect = ToD2D(bar);
    if (ID2D1LinearGradientBrush* gradient = GradientBrush(palette, reversed, bar.bottom, bar.top))
        rt->FillRectangle(&barRect, gradient);
    // Without antialiasing the outline and ticks stay sharp instead of spreading over two pixel
    // rows. The mode belongs to the target and is set back below, or the ROIs and markers drawn
    // later would come out jagged.
    rt->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    SetColor(255, 255, 255);
    rt->DrawRectangle(&barRect, Brush(), 1.0f, nullptr);
    SetColor(200, 200, 200);
    // Nine ticks bound eight equal steps in i, both ends included.
    for (int i = 0; i <= 8; ++i) {
        const float y = ColorBarTickY(bar, i);
        rt->DrawLine(D2D1::Point2F(band.left + 22.0f, y), D2D1::Point2F(band.left + 25.0f, y), Brush(), 1.0f, nullptr);
    }
    rt->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    if (labels) {
        for (int i = 0; i <= 8; ++i) DrawBarLabel(BarLabelFor(band, frame, s, i));
    }
    DrawIsotherms(bar);
}

// The box reaches 15 above and below its tick, so a tick at y = 100 gets a box from 85 to 115. The
// count given to swprintf must match the size of BarLabel's text.
FrameComposer::BarLabel FrameComposer::BarLabelFor(const LayoutRect& band, const FrameCopy& frame, const Settings& s,
                                                   int i) {
    BarLabel label;
    const float y = ColorBarTickY(ColorBarRect(band), i);
    swprintf(label.text, 32, L"%.1f", double(ColorBarTickValue(frame.levels, i, s.tempFormat)));
    label.box = LayoutRect{band.left + 30.0f, y - 15.0f, band.left + 70.0f, y + 15.0f};
    return label;
}

IDWriteTextFormat* FrameComposer::BarLabelFormat() {
    return D2DManager::GetInstance().GetTextFormat(L"Arial", 15.0f, 0, 1, 4);
}

void FrameComposer::DrawBarLabel(const BarLabel& label) {
    IDWriteTextFormat* format = BarLabelFormat();
    if (!format) return;
    SetColor(kBarLabelGrey, kBarLabelGrey, kBarLabelGrey);
    const D2D1_RECT_F box = ToD2D(label.box);
    Target()->DrawText(label.text, UINT32(wcslen(label.text)), format, &box, Brush(), D2D1_DRAW_TEXT_OPTIONS_NONE,
                       DWRITE_MEASURING_MODE_NATURAL);
}

// The AGC range low to high is what the bar spans, and an isotherm with no part on it is skipped.
// Where bands overlap, the later record covers the earlier.
void FrameComposer::DrawIsotherms(const LayoutRect& bar) {
    const ImageSnapshot im = camera_.ImageCopy();
    const float low = im.agc.low, high = im.agc.high;
    ID2D1RenderTarget* rt = Target();
    for (const IsothermRecord& record : im.isotherms) {
        const EngineIsothermConfigV2& iso = record.config;
        if (!iso.enabled) continue;
        float top = 0, bottom = 0;
        if (!IsothermBandOnBar(iso, bar, low, high, top, bottom)) continue;
        const D2D1_RECT_F band = D2D1::RectF(bar.left, top, bar.right - 1.0f, bottom);
        if (iso.usePalette) {
            // The gradient runs over the band's own height, not the bar's, so even a narrow band
            // shows its whole palette.
            if (ID2D1LinearGradientBrush* gradient = GradientBrush(int(iso.paletteIndex), 0, bottom, top))
                rt->FillRectangle(&band, gradient);
        } else {
            // Red is in the lowest byte and the top byte is ignored: 0x00FF8040 gives red 64,
            // green 128 and blue 255.
            SetColor(uint8_t(iso.color & 0xFF), uint8_t((iso.color >> 8) & 0xFF), uint8_t((iso.color >> 16) & 0xFF));
            rt->FillRectangle(&band, Brush());
        }
    }
}

// Packs the enabled ROIs at the front of roiCopies_; a disabled one is overwritten by the next.
// With ROIs 1 and 3 enabled the first two entries hold them and the count is 2. Slot 0, the whole
// frame, is left out.
void FrameComposer::CopyROIs() {
    roiCopyCount_ = 0;
    for (int i = 1; i < kROISlotCount; ++i) {
        // The record is copied whole and kept only when enabled: one read of the slot decides both.
        ROIRecord& to = roiCopies_[roiCopyCount_];
        camera_.CopyROIRecord(i, to);
        if (to.config.enabled) ++roiCopyCount_;
    }
    for (int k = 0; k < kAlarmCount; ++k) alarmLooks_.enabled[k] = camera_.AlarmShown(k, alarmLooks_.effect[k]);
}

// Draws from the copies CopyROIs made, so that has to run first. The statistics come from the
// frame copy instead, which keeps the labels in step with the image shown.
void FrameComposer::DrawROIs(const LayoutRect& image, const FrameCopy& frame, const Settings& s) {
    ROIExportView view;
    view.scaleX = scaleX_;
    view.scaleY = scaleY_;
    view.bounds = RectF(image.left, image.top, image.right, image.bottom);
    view.format = D2DManager::GetInstance().GetTextFormat(L"Arial", 13.0f, 0, 1, 4);
    for (int i = 0; i < roiCopyCount_; ++i) {
        const ROIRecord& record = roiCopies_[i];
        // The list is packed, so the statistics are found by the record's own index and not by i.
        // The check keeps that index inside frame.rois and off entry 0, the whole frame.
        if (record.index < 1 || record.index >= kROISlotCount) continue;
        const EngineROIStatistics& stats = frame.rois[record.index];
        ROILabelValues values;
        values.point = DisplayTemperature(stats.mean, s.tempFormat);
        values.minimum = DisplayTemperature(stats.min, s.tempFormat);
        values.maximum = DisplayTemperature(stats.max, s.tempFormat);
        values.minPos = {stats.minX, stats.minY};
        values.maxPos = {stats.maxX, stats.maxY};
        // A video frame shows the first alarm raised on the ROI, laid on once for each; a picture shows none.
        ROIAlarmStyle styles[4];
        const int raised = video_ ? ActiveAlarmStyles(record.alarmMask, alarmLooks_, styles) : 0;
        // Only the first style is handed on, so the number of raised alarms travels in its layers.
        if (raised) styles[0].layers = raised;
        DrawExportedROI(record, values, raised ? &styles[0] : nullptr, s.unit, view, Target(), Brush());
        if (roiHook_) roiHook_(record, Target(), Brush(), scaleX_, scaleY_);
    }
}

// The extremes are in sensor pixels and are scaled to the picture: pixel (100, 50) at scale 2 is
// marked at (200, 100). Index 0 is the minimum, 1 the maximum.
void FrameComposer::DrawMarkers(const FrameCopy& frame, const LayoutRect& image, const Settings& s) {
    const EngineROIStatistics& w = frame.whole;
    DrawMarker({float(w.minX) * scaleX_, float(w.minY) * scaleY_}, 0, image, w.min, s);
    DrawMarker({float(w.maxX) * scaleX_, float(w.maxY) * scaleY_}, 1, image, w.max, s);
}

// A geometry that cannot be built leaves out this marker and its label; the rest of the picture
// goes on and drawFailed_ stays as it was.
void FrameComposer::DrawMarker(LayoutPoint p, int index, const LayoutRect& image, float value, const Settings& s) {
    D2DManager& d2d = D2DManager::GetInstance();
    ID2D1RenderTarget* rt = Target();
    halvex::ComPtr<ID2D1PathGeometry> path;
    if (FAILED(d2d.d2dFactory->CreatePathGeometry(path.receive()))) return;
    halvex::ComPtr<ID2D1GeometrySink> sink;
    if (FAILED(path->Open(sink.receive()))) return;
    const auto figure = MarkerFigure(p);
    sink->SetFillMode(D2D1_FILL_MODE_WINDING);
    sink->BeginFigure(D2D1::Point2F(figure[0].x, figure[0].y), D2D1_FIGURE_BEGIN_FILLED);
    // The first corner began the figure, three lines reach the others, and closing the figure
    // joins the last to the first.
    for (int i = 1; i < 4; ++i) sink->AddLine(D2D1::Point2F(figure[i].x, figure[i].y));
    sink->EndFigure(D2D1_FIGURE_END_CLOSED);
    // Direct2D can draw the path only once its sink is closed.
    if (FAILED(sink->Close())) return;

    // The label is placed before the marker is drawn because the placement also gives the angle
    // the marker is drawn with.
    const LabelPlacement place = PlaceLabelBox(p, index, image);
    // The PNG's colours also in video frames: the frames are written as BGR, so blue stays blue.
    DrawMarkerFigure(rt, Brush(), path.get(), p, place.angle, index);
    DrawMarkerLabel(MarkerLabelFor(place, value, s));
}

PlacedLabel FrameComposer::MarkerLabelFor(const LabelPlacement& place, float value, const Settings& s) {
    return MarkerLabel(place, DisplayTemperature(value, s.tempFormat), s.unit);
}

IDWriteTextFormat* FrameComposer::MarkerLabelFormat() { return ImageLabelFormat(); }

IDWriteTextFormat* FrameComposer::TimestampFormat() {
    return D2DManager::GetInstance().GetTextFormat(L"Arial", 20.0f, 0, 1, 4);
}

void FrameComposer::DrawMarkerLabel(const PlacedLabel& label) {
    DrawImageLabel(Target(), MarkerLabelFormat(), label.look, label.left, label.top, label.right - label.left,
                   label.bottom - label.top);
}

SYSTEMTIME FrameComposer::Now() const {
    if (clock_) return clock_();
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now;
}

// An empty text draws nothing. The label only points into the local string, which therefore has to
// live until the drawing returns.
void FrameComposer::DrawTimestamp(const LayoutRect& band, const Settings& s) {
    const std::wstring text = TimestampText(s.timestampFormat, Now());
    if (text.empty()) return;
    ImageLabel label;
    label.text = text.c_str();
    // The edges are cut to whole pixels before they are subtracted: 10.6 to 50.4 becomes 10 to 50,
    // a width of 40.
    const int left = int(band.left), top = int(band.top);
    DrawImageLabel(Target(), TimestampFormat(), label, left, top,
                   int(band.right) - left, int(band.bottom) - top);
}

// The callback sees the live rows, not a copy, and the next composition overwrites them, so it
// must save or copy what it needs before it returns. Rows have to be stepped by the stride given,
// not by width * 4.
bool FrameComposer::ReadPixels(const std::function<bool(const uint8_t*, UINT, int, int)>& use) {
    return !canvas_.empty() && use(canvas_.data, UINT(canvas_.step), width_, height_);
}
