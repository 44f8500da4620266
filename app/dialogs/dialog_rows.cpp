/*
 * Turns tables of cells into controls and grid rows. The small builder functions fill a DialogCell
 * with what its kind needs, MakeCellControl later makes the matching control, and AddDialogRows
 * joins the controls to their widths and adds the row. Nothing is created while a table is being
 * written; controls come into being only in AddDialogRows, in the order each row asks for.
 */
#include "app/dialogs/dialog_rows.h"

#include <utility>

DialogCell EmptyCell(int width) { return {width}; }

DialogCell MadeCell(int width, std::function<ID2DUIControlBase*()> make) {
    // The members not named here keep the defaults of DialogCell, so a builder sets just what its
    // kind uses.
    DialogCell c{width, DialogCell::Made};
    c.make = std::move(make);
    return c;
}

DialogCell LabelCell(int width, int id, const CString& text, float size) {
    DialogCell c{width, DialogCell::Label, id};
    c.text = text;
    c.size = size;
    return c;
}

DialogCell FieldCell(int width, int id, int tooltip, float size) {
    DialogCell c{width, DialogCell::Field, id};
    c.tooltip = tooltip;
    c.size = size;
    return c;
}

DialogCell SwitchCell(int width, int id, int tooltip, float size) {
    // Kinds that carry a tooltip start as a field cell and then change the kind, which keeps the
    // shared members set in one place.
    DialogCell c = FieldCell(width, id, tooltip, size);
    c.kind = DialogCell::Switch;
    return c;
}

DialogCell ComboCell(int width, int id, int tooltip, std::vector<CString> items) {
    DialogCell c = FieldCell(width, id, tooltip);
    c.kind = DialogCell::Combo;
    c.items = std::move(items);
    return c;
}

DialogCell ColourCell(int width, int id, int tooltip) {
    DialogCell c = FieldCell(width, id, tooltip);
    c.kind = DialogCell::Colour;
    return c;
}

DialogCell OpenEndCell(int width, int id, UINT textId, int tooltip) {
    DialogCell c = FieldCell(width, id, tooltip);
    c.kind = DialogCell::OpenEnd;
    c.textId = textId;
    return c;
}

DialogCell CommandCell(int width, int id, UINT textId, UINT png) {
    DialogCell c{width, DialogCell::Command, id};
    c.textId = textId;
    c.png = png;
    return c;
}

namespace {

ID2DUIControlBase* MakeCellControl(const DialogRowContext& x, const DialogCell& c) {
    D2DUIDialog& d = x.dialog;
    switch (c.kind) {
        case DialogCell::Empty: return nullptr;
        // A made cell without a function behaves like an empty one. The function itself has to add
        // its control to the dialog.
        case DialogCell::Made: return c.make ? c.make() : nullptr;
        case DialogCell::Label: return AddDialogLabel(d, c.id, c.text, c.size, x.labelFont);
        case DialogCell::Field: return AddValueField(d, c.id, c.size, x.valueFont, c.tooltip);
        case DialogCell::Switch: return AddSwitch(d, c.id, c.size, x.valueFont, c.tooltip);
        case DialogCell::Combo: {
            D2DUICombo* combo = AddDialogCombo(d, x.owner, c.id, c.size, x.valueFont, c.tooltip, nullptr);
            // Items go in after the combo exists, in table order, so an item's place in the table
            // is its place in the list.
            for (const CString& item : c.items) combo->dropDown->AddItem(item);
            return combo;
        }
        case DialogCell::Colour: return AddColourButton(d, c.id, c.tooltip);
        case DialogCell::OpenEnd: return AddOpenEndCheck(d, c.id, c.textId, x.valueFont, c.tooltip);
        case DialogCell::Command: return AddCommandButton(d, c.id, c.textId, c.png, c.size, x.labelFont);
    }
    return nullptr;
}

}  // namespace

void AddDialogRows(const DialogRowContext& context, const std::vector<DialogRow>& rows) {
    for (const DialogRow& row : rows) {
        std::vector<GridCellEntry> cells;
        // Every cell gets its width and a null control first, because the controls may be made in
        // another order than they stand in.
        for (const DialogCell& c : row.cells) cells.push_back({c.width, nullptr});
        std::vector<int> order = row.makeOrder;
        if (order.empty())
            for (size_t i = 0; i < row.cells.size(); ++i) order.push_back(static_cast<int>(i));
        // With makeOrder {4, 3, 1, 0} the last cell's control is made first and cell 2 stays null,
        // an empty gap of its width. Indexes are not checked and must lie inside the row's cells.
        for (int i : order) cells[static_cast<size_t>(i)].control = MakeCellControl(context, row.cells[i]);
        AddGridRow(context.dialog, row.grid, row.height, cells, row.cellSpacing, row.margins);
    }
}
