#pragma once
// The off-screen composition of one exported picture: the frame's display image stretched over
// the image region, then the colour bar with its isotherm bands, the ROIs, the hot and cold markers and the
// time stamp, drawn with Direct2D into a layer (pixel_layer.h) drawn anew for each picture and laid on the
// picture's rows (pane_picture.h). One per writer, used on the writer's thread only; the PNG writer saves the
// rows, the AVI writer appends them to its video.
//
// A video frame is composed on the CPU instead: drawing a whole picture with Direct2D costs several times the
// frame period under Wine's software renderer. The image is scaled by OpenCV; the colour-bar band and the ROIs
// are drawn with Direct2D into small cached layers, each drawn again only when what it
// shows changes; the bar's captions, the markers' labels and the time stamp come from the shared cache of labels
// rasterised on the CPU, and the marker figures are drawn on the picture itself.
#include "app/camera/frame_records.h"
#include "app/figures/compose_layout.h"
#include "app/figures/marker_figure.h"
#include "app/figures/pane_picture.h"
#include "app/figures/pixel_layer.h"
#include "app/figures/roi_figure.h"
#include "app/d2dui/d2d_manager.h"
#include "common/com_ptr.h"

#include <d2d1.h>
#include <dwrite.h>
#include <wincodec.h>

#include <opencv2/core.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ThermalCamera;
class EnvironmentMan;

// What the composition takes of the published slot, copied under the slot's sequence.
struct FrameCopy {
    uint32_t width = 0, height = 0;
    uint32_t frameNumber = 0;
    std::vector<uint8_t> display;  // width x height x 4, BGRA
    float levels[257] = {};
    EngineROIStatistics whole{};                // ROI 0
    EngineROIStatistics rois[kROISlotCount]{};  // what the ROIs' export labels show
};

// Copies the published slot; false when none is published or no stable copy could be had.
bool CopyFrameForComposition(ThermalCamera& camera, FrameCopy& copy);

class FrameComposer {
public:
    // video: the composition of an AVI frame (ROIs draw their alarm effects).
    FrameComposer(ThermalCamera& camera, bool video, EnvironmentMan* environment = nullptr);
    ~FrameComposer();
    FrameComposer(const FrameComposer&) = delete;
    FrameComposer& operator=(const FrameComposer&) = delete;

    // PrepareRenderer: the picture for the current IMG_SIZE (values outside 0..3 count as 0) and sensor size;
    // false when it cannot be made. The Direct2D targets are made when first drawn.
    bool Prepare();
    void Release();
    bool Ready() const;

    // ComposeFrame on the currently published slot; false (nothing drawn) when none is published yet.
    bool Compose();
    // Draws a frame copy the caller made (benchmarks, tests).
    bool ComposeCopy(const FrameCopy& frame);
    // The last Compose or ComposeCopy of a picture drew nothing usable (Direct2D failed its drawing).
    bool DrawFailed() const { return drawFailed_; }

    // Calls use(pixels, stride, width, height) on the picture's rows (blue, green, red, alpha); use's result, false
    // before Prepare.
    bool ReadPixels(const std::function<bool(const uint8_t*, UINT, int, int)>& use);

    int Width() const { return width_; }
    int Height() const { return height_; }
    float ScaleX() const { return scaleX_; }
    float ScaleY() const { return scaleY_; }
    // Layers of a video composition drawn so far (each Direct2D redraw counts one).
    uint64_t LayerDraws() const { return uint64_t(bar_.layer.Redraws()) + uint64_t(marks_.layer.Redraws()); }
    // The clock of the time stamp (the local time when empty), for pictures that must come out the same.
    void SetClock(std::function<SYSTEMTIME()> clock) { clock_ = std::move(clock); }
    // Called after each ROI's figure with the copy it was drawn from, the target and the scale factors: tests
    // see what was drawn, or draw what Direct2D refuses.
    using ROIHook = std::function<void(const ROIRecord& copy, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush,
                                       float scaleX, float scaleY)>;
    void SetROIHook(ROIHook hook) { roiHook_ = std::move(hook); }

private:
    // The environment's picture settings, read once per composition.
    struct Settings {
        int timestamp, timestampLocation, colorBar, indicator, roi, timestampFormat, tempFormat;
        CString unit;
    };
    // A kept layer's Direct2D target and the resources made on it.
    struct Surface {
        void Release();
        halvex::ComPtr<ID2D1RenderTarget> target;
        halvex::ComPtr<ID2D1SolidColorBrush> brush;
        // Gradient stop collections by palette x 2 + reversed, made once per target.
        std::map<int, halvex::ComPtr<ID2D1GradientStopCollection>> gradients;
        halvex::ComPtr<ID2D1LinearGradientBrush> gradientBrush;
        int gradientKey = -1;
        // The frame's display image (pictures), at the sensor's size.
        halvex::ComPtr<ID2D1Bitmap> image;
    };
    // One part of the picture kept as pixels, and the resources made on its target while it is drawn.
    struct KeptPart {
        PixelLayer layer;
        Surface surface;
    };
    bool ComposeVideo(const FrameCopy& frame, const Settings& s, const ComposeLayout& layout);
    // A picture's whole drawing through Direct2D, on the target of the part being drawn.
    void DrawPicture(const FrameCopy& frame, const Settings& s, const ComposeLayout& layout);
    // The part over place laid on the picture, drawn again first when what it shows (key) changed or always; draw
    // draws in picture coordinates. False when the part could not be drawn.
    bool ComposePart(KeptPart& part, const cv::Rect& place, const LayerKey& key, bool always,
                     const std::function<void()>& draw);
    // One tick's label of the colour bar: its text and its box.
    struct BarLabel {
        wchar_t text[32];
        LayoutRect box;
    };
    void DrawColorBar(const LayoutRect& band, const FrameCopy& frame, const Settings& s, bool labels = true);
    static BarLabel BarLabelFor(const LayoutRect& band, const FrameCopy& frame, const Settings& s, int i);
    void DrawBarLabel(const BarLabel& label);
    static IDWriteTextFormat* BarLabelFormat();
    // The captions' grey, plain text on the bar's band.
    static constexpr uint8_t kBarLabelGrey = 200;
    void DrawIsotherms(const LayoutRect& bar);
    // Copies of the enabled ROIs' records and of the alarms' looks for DrawROIs, through the camera's door.
    void CopyROIs();
    void DrawROIs(const LayoutRect& image, const FrameCopy& frame, const Settings& s);
    void DrawMarkers(const FrameCopy& frame, const LayoutRect& image, const Settings& s);
    void DrawMarker(LayoutPoint p, int index, const LayoutRect& image, float value, const Settings& s);
    static PlacedLabel MarkerLabelFor(const LabelPlacement& place, float value, const Settings& s);
    void DrawMarkerLabel(const PlacedLabel& label);
    static IDWriteTextFormat* MarkerLabelFormat();
    static IDWriteTextFormat* TimestampFormat();
    // Video frames: the markers drawn on the picture, their labels from the sprite cache.
    void DrawMarkersOnPicture(const FrameCopy& frame, const LayoutRect& image, const Settings& s);
    void DrawTimestamp(const LayoutRect& band, const Settings& s);
    SYSTEMTIME Now() const;
    ID2D1LinearGradientBrush* GradientBrush(int palette, int reversed, float bottomY, float topY);
    void SetColor(uint8_t r, uint8_t g, uint8_t b);
    ID2D1RenderTarget* Target() const { return surface_->target.get(); }
    ID2D1SolidColorBrush* Brush() const { return surface_->brush.get(); }

    ThermalCamera& camera_;
    ROIRecord roiCopies_[kROISlotCount];
    int roiCopyCount_ = 0;
    AlarmLooks alarmLooks_;
    ROIHook roiHook_;
    bool video_;
    EnvironmentMan& environment_;
    FrameCopy frame_;
    int width_ = 0, height_ = 0;
    uint32_t sensorWidth_ = 0, sensorHeight_ = 0;
    float scaleX_ = 1.0f, scaleY_ = 1.0f;
    // The surface of the part being drawn.
    Surface* surface_ = nullptr;
    // The picture in blue, green, red, alpha, and the same rows as OpenCV sees them.
    PanePicture picture_;
    cv::Mat canvas_;
    // A picture's drawing (drawn anew for each), a video frame's colour bar and ROIs.
    KeptPart whole_, bar_, marks_;
    bool drawFailed_ = false;
    std::function<SYSTEMTIME()> clock_;
};
