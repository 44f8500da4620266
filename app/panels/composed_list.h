#pragma once
// A list pane composed on the CPU, as the bars are: what stays (the background, the header, the rows' shading and
// shapes, the scroll bars) is drawn once by Direct2D into a kept layer, and the cells' texts are laid over it as
// sprites of the shared cache. A row whose texts changed is composed again alone; the others keep their pixels.
// Under Wine a Direct2D paint of a list costs tens of milliseconds of the window's thread; composing a row costs a
// fraction of one.
#include "app/d2dui/d2dui_list.h"
#include "app/figures/cpu_shapes.h"
#include "app/figures/layer_key.h"
#include "app/figures/pane_picture.h"
#include "app/figures/pixel_layer.h"

#include <string>
#include <vector>

class ComposedList : public D2DUIListControl, public ID2DUIListItemHandler {
public:
    // A text of a cell: in format, its alignment within box.
    struct CellText {
        CString text;
        IDWriteTextFormat* format = nullptr;
        CLR colour{255, 255, 255};
        D2D1_RECT_F box{};
    };

    // The whole pane at width x height as its paint shows it; false when the kept layer could not be drawn.
    bool ComposePicture(int width, int height);
    // The last composed picture: blue, green, red, alpha rows of the width asked for.
    const std::vector<uint8_t>& ComposedPicture() const { return picture_.Pixels(); }
    // Rows whose texts were laid on anew since the list was made (a whole new picture counts each shown row).
    int RowsComposed() const { return rowsComposed_; }

    void OnPaint() override;
    // The straight drawing of an owner-drawn cell: its shapes, then its texts.
    void DrawItem(int row, int column, D2DUIButton* cell, const RectF& rect, ID2D1SolidColorBrush* brush,
                  ID2D1RenderTarget* target) override;

protected:
    // An owner-drawn cell's shapes, kept with the layer: what they depend on beyond the cell's place goes into key.
    virtual void DrawCellShapes(int row, int column, D2DUIButton* cell, const RectF& rect, ID2D1SolidColorBrush* brush,
                                ID2D1RenderTarget* target) {}
    virtual void AddCellShapeKey(int row, int column, D2DUIButton* cell, LayerKey& key) {}
    // An owner-drawn cell's texts.
    virtual void CellTexts(int row, int column, D2DUIButton* cell, const RectF& rect, std::vector<CellText>& texts) {}
    void OnDeviceLost() override;

private:
    struct ShownRow {
        int row = 0;
        int top = 0, bottom = 0;  // the pixel rows its texts may light, within the body
        std::vector<CellText> texts;
        std::string key;
    };
    std::vector<ShownRow> ShownRows(const std::vector<ShownCell>& cells, const PixelClip& body);
    LayerKey PaneKey(const std::vector<ShownCell>& cells, int width, int height);
    void ComposeRow(const PixelRows& picture, const ShownRow& row, const PixelClip& body);

    PixelLayer pane_;
    // The layer's pixels alone, for the rows composed again.
    PanePicture base_;
    PanePicture picture_;
    int baseRedraws_ = -1;
    // The rows of the last picture, in order.
    std::vector<ShownRow> shownRows_;
    bool composeFailed_ = false;
    int rowsComposed_ = 0;
};
