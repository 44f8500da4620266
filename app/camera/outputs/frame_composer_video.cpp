// Video frames on the CPU: the image scaled by OpenCV, the overlays from cached layers and label sprites, the
// marker figures drawn on the picture.
#include <winsock2.h>

#include "app/camera/outputs/compose_d2d.h"
#include "app/camera/outputs/frame_composer.h"
#include "app/camera/thermal_camera.h"
#include "app/d2dui/d2d_manager.h"
#include "app/figures/image_label.h"
#include "app/figures/label_sprite_cache.h"
#include "app/figures/marker_figure.h"
#include "app/figures/picture_scale.h"
#include "app/figures/pixel_blend.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The whole pixels of a layout rectangle, kept inside the picture.
cv::Rect PlaceOf(const LayoutRect& r, int width, int height) {
    const cv::Rect place(int(r.left), int(r.top), int(r.right) - int(r.left), int(r.bottom) - int(r.top));
    return place & cv::Rect(0, 0, width, height);
}

// A cached label sprite over the picture, its layout box's top-left corner at (left, top).
void BlendLabel(cv::Mat& picture, const LabelSprite* sprite, int left, int top) {
    if (sprite) ::BlendOver({picture.data, picture.cols, picture.rows, picture.step}, sprite->Rows(),
                            left + sprite->left, top + sprite->top);
}

}  // namespace

bool FrameComposer::ComposeVideo(const FrameCopy& frame, const Settings& s, const ComposeLayout& layout) {
    canvas_.setTo(cv::Scalar(0, 0, 0, 255));
    const cv::Rect imagePlace = PlaceOf(layout.image, width_, height_);
    if (!imagePlace.empty()) {
        cv::Mat image = canvas_(imagePlace);
        ScaleLinearOpaque({frame.display.data(), int(frame.width), int(frame.height), size_t(frame.width) * 4},
                          {image.data, image.cols, image.rows, image.step});
    }

    if (layout.hasBar) {
        LayerKey inputs;
        {
            const ImageSnapshot im = camera_.ImageCopy();
            inputs.Add(im.palette.palette).Add(im.palette.reverse);
            const LayoutRect bar = ColorBarRect(layout.bar);
            for (int i = 0; i < kIsothermCount; ++i) {
                const EngineIsothermConfigV2& iso = im.isotherms[i].config;
                float top = 0, bottom = 0;
                if (!iso.enabled ||
                    !IsothermBandOnBar(iso, bar, im.agc.low, im.agc.high, top, bottom))
                    continue;
                inputs.Add(i).Add(top).Add(bottom).Add(iso.usePalette).Add(iso.paletteIndex).Add(iso.color);
            }
        }
        ComposePart(bar_, PlaceOf(layout.bar, width_, height_), inputs, false, [&] {
            SetColor(50, 50, 50);
            const D2D1_RECT_F band = ToD2D(layout.bar);
            Target()->FillRectangle(&band, Brush());
            DrawColorBar(layout.bar, frame, s, false);
        });
        // The captions follow the levels, often from frame to frame: each text is rasterised once into the
        // shared sprite cache and only laid over at each frame.
        IDWriteTextFormat* format = BarLabelFormat();
        for (int i = 0; i <= 8; ++i) {
            const BarLabel label = BarLabelFor(layout.bar, frame, s, i);
            const LayoutRect& box = label.box;
            const int left = int(std::floor(box.left)), top = int(std::floor(box.top));
            ImageLabel look;
            look.text = label.text;
            look.plain = true;
            look.fill = CLR(kBarLabelGrey, kBarLabelGrey, kBarLabelGrey);
            look.offsetX = box.left - float(left);
            look.offsetY = box.top - float(top);
            const LabelSpriteCache::Sprite sprite = LabelSpriteCache::Shared().Get(
                format, look, int(std::lround(box.right - box.left)), int(std::lround(box.bottom - box.top)));
            BlendLabel(canvas_, sprite.get(), left, top);
        }
    }

    if (s.roi) {
        LayerKey inputs;
        bool blinking = false;
        inputs.Add(scaleX_).Add(scaleY_).Add(s.tempFormat);
        // The layer is drawn from these copies, never from the records the UI thread changes, and keyed by them.
        CopyROIs();
        inputs.Add(roiCopyCount_);
        for (int k = 0; k < roiCopyCount_; ++k) {
            const ROIRecord& r = roiCopies_[k];
            inputs.Add(r.config).Add(r.index).Add(r.color).Add(r.rect).Add(r.flag).Add(r.alarmMask);
            if (r.index >= 1 && r.index < kROISlotCount) inputs.Add(frame.rois[r.index]);
            inputs.AddText(r.name.GetString());
            // An alarm's effect blinks: it is drawn again for every frame while it lasts.
            blinking = blinking || r.alarmMask != 0;
        }
        ComposePart(marks_, imagePlace, inputs, blinking, [&] { DrawROIs(layout.image, frame, s); });
    }
    if (s.indicator) DrawMarkersOnPicture(frame, layout.image, s);

    if (layout.hasStamp) {
        // The time stamp's text changes every second: its band is filled here and its label comes from the
        // sprite cache, with no Direct2D pass.
        if (layout.stampBand) {
            const cv::Rect band = PlaceOf(layout.stamp, width_, height_);
            if (!band.empty()) canvas_(band).setTo(cv::Scalar(50, 50, 50, 255));
        }
        const std::wstring text = TimestampText(s.timestampFormat, Now());
        if (!text.empty()) {
            ImageLabel label;
            label.text = text.c_str();
            const int left = int(layout.stamp.left), top = int(layout.stamp.top);
            const LabelSpriteCache::Sprite sprite = LabelSpriteCache::Shared().Get(
                TimestampFormat(), label, int(layout.stamp.right) - left, int(layout.stamp.bottom) - top);
            BlendLabel(canvas_, sprite.get(), left, top);
        }
    }
    return true;
}

bool FrameComposer::ComposePart(KeptPart& part, const cv::Rect& place, const LayerKey& key, bool always,
                                const std::function<void()>& draw) {
    if (place.empty()) return false;
    if (always) part.layer.Invalidate();
    const D2D1_RECT_F area = D2D1::RectF(float(place.x), float(place.y), float(place.x + place.width),
                                         float(place.y + place.height));
    const bool shown = part.layer.Update(
        area, key, false, D2D1::ColorF(0.0f, 0.0f, 0.0f, 0.0f),
        [&](ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, D2D1_POINT_2F) {
            Surface& surface = part.surface;
            // Gradients are bound to the target they were made on.
            if (surface.target.get() != target) {
                surface.Release();
                target->AddRef();
                surface.target.reset(target);
            }
            brush->AddRef();
            surface.brush.reset(brush);
            surface_ = &surface;
            draw();
            surface_ = nullptr;
        });
    if (shown) part.layer.PutOnto({canvas_.data, canvas_.cols, canvas_.rows, canvas_.step});
    return shown;
}

void FrameComposer::DrawMarkersOnPicture(const FrameCopy& frame, const LayoutRect& image, const Settings& s) {
    const EngineROIStatistics& w = frame.whole;
    const struct {
        LayoutPoint p;
        float value;
    } markers[] = {{{float(w.minX) * scaleX_, float(w.minY) * scaleY_}, w.min},
                   {{float(w.maxX) * scaleX_, float(w.maxY) * scaleY_}, w.max}};
    for (int index = 0; index < 2; ++index) {
        const LabelPlacement place = PlaceLabelBox(markers[index].p, index, image);
        const PlacedLabel label = MarkerLabelFor(place, markers[index].value, s);
        FillMarkerFigure({canvas_.data, canvas_.cols, canvas_.rows, canvas_.step}, markers[index].p, place.angle,
                         index);
        const LabelSpriteCache::Sprite sprite = LabelSpriteCache::Shared().Get(
            MarkerLabelFormat(), label.look, label.right - label.left, label.bottom - label.top);
        BlendLabel(canvas_, sprite.get(), label.left, label.top);
    }
}
