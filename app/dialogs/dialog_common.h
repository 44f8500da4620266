#pragma once
// What the settings dialogs share: the stores they write, texts and font
// slots, the look of the settings dialog frame and of its controls, the one
// in-place number editor per dialog, and the palette swatch of palette combos.
// The camera's headers need Winsock before windows.h.
#include <winsock2.h>

#include "app/d2dui/d2dui_check_button.h"
#include "app/d2dui/d2dui_combo.h"
#include "app/d2dui/d2dui_dialog.h"
#include "app/d2dui/d2dui_edit.h"
#include "app/d2dui/d2dui_radio_slider.h"

#include <functional>
#include <initializer_list>

class DataLoader;
class EnvironmentMan;
class ThermalCamera;
namespace Json {
class Value;
}

// The settings store and environment the dialogs write; the process-wide ones
// unless a host (a test) names others. Null restores the process-wide ones.
void SetDialogStores(DataLoader* settings, EnvironmentMan* environment);
DataLoader& DialogSettings();
EnvironmentMan& DialogEnvironment();

// Runs write on THERMAL_CAMERA / <bound camera> under the document lock and
// requests a save; nothing when no camera is bound or when the member is
// missing and create is false.
void WriteCameraSection(const std::function<void(Json::Value& camera)>& write);

CString ResText(UINT id);
CString FontSlotName(int slot);

constexpr UINT kSettingsDialogTemplate = 193;
const CLR kDialogBackground(34, 32, 47);
const CLR kFrameColour(64, 62, 77);
const CLR kAccentColour(118, 194, 175);

// Caption 40 high, no border resizing, the diagonal background gradient.
void ApplySettingsFrame(D2DUIDialog& dialog);

// Controls in the settings dialogs' look; the dialog's list takes them.
D2DUILabel* AddDialogLabel(D2DUIDialog& dialog, int id, const CString& text, float size, const CString& font);
D2DUIButton* AddValueField(D2DUIDialog& dialog, int id, float size, const CString& font, int tooltip);
D2DUICheckButton* AddSwitch(D2DUIDialog& dialog, int id, float size, const CString& font, int tooltip);
D2DUIButton* AddCommandButton(D2DUIDialog& dialog, int id, UINT textId, UINT pngId, float size, const CString& font);
D2DUICombo* AddDialogCombo(D2DUIDialog& dialog, ID2DUIEventHandler* owner, int id, float size, const CString& font,
                           int tooltip, ID2DUIButtonHandler* painter);
D2DUIColorButton* AddColourButton(D2DUIDialog& dialog, int id, int tooltip);

// One grid row of cells {width or -1, control or null}; returns the row's index.
struct GridCellEntry {
    int width;
    ID2DUIControlBase* control;
};
int AddGridRow(D2DUIDialog& dialog, int gridId, int height, std::initializer_list<GridCellEntry> cells,
               int cellSpacing = 10, const RectF& margins = RectF(0.0f, 0.0f, 0.0f, 0.0f));

// Enables or disables drawn controls by id; each loses its hover state.
void EnableControls(D2DUIDialog& dialog, std::initializer_list<int> ids, bool on);
// The text of a value field (a button), re-laid out.
void SetFieldText(D2DUIDialog& dialog, int id, const CString& text);
CString FieldText(D2DUIDialog& dialog, int id);

// The one edit box of a dialog that opens over a value field.
class InPlaceEditor {
public:
    // A hidden multi-line box in the edit font of slot 3 at 17, white text.
    bool Create(D2DUIDialog& dialog, int id, IMyEditHandler* handler);
    // Digits only (style ES_NUMBER, no key filter), or decimals with signs (key filter on).
    void SetWholeNumbers(bool whole);
    // Over the field less its text margins, all text selected.
    void ShowOver(const D2DUIButton& field, const CString& text);
    void Hide();
    CString Text() const;
    bool Visible() const;

    MyEdit edit;

private:
    bool rectAdjusted_ = false;
};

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
