/*
 * Puts isotherm ends and correction values into a dialog's controls as text and takes edited text
 * back into numbers. The number formats and limits come from the dialog rules; these functions add
 * the lookup of the control by id. A lookup that finds no control of the expected type is passed
 * over silently, so a wrong id shows up only as a field that never changes.
 */
#include "app/dialogs/dialog_fields.h"

#include "app/d2dui/d2dui_button.h"
#include "app/dialogs/dialog_theme.h"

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

void ShowIsoEndLabels(D2DUIDialog& d, int upperLabelId, int lowerLabelId, int trackByColor, const CString& tempUnit) {
    const std::pair<int, UINT> labels[] = {{upperLabelId, 20005}, {lowerLabelId, 20004}};
    for (const auto& [id, textId] : labels) {
        if (auto* l = dynamic_cast<D2DUILabel*>(d.FindControl(id))) {
            // Both text members get the same caption, and the label is then given its own
            // rectangle again, so its position stays as it was.
            l->labelText = l->text = IsoEndCaption(ResText(textId), trackByColor, tempUnit);
            l->SetRect(l->rect);
        }
    }
}

void ShowCorrectionFields(D2DUIDialog& d, const int (&ids)[4], const EngineThermalCorrection& v, int fmt) {
    CString s;
    s.Format(L"%.2f", v.emissivity);
    SetFieldText(d, ids[0], s);
    SetFieldText(d, ids[1], FormatTemp1(fmt, v.atmosphereTemp));
    s.Format(L"%.2f", v.transmission);
    SetFieldText(d, ids[2], s);
    SetFieldText(d, ids[3], FormatDelta1(fmt, v.zeroOffset));
}

// Only the two fractions are formatted afresh from the stored value. For k 1 and 3 the shown text
// is already in the display unit and is returned unchanged.
CString CorrectionEditText(int k, const EngineThermalCorrection& v, const CString& shown) {
    CString text = shown;
    if (k == 0) text.Format(L"%.2f", v.emissivity);
    if (k == 2) text.Format(L"%.2f", v.transmission);
    return text;
}

void AcceptCorrectionEdit(D2DUIDialog& d, const int (&ids)[4], int k, const CString& text, int fmt,
                          EngineThermalCorrection& v) {
    static const CorrectionField kFields[] = {CorrectionField::Emissivity, CorrectionField::AtmosphereTemp,
                                              CorrectionField::Transmission, CorrectionField::ZeroOffset};
    const TypedCorrection typed = AcceptCorrection(kFields[k], text, fmt);
    // This table, kFields and ids share one order, and k indexes all three without a check, so a
    // reordering must touch each of them.
    float* values[] = {&v.emissivity, &v.atmosphereTemp, &v.transmission, &v.zeroOffset};
    *values[k] = typed.value;
    // The field shows the accepted value, not the typed one: 1.7 typed for the emissivity is
    // stored as 1.0 and shown as "1.00".
    SetFieldText(d, ids[k], typed.shown);
}

void EnableControls(D2DUIDialog& d, std::initializer_list<int> ids, bool on) {
    for (int id : ids) {
        if (D2DUIControlBase* c = AsControlBase(d.FindControl(id))) {
            c->enabled = on ? 1 : 0;
            c->hovered = 0;
        }
    }
}

void SetFieldText(D2DUIDialog& d, int id, const CString& text) {
    if (auto* b = dynamic_cast<D2DUIButton*>(d.FindControl(id))) {
        b->text = text;
        b->SetRect(b->rect);
    }
}

CString FieldText(D2DUIDialog& d, int id) {
    auto* b = dynamic_cast<D2DUIButton*>(d.FindControl(id));
    // A missing field and an empty one both give an empty string, so callers cannot tell them
    // apart.
    return b ? b->text : CString();
}
