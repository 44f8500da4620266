/*
 * Formats controls and grid panels as plain text and compares that text with a stored file. Small
 * formatters turn each value into a string, Line chains them as name=value pairs, and the two
 * Describe functions cast a control to its types or walk a panel's rows and cells. Table joins the
 * descriptions of one host; Compare sets the result against the expected file and reports
 * differing lines. Names, order, spacing and number format are all part of the compared text, so
 * changing one here makes stored tables differ.
 */
#pragma once
// A host's drawn controls and grid panels written out as a table, one line each, in creation order: what each
// control is, where it sits and how it looks. Tests compare it with a table taken earlier, so that a change to
// the code that builds a window shows as the lines it moved, restyled, added or dropped.
#include "app/d2dui/d2dui_check_button.h"
#include "app/d2dui/d2dui_combo.h"
#include "app/d2dui/d2dui_control_list.h"
#include "app/d2dui/d2dui_date_picker.h"
#include "app/d2dui/d2dui_grid.h"
#include "app/d2dui/d2dui_radio_slider.h"
#include "app/d2dui/d2dui_time_picker.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace control_table {

inline std::string Text(const CString& s) {
    std::string out = "\"";
    for (const wchar_t* p = s.GetString(); p && *p; ++p) {
        if (*p >= 32 && *p < 127 && *p != '"' && *p != '\\') {
            out += static_cast<char>(*p);
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04X", static_cast<unsigned>(*p));
            out += esc;
        }
    }
    return out + "\"";
}

// %g keeps six significant digits and drops trailing zeros: 12.0 prints as 12, 0.1f as 0.1. A
// smaller change in a float does not show in the table.
inline std::string Num(float v) {
    char s[32];
    std::snprintf(s, sizeof s, "%g", static_cast<double>(v));
    return s;
}

inline std::string Rect(const RectF& r) {
    return "(" + Num(r.left) + "," + Num(r.top) + "," + Num(r.right) + "," + Num(r.bottom) + ")";
}

inline std::string Colour(const CLR& c) {
    char s[16];
    std::snprintf(s, sizeof s, "#%02X%02X%02X", c.r, c.g, c.b);
    return s;
}

inline std::string Point(const D2DUIPoint& p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

// One "name=value" after another.
class Line {
public:
    explicit Line(const std::string& head) : s_(head) {}
    // The other overloads end here after turning their value into text; a std::string passed
    // directly goes in unquoted. The order of the chained calls is the order of the columns.
    Line& operator()(const char* name, const std::string& value) {
        s_ += ' ';
        s_ += name;
        s_ += '=';
        s_ += value;
        return *this;
    }
    // Takes bool and unscoped enums too, by promotion to int, so flags print as 0 or 1.
    Line& operator()(const char* name, int value) { return (*this)(name, std::to_string(value)); }
    Line& operator()(const char* name, float value) { return (*this)(name, Num(value)); }
    Line& operator()(const char* name, const CString& value) { return (*this)(name, Text(value)); }
    Line& operator()(const char* name, const CLR& value) { return (*this)(name, Colour(value)); }
    Line& operator()(const char* name, const RectF& value) { return (*this)(name, Rect(value)); }
    Line& operator()(const char* name, const D2DUIPoint& value) { return (*this)(name, Point(value)); }
    // Only the id is written: new pixels under the same id leave the table unchanged.
    Line& operator()(const char* name, const D2DUIPicture& value) {
        return (*this)(name, static_cast<int>(value.PngId()));
    }
    const std::string& str() const { return s_; }

private:
    std::string s_;
};

// Shared by buttons and labels, so a field added here changes the lines of both.
inline void IconText(Line& l, const D2DUIIconText& c) {
    l("placement", c.placementKind)("centerGroup", c.centerGroup)("gap", c.iconTextGap)("rounded", c.rounded)(
        "corner", c.cornerRadius)("border", c.borderVisible)("borderColour", c.borderColor)("borderWidth",
                                                                                            c.borderWidth);
    l("icon", c.iconVisible)("iconPng", c.iconPngId)("iconPicture", c.iconBitmap)("textVisible", c.textVisible)(
        "textColour", c.textColor)("textDisabled", c.textDisabledColor)("font", c.fontFace)("size", c.fontSize)(
        "bold", c.bold)("align", c.textAlign)("valign", c.textVAlign);
}

// A painter is written only as set or not, since it has no text that could be compared.
inline void Button(Line& l, const D2DUIButton& b) {
    IconText(l, b);
    l("painter", b.painter ? 1 : 0)("borderHover", b.borderHoverColor)("idleFill", b.idleFill)("idle", b.idleColor)(
        "hover", b.hoverColor)("pressed", b.pressedColor)("disabled", b.disabledColor)("toggleMode", b.toggleMode)(
        "toggled", b.toggled)("toggledPng", b.toggledIconPngId)("toggledPicture", b.toggledIconBitmap)(
        "textHover", b.textHoverColor)("textPressed", b.textPressedColor)("shadow", b.shadowVisible)(
        "shadowOffset", b.shadowOffset)("shadowColour", b.shadowColor);
}

// Declared ahead because a group box's description includes its panels. A panel names controls by
// id only, so the nesting ends there.
inline std::string Describe(const D2DUIGridPanel& p);

// Writes the common fields, then a block for each type the control can be cast to. The blocks are
// separate ifs, not alternatives, so a control that is several of these types gets several blocks.
inline std::string Describe(ID2DUIControlBase* entry) {
    D2DUIControlBase* c = entry ? AsControlBase(entry) : nullptr;
    if (!c) return "(none)";
    // The first cast that succeeds names the control, so a derived type has to be tested before
    // its base. Where none succeeds, "control" stays.
    const char* kindName = "control";
    if (dynamic_cast<D2DUICombo*>(c))
        kindName = "combo";
    else if (dynamic_cast<D2DUIDatePicker*>(c))
        kindName = "date";
    else if (dynamic_cast<D2DUITimePicker*>(c))
        kindName = "time";
    else if (dynamic_cast<D2DUICheckButton*>(c))
        kindName = "check";
    else if (dynamic_cast<D2DUIButton*>(c))
        kindName = "button";
    else if (dynamic_cast<D2DUILabel*>(c))
        kindName = "label";
    else if (dynamic_cast<D2DUIColorButton*>(c))
        kindName = "colour";
    else if (dynamic_cast<D2DUIGroupBox*>(c))
        kindName = "group";
    else if (dynamic_cast<D2DUISlider*>(c))
        kindName = "slider";
    else if (dynamic_cast<D2DUIRadioButton*>(c))
        kindName = "radio";
    Line l(kindName);
    l("id", c->id)("rect", c->rect)("kind", c->kind)("visible", c->visible)("enabled", c->enabled)("locked", c->locked)(
        "opacity", c->opacity)("insets", c->insets)("text", c->text)("tooltip", c->tooltipId)(
        "tooltipAt", c->tooltipPlacement)("tooltipOffset", c->tooltipOffset);
    if (auto* b = dynamic_cast<D2DUIButton*>(c)) Button(l, *b);
    if (auto* k = dynamic_cast<D2DUICheckButton*>(c))
        l("switchLook", k->switchLook)("checked", k->checked)("markOffset", k->checkMarkOffset)(
            "markPng", k->checkMarkPngId)("markPicture", k->checkMarkBitmap);
    if (auto* m = dynamic_cast<D2DUICombo*>(c)) {
        l("style", m->comboStyle)("placement", m->listPlacement)("gap", m->dropDownGap)("editFont", m->editFontFace)(
            "dropWidth", m->dropDownWidth)("itemPainter", m->itemPainter ? 1 : 0)("arrow", m->arrowVisible)(
            "keepText", m->keepText);
        // The popup's fields appear only when the combo has a drop-down, so gaining or losing it
        // alters the line.
        if (D2DUIComboDlg* d = m->dropDown) {
            l("popupGradient", d->gradientVisible)("from", d->gradientStartColor)("to", d->gradientEndColor)(
                "direction", d->gradientDirection)("selection", d->selection)("selColour", d->selectionColor)(
                "frameColour", d->frameColor);
            std::string items;
            // Text returns at least two quotes, so items is empty only before the first item, and
            // an item without text still gets its separator: ["A"|""|"B"].
            for (const D2DUIButton* item : d->items) items += (items.empty() ? "" : "|") + Text(item->text);
            l("items", "[" + items + "]");
        }
    }
    if (auto* d = dynamic_cast<D2DUILabel*>(c)) {
        IconText(l, *d);
        l("disabledOpacity", d->disabledOpacity)("background", d->backgroundVisible)("backColour", d->backgroundColor)(
            "backDisabled", d->backgroundDisabledColor)("labelText", d->labelText);
    }
    // The owner window is written as 1 or 0, because a handle's value can change from run to run.
    if (auto* k = dynamic_cast<D2DUIColorButton*>(c))
        l("swatch", k->swatchInset)("rounded", k->rounded)("corner", k->cornerRadius)("border", k->borderVisible)(
            "borderColour", k->borderColor)("colour", k->color)("hover", k->hoverColor)("pressed", k->pressedColor)(
            "owner", k->ownerWindow ? 1 : 0);
    if (auto* g = dynamic_cast<D2DUIGroupBox*>(c))
        l("indent", g->captionIndent)("gap", g->captionGap)("rounded", g->rounded)("corner", g->cornerRadius)(
            "frame", g->frameVisible)("frameColour", g->frameColor)("frameDisabled", g->frameDisabledColor)(
            "frameWidth", g->frameWidth)("background", g->backgroundVisible)("backColour", g->backgroundColor)(
            "icon", g->iconBitmap)("captionColour", g->captionColor)("captionDisabled", g->captionDisabledColor)(
            "font", g->fontFace)("size", g->fontSize)("bold", g->bold)("align", g->textAlign)("valign", g->textVAlign);
    if (auto* s = dynamic_cast<D2DUISlider*>(c))
        l("wrap", s->wrap)("painter", s->painter ? 1 : 0)("min", s->minValue)("max", s->maxValue)("value", s->value)(
            "wheel", s->wheelStep)("track", s->trackThickness)("fits", s->thumbFitsText)("thumbW", s->thumbWidth)(
            "thumbH", s->thumbHeight)("valueText", s->valueTextVisible)("valueFont", s->valueFontFace)(
            "valueSize", s->valueFontSize);
    if (auto* r = dynamic_cast<D2DUIRadioButton*>(c)) {
        l("selection", r->selection)("horizontal", r->horizontal)("iconGap", r->iconGap)("mark", r->markColor)(
            "spacing", r->optionSpacing)("rounded", r->rounded)("corner", r->cornerRadius)(
            "optionHover", r->optionHoverColor)("markDisabled", r->markDisabledColor)("textColour", r->textColor)(
            "textDisabled", r->textDisabledColor)("font", r->fontFace)("size", r->fontSize)("bold", r->bold)(
            "align", r->textAlign)("valign", r->textVAlign);
        // One option= per entry, as text/value/icon id and rectangle: "Low"/0/12(0,0,60,20).
        for (const auto& o : r->options)
            l("option",
              Text(o->text) + "/" + std::to_string(o->value) + "/" + std::to_string(o->icon.PngId()) + Rect(o->rect));
    }
    std::string out = l.str();
    // Panels go on lines of their own below the box. Only a panel's first line gets its indent
    // here; its rows and cells bring their own.
    if (auto* g = dynamic_cast<D2DUIGroupBox*>(c))
        for (const auto& [gridId, panel] : g->Panels())
            if (panel) out += "\n  " + Describe(*panel);
    return out;
}

inline void Look(Line& l, const D2DUIGridLook& g) {
    l("frame", g.frameVisible)("frameColour", g.frameColor)("frameWidth", g.frameWidth)("rounded", g.rounded)(
        "corner", g.cornerRadius)("fill", g.fillVisible)("fillColour", g.fillColor);
}

// Goes from panel to rows to cells, one line each. A control is named by its id, or -1 where none
// is set; its details come from the other Describe.
inline std::string Describe(const D2DUIGridPanel& p) {
    Line l("panel");
    l("grid", p.gridId)("visible", p.visible)("rect", p.rect)("margins", p.margins)("rowSpacing", p.rowSpacing)(
        "captionIcon", p.captionIcon)("caption", p.caption)("captionFont", p.captionFont)("captionSize", p.captionSize);
    Look(l, p);
    std::string out = l.str();
    for (const auto& row : p.rows) {
        Line r("  row");
        r("size", row->size)("rect", row->rect)("margins", row->margins)("spacing", row->cellSpacing)(
            "control", row->control ? AsControlBase(row->control)->id : -1);
        Look(r, *row);
        out += "\n" + r.str();
        for (const auto& cell : row->cells) {
            Line k("    cell");
            k("size", cell->size)("rect", cell->rect)("margins", cell->margins)(
                "control", cell->control ? AsControlBase(cell->control)->id : -1);
            Look(k, *cell);
            out += "\n" + k.str();
        }
    }
    return out;
}

// The table of a host: its panels by grid id, then its controls in creation order.
template <class Panels>
std::string Table(const Panels& panels, const std::vector<D2DUIControlList::Entry>& controls) {
    std::string out;
    // A null panel is left out, while an empty control entry still gives a "(none)" line.
    for (const auto& [gridId, panel] : panels)
        if (panel) out += Describe(*panel) + "\n";
    for (const auto& c : controls) out += Describe(c.get()) + "\n";
    return out;
}

// Binary, so line ends are not translated: a file saved with CR LF differs from the table in every
// line. A file that cannot be opened reads as empty.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Empty when the table equals the expected file; otherwise the first lines that differ, and the table is
// written beside the expected one (name.actual.txt) for a look or for taking it over.
inline std::string Compare(const std::string& table, const std::string& expectedFile) {
    const std::string expected = ReadFile(expectedFile);
    if (expected == table) return {};
    // Cuts off the last four characters, so the name must end in an extension such as .txt:
    // main.txt gives main.actual.txt. Written before the check for a missing file, so that a first
    // run leaves a table to take over.
    std::ofstream(expectedFile.substr(0, expectedFile.size() - 4) + ".actual.txt", std::ios::binary) << table;
    if (expected.empty()) return expectedFile + " is missing or empty";
    std::istringstream a(expected), b(table);
    std::string la, lb, report;
    int n = 1, shown = 0;
    for (; shown < 6; ++n) {
        const bool moreA = static_cast<bool>(std::getline(a, la));
        const bool moreB = static_cast<bool>(std::getline(b, lb));
        if (!moreA && !moreB) break;
        if (moreA && moreB && la == lb) continue;
        report += "line " + std::to_string(n) + "\n  expected: " + (moreA ? la : "(end)") +
                  "\n  actual:   " + (moreB ? lb : "(end)") + "\n";
        ++shown;
    }
    return report;
}

}  // namespace control_table
