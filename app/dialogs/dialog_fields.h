#pragma once
// The texts of a dialog's value fields: set, read, and the isotherm ends and correction values shown in them;
// controls enabled and disabled by id.
// The camera's headers need Winsock before windows.h.
#include <winsock2.h>

#include "app/d2dui/d2dui_dialog.h"
#include "app/dialogs/dialog_rules.h"

#include <initializer_list>

// The ends in their value fields: grey levels as whole numbers, temperatures in the display unit.
void ShowIsoEndFields(D2DUIDialog& dialog, int upperId, int lowerId, int trackByColor, const IsoEnds& ends,
                      int tempFormat);
// The ends' captions ("Max (%s)", "Min (%s)"): the display unit for temperatures, none for grey levels.
void ShowIsoEndLabels(D2DUIDialog& dialog, int upperLabelId, int lowerLabelId, int trackByColor,
                      const CString& tempUnit);

// The four correction values (emissivity, atmosphere temperature, transmission, zero offset) in their fields.
void ShowCorrectionFields(D2DUIDialog& dialog, const int (&ids)[4], const EngineThermalCorrection& values,
                          int tempFormat);
// What the editor opens with over correction field k (0..3): the fractions with two decimals, else the field's text.
CString CorrectionEditText(int k, const EngineThermalCorrection& values, const CString& shown);
// Typed text into correction value k (0..3), clamped, and shown in its field.
void AcceptCorrectionEdit(D2DUIDialog& dialog, const int (&ids)[4], int k, const CString& text, int tempFormat,
                          EngineThermalCorrection& values);

// Enables or disables drawn controls by id; each loses its hover state.
void EnableControls(D2DUIDialog& dialog, std::initializer_list<int> ids, bool on);
// The text of a value field (a button), re-laid out.
void SetFieldText(D2DUIDialog& dialog, int id, const CString& text);
CString FieldText(D2DUIDialog& dialog, int id);
