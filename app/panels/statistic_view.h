#pragma once
// The main window's table of ROI statistics: one row per ROI of the current source (the whole image first),
// ten columns. A worker of its own takes ROI indexes from a queue and hands them, as a heap copy in a posted
// message, to the table's UI thread, which makes the rows; the texts are rewritten on the UI thread from the
// camera's published frame.
#include "app/panels/composed_list.h"
#include "app/foundation/thread_ex.h"
#include "app/panels/statistic_rows.h"

#include <atomic>
#include <deque>
#include <mutex>

class ThermalCamera;
class EnvironmentMan;

// Posted by the worker to the table: lParam a StatisticRowBatch*, which the table deletes.
constexpr UINT WM_STATISTIC_ROWS = WM_USER + 30;

struct StatisticRowBatch {
    unsigned generation = 0;
    std::vector<int> indexes;
};

class StatisticView : public ComposedList {
public:
    StatisticView();
    ~StatisticView() override;

    // Once the window exists: the frame, owner drawing of column 0, the worker. Either may be null.
    void Attach(ThermalCamera* camera, CWnd* mainWindow);
    // The ten header cells, their units in the unit text given (EnvironmentMan::GetTempUnit).
    void CreateColumns(const CString& unit);
    // Queues a ROI (0..19) for a row; a ROI that has one keeps it.
    void PushROI(int index);
    // Drops the row of a ROI and any queued request for it.
    void RemoveRow(int index);
    // Every row and every queued or posted request goes: the source closed.
    void DeleteAllItems();
    // UI thread, after frames: the texts of every ready row from the published frame.
    void UpdateValues();
    // The texts and colour of a ROI's row; false when it has no ready row or the row showed them already.
    bool SetRowTexts(int index, const std::array<CString, kStatisticColumns>& texts, int colour);
    // The row of a ROI, -1 for none.
    int FindRow(int index);

    int UpdateThreadProc(void* param);

    TextLookup texts = LanguageTexts();
    // Null means EnvironmentMan::GetInstance().
    EnvironmentMan* environment = nullptr;

protected:
    // The name cells: the ROI's colour swatch, the name beside it.
    void DrawCellShapes(int row, int column, D2DUIButton* cell, const RectF& rect, ID2D1SolidColorBrush* brush,
                        ID2D1RenderTarget* target) override;
    void AddCellShapeKey(int row, int column, D2DUIButton* cell, LayerKey& key) override;
    void CellTexts(int row, int column, D2DUIButton* cell, const RectF& rect, std::vector<CellText>& texts) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void MakeRows(const StatisticRowBatch& batch);
    void DropPostedBatches();
    void PurgeQueued(int index);

    ThermalCamera* camera_ = nullptr;
    CWnd* mainWindow_ = nullptr;
    CThreadEx<StatisticView> worker_;
    halvex::HandleOwner quit_;
    halvex::HandleOwner queued_;
    std::deque<int> queue_;
    // Held for one push, one drain or one purge; the worker is woken by the queue event.
    std::mutex queueMutex_;
    // The window the worker posts to, set before it starts.
    std::atomic<HWND> window_{nullptr};
    // Raised whenever the rows are emptied: batches posted before that are stale.
    std::atomic<unsigned> generation_{0};
};
