/*
 * Creates controls with the settings dialogs' colours, borders and insets, and arranges them in
 * framed panels. Each control builder sets up its control, adds it to the dialog and returns the
 * pointer for further setup; the caller must not delete it. AddGroupPanel makes a panel under a
 * grid id, and AddGridRow then appends a row to that panel and attaches controls to its cells. The
 * panel and the controls therefore have to exist before the row is added.
 */
#include "app/dialogs/dialog_controls.h"

#include "app/dialogs/dialog_theme.h"

namespace {

void LookOfText(D2DUIIconText& c, const CString& font, float size) {
    c.fontFace = font;
    c.fontSize = size;
}

}  // namespace

// The text goes into both labelText and text, so the two start out equal.
D2DUILabel* AddDialogLabel(D2DUIDialog& d, int id, const CString& text, float size, const CString& font) {
    auto* l = new D2DUILabel;
    l->id = id;
    l->labelText = text;
    l->text = text;
    LookOfText(*l, font, size);
    l->textAlign = 0;
    l->insets = RectF(10.0f, 0.0f, 0.0f, 0.0f);
    d.AddControl(l);
    return l;
}

// The value is shown as the button's text, which is empty until the caller sets it.
D2DUIButton* AddValueField(D2DUIDialog& d, int id, float size, const CString& font, int tooltip) {
    auto* b = new D2DUIButton;
    b->id = id;
    LookOfText(*b, font, size);
    b->borderVisible = 1;
    b->borderColor = kFrameColour;
    b->borderHoverColor = kAccentColour;
    b->idleFill = 1;
    b->idleColor = CLR(24, 22, 37);
    // Hover and pressed repeat the idle colour on purpose of a steady fill; only the border
    // changes under the mouse.
    b->hoverColor = CLR(24, 22, 37);
    b->pressedColor = CLR(24, 22, 37);
    b->disabledColor = CLR(50, 50, 50);
    b->textDisabledColor = CLR(100, 100, 100);
    b->rounded = 1;
    b->cornerRadius = {10, 10};
    b->insets = RectF(10.0f, 2.0f, 10.0f, 2.0f);
    b->tooltipId = tooltip;
    d.AddControl(b);
    return b;
}

D2DUICheckButton* AddSwitch(D2DUIDialog& d, int id, float size, const CString& font, int tooltip) {
    auto* c = new D2DUICheckButton;
    c->id = id;
    LookOfText(*c, font, size);
    c->textColor = CLR(255, 255, 255);
    c->textDisabledColor = CLR(100, 100, 100);
    c->cornerRadius = {10, 10};
    c->tooltipId = tooltip;
    // The animation is given the dialog's window handle, which is null before that window exists,
    // so call this after its creation.
    c->EnableAnimation(d.GetSafeHwnd());
    d.AddControl(c);
    return c;
}

D2DUIButton* AddCommandButton(D2DUIDialog& d, int id, UINT textId, UINT pngId, float size, const CString& font) {
    auto* b = new D2DUIButton;
    b->id = id;
    b->text = ResText(textId);
    LookOfText(*b, font, size);
    b->iconVisible = 1;
    b->iconPngId = static_cast<int>(pngId);
    b->iconBitmap = d.Picture(pngId);
    b->placementKind = 2;
    b->centerGroup = 1;
    b->borderVisible = 1;
    b->borderColor = kFrameColour;
    b->borderHoverColor = kAccentColour;
    b->rounded = 1;
    b->cornerRadius = {10, 10};
    d.AddControl(b);
    return b;
}

// The painter is passed to the combo's constructor and also stored as the combo's own painter, so
// one handler serves the list and the closed face. It is not deleted here and has to outlive the
// combo.
D2DUICombo* AddDialogCombo(D2DUIDialog& d, ID2DUIEventHandler* owner, int id, float size, const CString& font,
                           int tooltip, ID2DUIButtonHandler* painter) {
    auto* c = new D2DUICombo(owner, 3, 3, painter, &d);
    // A painted combo draws its own face the way it draws its items.
    c->painter = painter;
    c->id = id;
    LookOfText(*c, font, size);
    c->textAlign = 0;
    c->insets = RectF(10.0f, 0.0f, 0.0f, 0.0f);
    c->borderVisible = 1;
    c->borderColor = kFrameColour;
    c->borderHoverColor = kAccentColour;
    c->idleFill = 1;
    c->idleColor = CLR(24, 22, 37);
    c->disabledColor = CLR(50, 50, 50);
    c->rounded = 1;
    c->cornerRadius = {10, 10};
    c->dropDownGap = 5;
    c->tooltipId = tooltip;
    // Create follows the look settings and precedes the styling of the drop-down, which is left
    // out when there is none.
    c->Create();
    c->SetDropDownColor(kFrameColour);
    if (c->dropDown) {
        c->dropDown->gradientVisible = 1;
        c->dropDown->gradientDirection = 2;
        c->dropDown->gradientStartColor = CLR(24, 22, 37);
        c->dropDown->gradientEndColor = CLR(20, 20, 20);
    }
    d.AddControl(c);
    return c;
}

// The button keeps the dialog's window handle as its owner, so the window has to exist by now.
D2DUIColorButton* AddColourButton(D2DUIDialog& d, int id, int tooltip) {
    auto* c = new D2DUIColorButton;
    c->id = id;
    c->swatchInset = RectF(10.0f, 5.0f, 10.0f, 5.0f);
    c->rounded = 1;
    c->cornerRadius = {10, 10};
    c->borderVisible = 1;
    c->ownerWindow = d.GetSafeHwnd();
    c->tooltipId = tooltip;
    d.AddControl(c);
    return c;
}

D2DUIRadioButton* AddColourOrPaletteRadio(D2DUIDialog& d, int id, const CString& font, int tooltip) {
    auto* radio = new D2DUIRadioButton;
    radio->id = id;
    radio->fontFace = font;
    radio->fontSize = 13.0f;
    radio->AddOption(ResText(20030), d.Picture(195), 0);
    radio->AddOption(ResText(20031), d.Picture(196), 1);
    radio->tooltipId = tooltip;
    radio->EnableAnimation(d.GetSafeHwnd());
    d.AddControl(radio);
    return radio;
}

// With a step of 10, ten wheel steps cross the whole range from 0 to 100.
D2DUISlider* AddAlphaSlider(D2DUIDialog& d, ID2DUIEventHandler* owner, int id, const CString& font, int tooltip) {
    auto* slider = new D2DUISlider(owner, &d);
    slider->id = id;
    slider->minValue = 0;
    slider->maxValue = 100;
    slider->wheelStep = 10;
    slider->valueTextVisible = 1;
    slider->valueFontFace = font;
    slider->valueFontSize = 12.0f;
    slider->insets = RectF(15.0f, 0.0f, 15.0f, 0.0f);
    slider->tooltipId = tooltip;
    d.AddControl(slider);
    return slider;
}

// The order of the two calls fixes the selection index: 20036 becomes 0 and 20035 becomes 1,
// against the order of the ids.
D2DUICombo* AddTrackModeCombo(D2DUIDialog& d, ID2DUIEventHandler* owner, int id, const CString& font, int tooltip) {
    D2DUICombo* track = AddDialogCombo(d, owner, id, 15.0f, font, tooltip, nullptr);
    track->dropDown->AddItem(ResText(20036));
    track->dropDown->AddItem(ResText(20035));
    return track;
}

D2DUICheckButton* AddOpenEndCheck(D2DUIDialog& d, int id, UINT textId, const CString& font, int tooltip) {
    auto* c = new D2DUICheckButton;
    c->id = id;
    c->text = ResText(textId);
    c->fontFace = font;
    c->fontSize = 13.0f;
    c->textColor = CLR(255, 255, 255);
    c->textDisabledColor = CLR(100, 100, 100);
    c->iconVisible = 1;
    c->iconPngId = 197;
    c->iconBitmap = d.Picture(197);
    c->checkMarkPngId = 185;
    c->checkMarkBitmap = d.Picture(185);
    c->placementKind = 2;
    c->textAlign = 0;
    c->tooltipId = tooltip;
    d.AddControl(c);
    return c;
}

// The one margin applies to all four sides. The returned panel has no rows of its own from here;
// AddGridRow finds it again by gridId.
D2DUIGridPanel* AddGroupPanel(D2DUIDialog& d, int gridId, UINT captionId, UINT pngId, float margin, int rowSpacing) {
    D2DUIGridPanel* p = d.AddPanel(gridId, 0, CLR(), margin, margin, margin, margin);
    p->frameVisible = 1;
    p->frameColor = kFrameColour;
    p->frameWidth = 2.0f;
    p->rounded = 1;
    p->cornerRadius = {10, 10};
    p->caption = ResText(captionId);
    p->captionIcon = d.Picture(pngId);
    p->captionFont = FontSlotName(2);
    p->captionSize = 15.0f;
    p->rowSpacing = rowSpacing;
    return p;
}

// Returns the index of the new row, or -1 if the panel is missing or the row was refused. An empty
// cell list still gives a row.
int AddGridRow(D2DUIDialog& d, int gridId, int height, const std::vector<GridCellEntry>& cells, int cellSpacing,
               const RectF& m) {
    D2DUIGridPanel* panel = d.GetPanel(gridId);
    if (!panel) return -1;
    // Read before the row is appended, so the old count is the new index: an empty panel gives row
    // 0.
    const int row = static_cast<int>(panel->rows.size());
    D2DUIGridRow* r = d.AddRow(gridId, height, 0, CLR(), m.left, m.top, m.right, m.bottom);
    if (!r) return -1;
    r->cellSpacing = cellSpacing;
    int n = 0;
    for (const GridCellEntry& c : cells) {
        d.AddCell(gridId, row, c.width, 0, CLR(), 0, 0, 0, 0);
        // Cells without a control only take up space, and n counts them too. With the cells {-1,
        // null} and {120, button}, the button is attached to cell 1.
        if (c.control) d.AttachToCell(gridId, row, n, c.control, nullptr);
        ++n;
    }
    return row;
}
