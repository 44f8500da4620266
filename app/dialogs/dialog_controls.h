#pragma once
// Controls in the settings dialogs' look, made and added to a dialog's list, and the grid rows that hold them.
#include "app/d2dui/d2dui_check_button.h"
#include "app/d2dui/d2dui_combo.h"
#include "app/d2dui/d2dui_dialog.h"
#include "app/d2dui/d2dui_radio_slider.h"

#include <vector>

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

// One grid row of cells {width or -1, control or null}; returns the row's index.
struct GridCellEntry {
    int width;
    ID2DUIControlBase* control;
};
int AddGridRow(D2DUIDialog& dialog, int gridId, int height, const std::vector<GridCellEntry>& cells,
               int cellSpacing = 10, const RectF& margins = RectF(0.0f, 0.0f, 0.0f, 0.0f));
