// Winsock's header must precede windows.h, which the toolkit brings in; the camera needs it.
#include <winsock2.h>

#include "app/panels/statistic_view.h"

#include "app/camera/published_frame.h"
#include "app/camera/thermal_camera.h"
#include "app/d2dui/d2d_manager.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/environment.h"

StatisticView::StatisticView() : worker_(CString()) {}

// The worker is told to quit and waited for first, because it still uses the events, the queue and
// the window. Only then are the handles closed and the posted batches freed, when no further one
// can follow.
StatisticView::~StatisticView() {
    DebugTrace(L"[ %s ] start", L"StatisticView::~StatisticView");
    if (worker_.IsRunning()) {
        SetEvent(quit_.get());
        WaitThreadPumpingMessages(&worker_);
    }
    quit_.reset();
    queued_.reset();
    DropPostedBatches();
    {
        std::lock_guard<std::mutex> hold(queueMutex_);
        queue_.clear();
    }
    DebugTrace(L"[ %s ] end", L"StatisticView::~StatisticView");
}

// The worker copies the event handles once and posts to window_, so both are set before it starts.
// A second call replaces the camera and main window but keeps the existing events and a running
// worker.
void StatisticView::Attach(ThermalCamera* camera, CWnd* mainWindow) {
    CreateFrame();
    camera_ = camera;
    mainWindow_ = mainWindow;
    SetOwnerDrawColumn(this, 0);
    if (!quit_) quit_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!queued_) queued_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    window_ = m_hWnd;
    if (!worker_.IsRunning()) worker_.Run(this, &StatisticView::UpdateThreadProc);
}

void StatisticView::CreateColumns(const CString& unit) {
    // A header cut to "Transmis···" names nothing: its column grows to hold it.
    for (int c = 0; c < kStatisticColumns; ++c) {
        const CString header = StatisticHeaderText(c, texts, unit);
        const int width = D2DManager::GetInstance().MeasureText(header, headerFont, headerFontSize, 0).width;
        AddColumn(header, StatisticColumnWidth(c, width));
    }
}

// The index goes in before the event is set, so the woken worker can find it. The event doesn't
// count: three quick pushes may wake the worker once, which is why it drains the whole queue. An
// index outside 0..19 is ignored.
void StatisticView::PushROI(int index) {
    if (index < 0 || index >= kROISlotCount) return;
    {
        std::lock_guard<std::mutex> hold(queueMutex_);
        queue_.push_back(index);
    }
    if (queued_) SetEvent(queued_.get());
}

int StatisticView::UpdateThreadProc(void*) {
    // Quit comes first because a wait with several signalled objects reports the lowest position,
    // so a pending queue event can't delay shutdown.
    const HANDLE events[2] = {quit_.get(), queued_.get()};
    for (;;) {
        const DWORD woke = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (woke != WAIT_OBJECT_0 + 1) return 1;
        auto batch = std::make_unique<StatisticRowBatch>();
        // Read before the queue is drained: indexes taken before a purge by DeleteAllItems then
        // still carry the old number, and MakeRows drops them.
        batch->generation = generation_.load();
        for (;;) {
            std::unique_lock<std::mutex> hold(queueMutex_);
            if (queue_.empty()) break;
            batch->indexes.push_back(queue_.front());
            queue_.pop_front();
        }
        // A wake can find nothing, since a purge or the previous drain may have emptied the queue
        // after the event was set.
        if (batch->indexes.empty()) continue;
        // The rows are the window's: its own thread makes them.
        const HWND window = window_.load();
        // Ownership passes with the message: only a successful post releases the batch, otherwise
        // the unique_ptr frees it. Releasing merely forgets the pointer, so the UI thread may
        // already have deleted the batch.
        if (window && ::PostMessageW(window, WM_STATISTIC_ROWS, 0, reinterpret_cast<LPARAM>(batch.get())))
            batch.release();
    }
}

bool StatisticView::OnMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
    if (message != WM_STATISTIC_ROWS) return false;
    std::unique_ptr<StatisticRowBatch> batch(reinterpret_cast<StatisticRowBatch*>(lParam));
    if (batch) MakeRows(*batch);
    result = 0;
    return true;
}

void StatisticView::MakeRows(const StatisticRowBatch& batch) {
    if (batch.generation != generation_.load()) return;
    {
        ScopedLock hold(Lock());
        for (int index : batch.indexes) {
            if (index < 0 || index >= kROISlotCount) continue;
            // A ROI deleted while its request waited gets no row.
            if (camera_ && !camera_->ROIEnabled(index)) continue;
            const int row = InsertItem(ROIKey(index));
            if (row < 0) continue;
            for (int c = 0; c < kStatisticColumns; ++c) SetItemText(row, c, CString(), 1);
            // Set last, once the cells are filled: SetRowTexts and UpdateValues pass over a row
            // whose reserved is 0.
            items[static_cast<size_t>(row)]->reserved = 1;  // ready
        }
    }
    Invalidate(FALSE);
}

void StatisticView::PurgeQueued(int index) {
    std::lock_guard<std::mutex> hold(queueMutex_);
    // erase returns the entry after the removed one, so only kept entries step on. With index 3, a
    // queue of 3, 5, 3 becomes 5; a negative index empties it.
    for (auto it = queue_.begin(); it != queue_.end();) it = (*it == index || index < 0) ? queue_.erase(it) : it + 1;
}

// A message removed here never reaches OnMessage, so its batch is freed here. PeekMessageW sees
// only the calling thread's messages, so this must run on the window's thread.
void StatisticView::DropPostedBatches() {
    if (!m_hWnd) return;
    MSG msg;
    while (::PeekMessageW(&msg, m_hWnd, WM_STATISTIC_ROWS, WM_STATISTIC_ROWS, PM_REMOVE))
        delete reinterpret_cast<StatisticRowBatch*>(msg.lParam);
}

// RemoveRow and SetRowTexts call this with the list already locked, so the lock must be
// re-entrant. They keep it while using the row number, which a deletion could otherwise shift.
int StatisticView::FindRow(int index) {
    const CString key = ROIKey(index);
    ScopedLock hold(Lock());
    for (int i = 0; i < itemCount; ++i)
        if (items[static_cast<size_t>(i)]->key == key) return i;
    return -1;
}

void StatisticView::RemoveRow(int index) {
    PurgeQueued(index);
    {
        ScopedLock hold(Lock());
        const int row = FindRow(index);
        if (row < 0) return;
        D2DUIListControl::DeleteItem(row);
        Recalc();
    }
    if (m_hWnd) Invalidate(FALSE);
}

void StatisticView::DeleteAllItems() {
    PurgeQueued(-1);
    ++generation_;
    D2DUIListControl::DeleteAllItems();
    if (m_hWnd) Invalidate(FALSE);
}

bool StatisticView::SetRowTexts(int index, const std::array<CString, kStatisticColumns>& cellTexts, int colour) {
    ScopedLock hold(Lock());
    const int row = FindRow(index);
    if (row < 0) return false;
    ListItem& item = *items[static_cast<size_t>(row)];
    if (!item.reserved || item.cells.size() < static_cast<size_t>(kStatisticColumns)) return false;
    bool changed = false;
    for (int c = 0; c < kStatisticColumns; ++c) {
        CString& text = item.cells[static_cast<size_t>(c)]->text;
        changed |= text != cellTexts[static_cast<size_t>(c)];
        text = cellTexts[static_cast<size_t>(c)];
    }
    // The owner-drawn first cell shows the ROI's colour beside its name.
    changed |= item.cells[0]->idleColor.ToInt() != (colour & 0xFFFFFF);
    item.cells[0]->idleColor.Set(colour);
    return changed;
}

void StatisticView::UpdateValues() {
    if (!camera_ || !camera_->SourceOpen() || !camera_->Streaming()) return;
    EngineROIStatistics stats[kROISlotCount];
    // The statistics are copied out so that the frame isn't needed while the table is locked and
    // formatted. When the copy fails, the rows keep their former texts.
    if (!camera_->Frame().Copy([&](const FrameSlot& frame) {
            for (int n = 0; n < kROISlotCount; ++n) stats[n] = frame.rois[n].stats;
        }))
        return;
    EnvironmentMan& env = environment ? *environment : EnvironmentMan::GetInstance();
    const int tempFormat = env.TEMP_FORMAT.load();
    bool changed = false;
    {
        ScopedLock hold(Lock());
        for (int i = 0; i < itemCount; ++i) {
            ListItem& item = *items[static_cast<size_t>(i)];
            int n = 0;
            if (!item.reserved || !ParseROIKey(item.key, n)) continue;
            const ROISlotCopy slot = camera_->ROICopy(n);
            if (!slot.Enabled()) continue;
            StatisticRowInput input;
            input.index = n;
            input.kind = static_cast<int>(slot.record.config.type);
            input.name = slot.record.name;
            input.stats = stats[n];
            input.correction = slot.correction;
            input.ownCorrection = slot.HasOwnCorrection();
            // SetRowTexts runs for each ready, enabled row; a short-circuiting || would stop
            // updating after the first change.
            changed |= SetRowTexts(n, StatisticRowTexts(input, tempFormat), slot.record.color);
        }
    }
    // Called ten times a second: a table whose texts held is not painted again.
    if (changed) Invalidate(FALSE);
}

void StatisticView::DrawCellShapes(int, int, D2DUIButton* cell, const RectF& rect, ID2D1SolidColorBrush* brush,
                                   ID2D1RenderTarget* target) {
    const float cy = (rect.top + rect.bottom) / 2.0f;
    const D2D1_RECT_F swatch = D2D1::RectF(rect.left + 10.0f, cy - 5.0f, rect.left + 20.0f, cy + 5.0f);
    brush->SetOpacity(1.0f);
    brush->SetColor(ToD2DColor(cell->idleColor));
    target->FillRectangle(swatch, brush);
    target->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    brush->SetColor(ToD2DColor(CLR(64, 62, 77)));
    target->DrawRectangle(swatch, brush, 1.0f);
    target->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
}

// The swatch colour isn't part of the cell's text, so the key takes it separately.
void StatisticView::AddCellShapeKey(int, int, D2DUIButton* cell, LayerKey& key) { key.Add(cell->idleColor.ToInt()); }

void StatisticView::CellTexts(int, int, D2DUIButton* cell, const RectF& rect, std::vector<CellText>& texts) {
    // The name starts 30 from the left: 10 before the swatch, 10 for it and 10 after. A cell no
    // wider than that gets no name.
    if (rect.right <= rect.left + 30.0f) return;
    CellText name;
    name.text = cell->text;
    name.format = D2DManager::GetInstance().GetTextFormat(rowFont, rowFontSize, 0, 0, 4);
    name.box = D2D1::RectF(rect.left + 30.0f, rect.top, rect.right, rect.bottom);
    texts.push_back(name);
}
