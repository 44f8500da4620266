#pragma once
// Palettes drawn as swatches from the camera's gradient tables, and the painter of palette combos.
// The camera's headers need Winsock before windows.h.
#include <winsock2.h>

#include "app/d2dui/d2dui_combo.h"

#include "common/com_ptr.h"

#include <map>

class ThermalCamera;

// The 256 gradient stops of palette n (reversed table when asked) as a collection on t; null without a table or
// when t cannot make one.
halvex::ComPtr<ID2D1GradientStopCollection> PaletteStopCollection(ID2D1RenderTarget* t, ThermalCamera* camera,
                                                                  int palette, int reversed);

// A palette swatch: the camera's gradient stops of palette n (reversed table
// when asked) along the rectangle's diagonal.
void DrawPaletteSwatch(ID2D1RenderTarget* t, ThermalCamera* camera, int palette, int reversed, const RectF& r,
                       float opacity);

// The same swatch drawn again and again: its 256 stops and brush are kept on the target they were made on, and
// made again only on another target or for another palette (a combo's items repaint for every hover).
class KeptPaletteSwatch {
public:
    void Draw(ID2D1RenderTarget* t, ThermalCamera* camera, int palette, int reversed, const RectF& r, float opacity);

private:
    // Held, not only compared: a new target made at the address of a released one must not pass for it.
    halvex::ComPtr<ID2D1RenderTarget> target_;
    halvex::ComPtr<ID2D1LinearGradientBrush> brush_;
    ThermalCamera* camera_ = nullptr;
    int palette_ = -1;
    int reversed_ = 0;
};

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
    // One swatch a palette, whichever item shows it: bounded by the palettes, however often the drop-down's items
    // are made again. While the drop-down is open the chosen palette is drawn on two targets and made again for each.
    std::map<int, KeptPaletteSwatch> swatches_;
};
using IISOPaletteComboHandler = IPaletteComboHandler;
