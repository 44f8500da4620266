/*
 * Provides the shared working parts of the settings dialogs: access to the settings store, the
 * window frame, controls in one look, value fields and a single text editor laid over them. A
 * value field is a button whose text is the value; InPlaceEditor is shown over such a button, and
 * AcceptCorrectionEdit stores the typed value and rewrites the field. Control builders return a
 * pointer after adding the control to the dialog, and AddGridRow then places those pointers in
 * cells. Camera settings are changed through WriteCameraSection, which holds the document lock
 * during the change and asks for a save afterwards. Palette combos are painted by
 * IPaletteComboHandler::DrawItem with gradient stops taken from the camera.
 */
#include "app/dialogs/dialog_common.h"

// Winsock before windows.h.
#include "app/camera/thermal_camera.h"

#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/d2dui_draw_text.h"
#include "app/foundation/data_loader.h"
#include "app/foundation/environment.h"
#include "app/foundation/my_helper.h"
#include "app/foundation/settings_json.h"

#include <vector>

namespace {

// Both pointers stay null until SetDialogStores is called, and null selects the shared instance.
// Nothing here deletes the objects, so they have to outlive the dialogs that use them.
DataLoader* g_settings = nullptr;
EnvironmentMan* g_environment = nullptr;

void LookOfText(D2DUIIconText& c, const CString& font, float size) {
    c.fontFace = font;
    c.fontSize = size;
}

}  // namespace

// Passing null for either store goes back to its shared instance. The pointers are plain variables
// without a lock, so set them before other threads use the dialogs' stores.
void SetDialogStores(DataLoader* settings, EnvironmentMan* environment) {
    g_settings = settings;
    g_environment = environment;
}

// The choice is made on each call, so a store set later reaches the next caller, while a reference
// obtained earlier still names the old store.
DataLoader& DialogSettings() { return g_settings ? *g_settings : DataLoader::GetInstance(); }
EnvironmentMan& DialogEnvironment() { return g_environment ? *g_environment : EnvironmentMan::GetInstance(); }

// Finds the object at THERMAL_CAMERA and then the camera's key, and hands it to the callback to
// fill. The callback runs with the document lock held, so it should be short and must not wait for
// the loader thread.
void WriteCameraSection(const std::function<void(Json::Value& camera)>& write) {
    DataLoader& store = DialogSettings();
    const CString key = store.GetCameraKey();
    // Without a key there is no section to write to, so the callback is not called and no save is
    // requested.
    if (key.IsEmpty()) return;
    {
        // The loader thread formats the document for a save under the same lock.
        ScopedLock guard(store.GetDocumentLock());
        // Both references point into the shared document, so they are used only while the guard is
        // alive; the callback must not keep its reference.
        Json::Value& cameras = settings_json::EnsureObject(store.GetDocument(), "THERMAL_CAMERA");
        write(settings_json::EnsureObject(cameras, settings_json::ToAnsi(key)));
    }
    // The request comes after the inner block has ended, so the lock is already free when the
    // loader thread starts to format the document.
    store.RequestSave();
}

CString ResText(UINT id) { return MyHelper::GetInstance().GetResString(id); }
// The family a slot draws with (the slot's own name is its font file's).
CString FontSlotName(int slot) { return D2DManager::GetInstance().GetFontSlotFamily(slot); }

void ApplySettingsFrame(D2DUIDialog& d) {
    d.captionHeight = 40;
    d.resizable = 0;
    d.noResizeBorder = 1;
    d.gradientVisible = 1;
    d.gradientDirection = 2;
    d.gradientStartColor = CLR(24, 22, 37);
    d.gradientEndColor = CLR(20, 20, 20);
    d.frameVisible = 1;
    d.frameColor = kFrameColour;
}

// The caption height is set here as well as in ApplySettingsFrame, so it already holds between
// construction and OpenSettingsFrame.
SettingsDialog::SettingsDialog(ID2DUIEventHandler* owner, CWnd* parent)
    : D2DUIDialog(kSettingsDialogTemplate, 2, kDialogBackground, owner, parent) {
    captionHeight = 40;
}

// The base OnInitDialog is called by its qualified name, which bypasses virtual dispatch. An
// override of OnInitDialog can therefore call this method without ending up in itself again.
void SettingsDialog::OpenSettingsFrame(UINT iconPng, UINT titleId) {
    // The frame fields come first, so the base class initialises with them in place.
    ApplySettingsFrame(*this);
    D2DUIDialog::OnInitDialog();
    SetTitle(iconPng, ResText(titleId), FontSlotName(0), 20.0f, 0, 0, 0, RectF(10.0f, 0.0f, 0.0f, 0.0f));
}

// The width and height are those of the whole window, as SetWindowPos takes them, so the client
// area may be smaller.
void SettingsDialog::FitSettingsDialog(int width, int height) {
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    CenterWindow();
    CRect client;
    GetClientRect(&client);
    // Windows sends no WM_SIZE when the size does not change, so OnSize is called directly with
    // the real client size.
    OnSize(0, client.Width(), client.Height());
}

// Returns true when it has ended the dialog and false while the dialog stays open, which includes
// an id that matches none of the buttons.
bool SettingsDialog::OnCommandButton(int id, int ok, int apply, int cancel, const std::function<bool()>& commit) {
    if (id == ok) {
        // A commit that returns false keeps the dialog open, so the user can correct the input.
        if (!commit()) return false;
        EndDialog(IDOK);
        return true;
    }
    // Apply leaves the dialog open whether or not the commit succeeds, so its result is not
    // needed.
    if (id == apply) {
        commit();
        return false;
    }
    // Cancel and the caption's close button skip the commit. Values that an earlier Apply
    // committed are not taken back here.
    if (id == cancel || id == kCloseButtonId) {
        EndDialog(IDCANCEL);
        return true;
    }
    return false;
}

// The base class handles the click before the focus moves. SetFocus gives the keyboard to the
// dialog itself, which takes it away from a child window such as the in-place editor.
void SettingsDialog::OnLButtonDown(UINT flags, CPoint point) {
    D2DUIDialog::OnLButtonDown(flags, point);
    if (FocusOnClick()) SetFocus();
}

void SettingsDialog::OnRButtonDown(UINT flags, CPoint point) {
    CWnd::OnRButtonDown(flags, point);
    if (FocusOnClick()) SetFocus();
}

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

// SetFieldText and FieldText find this control by its id and cast it to D2DUIButton, so the id has
// to be unique within the dialog.
D2DUIButton* AddValueField(D2DUIDialog& d, int id, float size, const CString& font, int tooltip) {
    auto* b = new D2DUIButton;
    b->id = id;
    LookOfText(*b, font, size);
    b->borderVisible = 1;
    b->borderColor = kFrameColour;
    b->borderHoverColor = kAccentColour;
    b->idleFill = 1;
    b->idleColor = CLR(24, 22, 37);
    // The hover and pressed fills equal the idle fill, so the border colour is what marks the
    // field under the mouse.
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
    // GetSafeHwnd gives null until the dialog's window exists, so switches are added after the
    // window has been created.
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
    // The combo's own look is complete before Create, and the drop-down is styled after it. The
    // gradient repeats the dialog's background colours and is skipped when the combo has no
    // drop-down.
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

// The items are added in the order of their selection index and not of their resource ids: 20036
// is item 0 and 20035 is item 1. Sorting them by id would swap what a stored index means.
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

// The level form is used when trackByColor is not zero, and tempFormat then plays no part. With
// levelMax 200 and levelMin 40 the upper field shows 200 and the lower one 40.
void ShowIsoEndFields(D2DUIDialog& d, int upperId, int lowerId, int trackByColor, const IsoEnds& ends, int tempFormat) {
    CString upper, lower;
    if (trackByColor) {
        upper.Format(L"%d", ends.levelMax);
        lower.Format(L"%d", ends.levelMin);
    } else {
        upper = FormatTemp1(tempFormat, ends.tempMax);
        lower = FormatTemp1(tempFormat, ends.tempMin);
    }
    SetFieldText(d, upperId, upper);
    SetFieldText(d, lowerId, lower);
}

// The ids are in the order emissivity, atmosphere temperature, transmission, zero offset, which
// AcceptCorrectionEdit relies on too. The first and third show two decimals, so 0.954 appears as
// 0.95. The offset is a difference, so it goes through FormatDelta1 and not FormatTemp1.
void ShowCorrectionFields(D2DUIDialog& d, const int (&ids)[4], const EngineThermalCorrection& v, int fmt) {
    CString s;
    s.Format(L"%.2f", v.emissivity);
    SetFieldText(d, ids[0], s);
    SetFieldText(d, ids[1], FormatTemp1(fmt, v.atmosphereTemp));
    s.Format(L"%.2f", v.transmission);
    SetFieldText(d, ids[2], s);
    SetFieldText(d, ids[3], FormatDelta1(fmt, v.zeroOffset));
}

// Gives the text to start an edit with. Fields 0 and 2 are formatted again from the stored value,
// while 1 and 3 keep the text already shown.
CString CorrectionEditText(int k, const EngineThermalCorrection& v, const CString& shown) {
    CString text = shown;
    if (k == 0) text.Format(L"%.2f", v.emissivity);
    if (k == 2) text.Format(L"%.2f", v.transmission);
    return text;
}

// The index k has to be 0 to 3, because it picks the field kind, the member to write and the
// control id alike. For k = 2 the text is read as a transmission, stored in v.transmission and
// shown in ids[2].
void AcceptCorrectionEdit(D2DUIDialog& d, const int (&ids)[4], int k, const CString& text, int fmt,
                          EngineThermalCorrection& v) {
    static const CorrectionField kFields[] = {CorrectionField::Emissivity, CorrectionField::AtmosphereTemp,
                                              CorrectionField::Transmission, CorrectionField::ZeroOffset};
    const TypedCorrection typed = AcceptCorrection(kFields[k], text, fmt);
    // These pointers lead into the caller's structure and have to keep the order of kFields.
    float* values[] = {&v.emissivity, &v.atmosphereTemp, &v.transmission, &v.zeroOffset};
    *values[k] = typed.value;
    // The field gets the text that AcceptCorrection returned and not the raw input, so what is
    // shown belongs to the value just stored.
    SetFieldText(d, ids[k], typed.shown);
}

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

// Returns -1 when the grid does not exist or the row could not be added; cells are added only
// after both checks.
int AddGridRow(D2DUIDialog& d, int gridId, int height, std::initializer_list<GridCellEntry> cells, int cellSpacing,
               const RectF& m) {
    D2DUIGridPanel* panel = d.GetPanel(gridId);
    if (!panel) return -1;
    // The count is taken before AddRow, so it is the index of the row about to be appended: with
    // three rows present the new one is row 3.
    const int row = static_cast<int>(panel->rows.size());
    D2DUIGridRow* r = d.AddRow(gridId, height, 0, CLR(), m.left, m.top, m.right, m.bottom);
    if (!r) return -1;
    r->cellSpacing = cellSpacing;
    int n = 0;
    for (const GridCellEntry& c : cells) {
        d.AddCell(gridId, row, c.width, 0, CLR(), 0, 0, 0, 0);
        // A null control leaves the cell empty as a spacer. The counter still advances, so in a
        // row of spacer and button the button goes to cell 1.
        if (c.control) d.AttachToCell(gridId, row, n, c.control, nullptr);
        ++n;
    }
    return row;
}

// Ids that name no control, or one that is not a D2DUIControlBase, are skipped.
void EnableControls(D2DUIDialog& d, std::initializer_list<int> ids, bool on) {
    for (int id : ids) {
        if (D2DUIControlBase* c = AsControlBase(d.FindControl(id))) {
            c->enabled = on ? 1 : 0;
            // A control disabled under the mouse would otherwise keep its highlight; the palette
            // combo's border, for one, follows hovered even when disabled.
            c->hovered = 0;
        }
    }
}

// Does nothing when the id names no control or one that is not a D2DUIButton.
void SetFieldText(D2DUIDialog& d, int id, const CString& text) {
    if (auto* b = dynamic_cast<D2DUIButton*>(d.FindControl(id))) {
        b->text = text;
        b->SetRect(b->rect);
    }
}

// An empty result can mean an empty field or an id without a button; the caller cannot tell them
// apart.
CString FieldText(D2DUIDialog& d, int id) {
    auto* b = dynamic_cast<D2DUIButton*>(d.FindControl(id));
    return b ? b->text : CString();
}

bool InPlaceEditor::Create(D2DUIDialog& d, int id, IMyEditHandler* handler) {
    // The window starts with an empty rectangle, and ShowOver sizes it later. ES_MULTILINE is
    // needed there, because Windows lets the text rectangle be set only on multiline edit
    // controls.
    if (!edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE, CRect(0, 0, 0, 0), &d, static_cast<UINT>(id)))
        return false;
    edit.SetFontFace(D2DManager::GetInstance().GetEditFontFaceName(), 17);
    edit.textColor = RGB(255, 255, 255);
    edit.ShowWindow(SW_HIDE);
    edit.handler = handler;
    return true;
}

void InPlaceEditor::SetWholeNumbers(bool whole) {
    if (!edit.GetSafeHwnd()) return;
    edit.SetNumberOnly(whole);
    // Set after SetNumberOnly, so that call cannot overwrite it.
    if (!whole) edit.numericKeysOnly = 1;
}

// The editor is a child of the dialog, so the field's rect must be in the dialog's client
// coordinates. Fractions are cut off: a left edge of 10.6 becomes 10.
void InPlaceEditor::ShowOver(const D2DUIButton& field, const CString& text) {
    if (!edit.GetSafeHwnd()) return;
    const RectF r = InnerRectOf(field.rect, field.insets);
    edit.SetWindowText(text);
    edit.MoveWindow(static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
                    static_cast<int>(r.bottom - r.top));
    edit.ShowWindow(SW_SHOW);
    // The text is moved down 3 pixels once, so a later show does not shift an already shifted
    // rectangle again. It waits for the first show because the editor has no size before
    // MoveWindow.
    if (!rectAdjusted_) {
        RECT inner{};
        edit.GetRect(&inner);
        OffsetRect(&inner, 0, 3);
        edit.SetRect(&inner);
        rectAdjusted_ = true;
    }
    edit.SetFocus();
    // The range 0 to -1 selects the whole text, so typing replaces the old value.
    edit.SetSel(0, -1);
}

// The text stays in the hidden window, so Text still returns it after this call.
void InPlaceEditor::Hide() {
    if (edit.GetSafeHwnd()) edit.ShowWindow(SW_HIDE);
}

CString InPlaceEditor::Text() const { return edit.GetSafeHwnd() ? edit.GetWindowText() : CString(); }
bool InPlaceEditor::Visible() const { return edit.GetSafeHwnd() && edit.IsWindowVisible(); }

// Here target is the caller's record of the field being edited, with 0 for none. Return leaves
// both target and hiding the editor to accept. The result is 1 for every key, including those that
// do nothing here.
int InPlaceEditor::OnKey(D2DUIDialog& d, UINT key, int& target, const std::function<void()>& accept) {
    if (key == VK_ESCAPE) {
        // Cleared before the focus moves, so code that runs on the loss of focus can already see
        // that the edit was dropped.
        target = 0;
        Hide();
        d.SetFocus();
    } else if (key == VK_RETURN) {
        accept();
        d.SetFocus();
    }
    return 1;
}

// Draws nothing if the target, the camera or the palette's stops are missing, or if Direct2D
// cannot create the gradient.
void DrawPaletteSwatch(ID2D1RenderTarget* t, ThermalCamera* camera, int palette, int reversed, const RectF& r,
                       float opacity) {
    if (!t || !camera) return;
    const GradientStop* source = camera->PaletteStops(palette, reversed ? 1 : 0);
    if (!source) return;
    // All 256 entries are read from the source, so PaletteStops has to supply that many for each
    // palette it returns.
    std::vector<D2D1_GRADIENT_STOP> stops(256);
    for (int k = 0; k < 256; ++k) {
        stops[k].position = source[k].position;
        stops[k].color = D2D1::ColorF(source[k].color[0], source[k].color[1], source[k].color[2], source[k].color[3]);
    }
    ComPtr<ID2D1GradientStopCollection> collection;
    if (FAILED(t->CreateGradientStopCollection(stops.data(), 256, D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP,
                                               collection.receive())))
        return;
    ComPtr<ID2D1LinearGradientBrush> gradient;
    // The axis runs from the top-left to the bottom-right corner, so the colour bands are slanted
    // and the last stop lies in the bottom-right corner.
    if (FAILED(t->CreateLinearGradientBrush(
            D2D1::LinearGradientBrushProperties(D2D1::Point2F(r.left, r.top), D2D1::Point2F(r.right, r.bottom)),
            D2D1::BrushProperties(opacity), collection.get(), gradient.receive())))
        return;
    t->FillRectangle(ToD2DRect(r), gradient.get());
}

// Paints both the closed combo and the items of its list, since a D2DUICombo is a D2DUIButton too;
// the second cast tells them apart.
void IPaletteComboHandler::DrawItem(ID2DUIControlBase* control, ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush) {
    auto* item = dynamic_cast<D2DUIButton*>(control);
    if (!item || !item->visible) return;
    auto* asCombo = dynamic_cast<D2DUICombo*>(control);
    const bool isCombo = asCombo != nullptr;
    // An item carries its palette number as its id, while the combo uses the selected index, so
    // ids have to match positions in the list. Without a list the palette is -1.
    const int palette = isCombo ? (asCombo->dropDown ? asCombo->dropDown->selection : -1) : item->id;
    const RectF& r = item->rect;
    // The first match wins: disabled combo, pressed, hovered, idle combo. An item that is neither
    // pressed nor hovered gets no fill, so the list's background stays visible.
    const CLR* fill = nullptr;
    if (isCombo && !item->enabled && item->idleFill)
        fill = &item->disabledColor;
    else if (item->pressed)
        fill = &item->pressedColor;
    else if (item->hovered)
        fill = &item->hoverColor;
    else if (isCombo && item->idleFill)
        fill = &item->idleColor;
    // The brush comes from the caller and may still carry the opacity of an earlier drawing.
    brush->SetOpacity(1.0f);
    if (fill) {
        brush->SetColor(ToD2DColor(*fill));
        FillShape(t, brush, r, item->rounded, item->cornerRadius);
    }
    const float cy = (r.top + r.bottom) / 2;
    // The swatch is 40 by 20 and centred vertically. For a rect from (0, 0) to (200, 40), cy is 20
    // and the swatch spans (10, 10) to (50, 30); an item's text then starts at 60.
    const RectF swatch(r.left + 10, cy - 10, r.left + 50, cy + 10);
    DrawPaletteSwatch(t, camera_, palette, 1, swatch, isCombo && !item->enabled ? 0.3f : 1.0f);
    const CLR& colour = item->enabled ? item->textColor : item->textDisabledColor;
    brush->SetColor(ToD2DColor(colour));
    const float textLeft = r.left + 50 + (isCombo ? item->insets.left : 10.0f);
    DrawCaption(t, brush, item->text, item->fontFace, item->fontSize, item->bold, 0, 4,
                RectF(textLeft, r.top, r.right - 10, r.bottom));
    // The border is drawn last, so the fill does not cover it.
    if (isCombo && item->borderVisible) {
        brush->SetColor(ToD2DColor(item->hovered ? item->borderHoverColor : item->borderColor));
        StrokeShape(t, brush, r, item->rounded, item->cornerRadius, item->borderWidth);
    }
}
