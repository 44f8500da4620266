#include "app/figures/image_label.h"

#include "app/figures/label_bitmap.h"

#include <cwchar>

void DrawImageLabel(ID2D1RenderTarget* target, IDWriteTextFormat* format, const ImageLabel& label, int left, int top,
                    int width, int height) {
    if (!target || !format) return;
    OutlinedTextParams p;
    p.text = label.text;
    p.left = left;
    p.top = top;
    p.right = left + width;
    p.bottom = top + height;
    p.fillFlag = 1;
    p.fillColor = CLR(255, 255, 255);
    p.outlineFlag = 1;
    p.outlineColor = label.outline;
    p.outlineWidth = label.outlineWidth;
    p.haloWidth = kImageLabelHalo;
    p.fontName = L"Arial";
    if (label.colouredMarks) {
        const wchar_t* s = label.text.GetString();
        auto addRange = [&](const wchar_t* at, D2D1_COLOR_F colour) {
            if (!at || p.rangeCount >= 4) return;
            OutlinedTextParams::Range& r = p.ranges[p.rangeCount];
            if (FAILED(target->CreateSolidColorBrush(colour, r.brush.receive()))) return;
            r.range = {static_cast<UINT32>(at - s), 1};
            ++p.rangeCount;
        };
        addRange(wcschr(s, L'\x25B2'), D2D1::ColorF(1, 0, 0, 1));
        addRange(wcschr(s, L'\x25BC'), D2D1::ColorF(0, 0, 1, 1));
    }
    D2DManager::GetInstance().DrawOutlinedText(target, format, p, nullptr);
}

TextSize ImageLabelStamp::Measure(const CString& text, IDWriteTextFormat* format) {
    if (measuredFormat_ != format || measuredText_ != text) {
        measured_ = D2DManager::GetInstance().MeasureTextInFormat(text, format);
        measuredText_ = text;
        measuredFormat_ = format;
    }
    return measured_;
}

void ImageLabelStamp::Draw(ID2D1RenderTarget* t, IDWriteTextFormat* format, const ImageLabel& label, int left,
                           int top, int width, int height) {
    if (!t || !format) return;
    auto draw = [&](ID2D1RenderTarget* target, int x, int y) {
        DrawImageLabel(target, format, label, x, y, width, height);
    };
    if (width <= 0 || height <= 0) {
        draw(t, left, top);
        return;
    }
    const bool same = bitmap_ && target_.get() == t && format_ == format && width_ == width && height_ == height &&
                      label_.text == label.text && label_.outline.r == label.outline.r &&
                      label_.outline.g == label.outline.g && label_.outline.b == label.outline.b &&
                      label_.outlineWidth == label.outlineWidth && label_.colouredMarks == label.colouredMarks;
    if (!same) {
        bitmap_ = RenderLabelBitmap(t, width, height, draw);
        t->AddRef();
        target_.reset(t);
        format_ = format;
        label_ = label;
        width_ = width;
        height_ = height;
    }
    DrawLabelBitmap(t, bitmap_.get(), left, top, draw);
}
