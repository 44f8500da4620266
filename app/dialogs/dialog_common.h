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
#include "app/dialogs/dialog_rules.h"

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

// Runs write on the bound camera's member of the dialogs' settings store
// (DataLoader::EditCamera); nothing when no camera is bound.
void WriteCameraSection(const std::function<void(Json::Value& camera)>& write);

CString ResText(UINT id);
CString FontSlotName(int slot);

constexpr UINT kSettingsDialogTemplate = 193;
const CLR kDialogBackground(34, 32, 47);
const CLR kFrameColour(64, 62, 77);
const CLR kAccentColour(118, 194, 175);

// Caption 40 high, no border resizing, the diagonal background gradient.
void ApplySettingsFrame(D2DUIDialog& dialog);

// What the isotherm, ROI, correction, filter and environment dialogs share: the frame, the title, the size on
// opening, and a click beside the controls taking the focus back (which accepts an open editor's text).
class SettingsDialog : public D2DUIDialog {
protected:
    // owner: the dialog itself, as the handler of its controls' events.
    SettingsDialog(ID2DUIEventHandler* owner, CWnd* parent);

    // From OnInitDialog, first: the frame, the dialog's own start and the title with its icon.
    void OpenSettingsFrame(UINT iconPng, UINT titleId);
    // From OnInitDialog, last: the size, centred, with the panels laid out for it.
    void FitSettingsDialog(int width, int height);
    // The command buttons: OK commits and, when that succeeds, ends the dialog; Apply commits; Cancel and the
    // caption's close button end it. True when the dialog has ended.
    bool OnCommandButton(int id, int ok, int apply, int cancel, const std::function<bool()>& commit);
    // Whether a click beside the controls takes the focus; by default always.
    virtual bool FocusOnClick() const { return true; }

    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
};

// Controls in the settings dialogs' look; the dialog's list takes them.
D2DUILabel* AddDialogLabel(D2DUIDialog& dialog, int id, const CString& text, float size, const CString& font);
D2DUIButton* AddValueField(D2DUIDialog& dialog, int id, float size, const CString& font, int tooltip);
D2DUICheckButton* AddSwitch(D2DUIDialog& dialog, int id, float size, const CString& font, int tooltip);
D2DUIButton* AddCommandButton(D2DUIDialog& dialog, int id, UINT textId, UINT pngId, float size, const CString& font);
D2DUICombo* AddDialogCombo(D2DUIDialog& dialog, ID2DUIEventHandler* owner, int id, float size, const CString& font,
                           int tooltip, ID2DUIButtonHandler* painter);
D2DUIColorButton* AddColourButton(D2DUIDialog& dialog, int id, int tooltip);
// A framed group with a caption and its icon.
D2DUIGridPanel* AddGroupPanel(D2DUIDialog& dialog, int gridId, UINT captionId, UINT pngId, float margin = 10.0f,
                              int rowSpacing = 10);

// The controls of an isotherm's rows (the isotherm dialog's and the ROI dialog's own isotherm).
// Colour (option 0) or palette (option 1).
D2DUIRadioButton* AddColourOrPaletteRadio(D2DUIDialog& dialog, int id, const CString& font, int tooltip);
// The opacity in percent, 0..100 by tens on the wheel.
D2DUISlider* AddAlphaSlider(D2DUIDialog& dialog, ID2DUIEventHandler* owner, int id, const CString& font, int tooltip);
// Temperatures (item 0) or grey levels (item 1).
D2DUICombo* AddTrackModeCombo(D2DUIDialog& dialog, ID2DUIEventHandler* owner, int id, const CString& font, int tooltip);
// The open-upwards or open-downwards tick box.
D2DUICheckButton* AddOpenEndCheck(D2DUIDialog& dialog, int id, UINT textId, const CString& font, int tooltip);
// The ends in their value fields: grey levels as whole numbers, temperatures in the display unit.
void ShowIsoEndFields(D2DUIDialog& dialog, int upperId, int lowerId, int trackByColor, const IsoEnds& ends,
                      int tempFormat);

// The four correction values (emissivity, atmosphere temperature, transmission, zero offset) in their fields.
void ShowCorrectionFields(D2DUIDialog& dialog, const int (&ids)[4], const EngineThermalCorrection& values,
                          int tempFormat);
// What the editor opens with over correction field k (0..3): the fractions with two decimals, else the field's text.
CString CorrectionEditText(int k, const EngineThermalCorrection& values, const CString& shown);
// Typed text into correction value k (0..3), clamped, and shown in its field.
void AcceptCorrectionEdit(D2DUIDialog& dialog, const int (&ids)[4], int k, const CString& text, int tempFormat,
                          EngineThermalCorrection& values);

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
    // An edit key: Escape drops what was typed (the target goes to 0), Return accepts it; either way the dialog
    // takes the focus back. Always 1: the key goes on to the box.
    int OnKey(D2DUIDialog& dialog, UINT key, int& target, const std::function<void()>& accept);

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
