#pragma once
// Palettes drawn as swatches from the camera's gradient tables, and the painter of palette combos.
// The camera's headers need Winsock before windows.h.
#include <winsock2.h>

#include "app/d2dui/d2dui_combo.h"

#include "common/com_ptr.h"

class ThermalCamera;

// The 256 gradient stops of palette n (reversed table when asked) as a collection on t; null without a table or
// when t cannot make one.
halvex::ComPtr<ID2D1GradientStopCollection> PaletteStopCollection(ID2D1RenderTarget* t, ThermalCamera* camera,
                                                                  int palette, int reversed);

// A palette swatch: the camera's gradient stops of palette n (reversed table
// when asked) along the rectangle's diagonal.
void DrawPaletteSwatch(ID2D1RenderTarget* t, ThermalCamera* camera, int palette, int reversed, const RectF& r,
                       float opacity);

// The item painter of a palette combo: background as the toolkit draws it, a
// 40 x 20 swatch of the item's palette, then its text.
class IPaletteComboHandler : public ID2DUIButtonHandler {
public:
    IPaletteComboHandler(ThermalCamera* camera, int comboId) : camera_(camera), comboId_(comboId) {}
    void DrawItem(ID2DUIControlBase* control, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) override;
    // The combo, for its current selection.
    D2DUICombo* combo = nullptr;

private:
    ThermalCamera* camera_;
    int comboId_;
};
using IISOPaletteComboHandler = IPaletteComboHandler;
