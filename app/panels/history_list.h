#pragma once
// The main window's history pane: one row per operator-visible event, the time of day and a coloured text,
// optionally the path of the file the event produced (drawn as a link; a double click shows the file in
// Explorer). Rows come from the UI thread and from writer threads alike. The list keeps the newest rows up to a
// bound, so that a program that runs for months does not grow; the log keeps every row.
#include "app/camera/camera_links.h"
#include "app/panels/composed_list.h"
#include "app/panels/history_rules.h"

#include <vector>

class HistoryList : public ComposedList,
                    public ID2DUIEventHandler,
                    public IHistoryList {
public:
    HistoryList();
    ~HistoryList() override;

    // Once the window exists: appearance, columns, owner drawing.
    void Init();
    // Any thread. The row, its cells, the selection, the scroll position and the path are changed under the
    // list's own lock, the one its painting holds, so a half-built row is never drawn. Only invalidates.
    void AddItem(const CString& text, int color, const CString& path) override;

    void onListItemDbClick(int row) override;

    // The path of a row; empty for none or a row that does not exist.
    CString PathOf(int row);

    // How the file of a row is shown; the system shell unless a test sets another.
    ShellLauncher launcher = SystemShellLauncher();
    // The clock of the time column; MyHelper::FormatNow unless a test sets another.
    std::function<CString()> timeOfDay;
    // The rows kept: past it the oldest row goes as a new one comes.
    static constexpr int kMaxRows = 1000;
    int maxRows = kMaxRows;

protected:
    // A row with a file: its text drawn underlined as a link, kept with the shapes (the rows stay as they came).
    void DrawCellShapes(int row, int column, D2DUIButton* cell, const RectF& rect, ID2D1SolidColorBrush* brush,
                        ID2D1RenderTarget* target) override;
    void AddCellShapeKey(int row, int column, D2DUIButton* cell, LayerKey& key) override;
    // The other texts.
    void CellTexts(int row, int column, D2DUIButton* cell, const RectF& rect, std::vector<CellText>& texts) override;

private:
    bool IsLink(int row, int column) const;
    static IDWriteTextFormat* ColumnFormat(int column);

    // One entry per row, in row order; guarded by the list's lock.
    std::vector<CString> paths_;
    // Rows added since the list was made: the sequence column goes on counting past the rows dropped.
    int rowsAdded_ = 0;
};
