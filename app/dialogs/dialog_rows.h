#pragma once
// A settings dialog's grid rows as tables: each cell a width (or -1 for the rest) and what it holds, a control
// of the dialogs' look that the row makes, a control made by the dialog's own hand, or nothing.
#include "app/dialogs/dialog_controls.h"

#include <functional>
#include <vector>

// What the rows' controls are made with: their dialog, who hears of their changes, and the dialogs' two fonts.
struct DialogRowContext {
    D2DUIDialog& dialog;
    ID2DUIEventHandler* owner;
    CString labelFont;
    CString valueFont;
};

struct DialogCell {
    enum Kind { Empty, Made, Label, Field, Switch, Combo, Colour, OpenEnd, Command };
    int width;
    Kind kind = Empty;
    int id = 0;
    CString text;     // Label
    UINT textId = 0;  // OpenEnd, Command
    UINT png = 0;     // Command
    float size = 15.0f;
    int tooltip = -1;
    std::vector<CString> items = {};                     // Combo
    std::function<ID2DUIControlBase*()> make = nullptr;  // Made
};

DialogCell EmptyCell(int width);
DialogCell MadeCell(int width, std::function<ID2DUIControlBase*()> make);
DialogCell LabelCell(int width, int id, const CString& text, float size = 15.0f);
DialogCell FieldCell(int width, int id, int tooltip, float size = 15.0f);
DialogCell SwitchCell(int width, int id, int tooltip, float size = 15.0f);
DialogCell ComboCell(int width, int id, int tooltip, std::vector<CString> items);
DialogCell ColourCell(int width, int id, int tooltip);
DialogCell OpenEndCell(int width, int id, UINT textId, int tooltip);
DialogCell CommandCell(int width, int id, UINT textId, UINT png);

struct DialogRow {
    int grid;
    int height;
    std::vector<DialogCell> cells = {};
    int cellSpacing = 10;
    RectF margins = RectF(0.0f, 0.0f, 0.0f, 0.0f);
    // The order the row's controls are made in, by cell (left to right when empty): the order they are drawn
    // in, which a dialog keeps as it always had it.
    std::vector<int> makeOrder = {};
};

// Makes each row's controls and adds the row to its grid, row after row.
void AddDialogRows(const DialogRowContext& context, const std::vector<DialogRow>& rows);
