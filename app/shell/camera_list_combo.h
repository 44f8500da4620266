#pragma once
// The source bar's camera list: an editable toolkit combo that, while a search
// runs, is disabled and draws five rings sweeping across it; its drop-down rows
// show each found camera's address, MAC address and resolution.
#include "app/camera/discovery/camera_info.h"
#include "app/d2dui/d2dui_combo.h"
#include "app/d2dui/d2dui_effect.h"

#include <functional>

constexpr int kSearchEffectId = 100;

class CameraListCombo : public D2DUICombo {
public:
    CameraListCombo(ID2DUIEventHandler* owner, ID2DUIButtonHandler* itemPainter, CWnd* parent);
    ~CameraListCombo() override;

    void Draw(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) override;
    // Disabled, emptied and animating until the effect's end enables it again.
    void StartSearchEffect();

    CEffectEx& Effects() { return effects_; }
    const RectF& Ring(int k) const { return rings_[k - 1]; }

private:
    CEffectEx effects_;
    RectF rings_[5];
};

// Paints a row of the camera list from the found camera of its address.
class ICameraListItemCombo : public ID2DUIButtonHandler {
public:
    // The found camera whose ip equals the address, under the list's lock; false when there is none.
    using Lookup = std::function<bool(const CString& ip, CameraInfo& found)>;
    explicit ICameraListItemCombo(Lookup lookup) : lookup_(std::move(lookup)) {}

    void DrawItem(ID2DUIControlBase* item, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) override;

private:
    Lookup lookup_;
};
