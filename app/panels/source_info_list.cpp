// Winsock's header must precede windows.h, which the toolkit brings in; the camera needs it.
#include <winsock2.h>

#include "app/panels/source_info_list.h"

#include "app/camera/playback/ir_file_loader.h"
#include "app/camera/thermal_camera.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/environment.h"

namespace {

// The number in decimal, so 105 becomes the key "105"; different titles get different keys.
CString TitleKey(UINT titleId) {
    CString key;
    key.Format(L"%u", titleId);
    return key;
}

}  // namespace

SourceInfoList::~SourceInfoList() {
    DebugTrace(L"[ %s ] start", L"SourceInfoList::~SourceInfoList");
    DebugTrace(L"[ %s ] end", L"SourceInfoList::~SourceInfoList");
}

// Resolved at each call, so an environment set later takes effect at the next use.
EnvironmentMan& SourceInfoList::Environment() const {
    return environment ? *environment : EnvironmentMan::GetInstance();
}

void SourceInfoList::Init() {
    headerVisible = 0;
    backgroundColor = CLR(34, 32, 47);
    rowFont = D2DManager::GetInstance().GetFontSlotName(3);
    rowFontSize = 12.0f;
    rowHeight = 30;
    spacing = 5;
    rounded = 1;
    cornerRadius = {10, 10};
    selectionHidden = 1;
    CreateFrame();
    // Only the title column is registered for owner drawing, which is why DrawCellShapes and
    // CellTexts ignore the row and column they are given.
    SetOwnerDrawColumn(this, 0);
    SetBackgroundGradient(CLR(24, 22, 37), CLR(20, 20, 20));
    AddColumn(L"title", 110);
    AddColumn(L"content", -1);
}

CameraFacts SourceInfoList::CurrentCameraFacts(const CameraInfoTexts* info) const {
    CameraFacts facts;
    facts.info = info;
    // Without a camera the facts keep their defaults, apart from the caller's texts.
    if (!camera_) return facts;
    facts.securityMode = camera_->SecurityMode();
    facts.sensorCode = SensorCodeOfModel(camera_->SensorModelCode());
    // Both ends are read from a single ImageCopy result, so low and high belong to the same image.
    const CurrentRange range = camera_->ImageCopy().range;
    facts.rangeLow = range.min;
    facts.rangeHigh = range.max;
    facts.receivedRate = camera_->m_receivedRate.GetRate();
    facts.processedRate = camera_->m_processedRate.GetRate();
    return facts;
}

RecordingFacts SourceInfoList::CurrentRecordingFacts() const {
    RecordingFacts facts;
    if (!camera_) return facts;
    facts.securityMode = camera_->SecurityMode();
    const CurrentRange range = camera_->ImageCopy().range;
    facts.rangeLow = range.min;
    facts.rangeHigh = range.max;
    // With no loader the date, sizes and frame count keep their defaults, while the security mode
    // and range are still filled.
    if (IRFileLoader* loader = camera_->FileLoader()) {
        const IRF_IR_DATA_HEADER_T& d = loader->GetDataHeader();
        // Year first and second last, the order in which dateTime is indexed.
        const uint32_t parts[6] = {d.year, d.month, d.day, d.hour, d.minute, d.second};
        for (int i = 0; i < 6; ++i) facts.dateTime[i] = static_cast<int>(parts[i]);
        facts.fileSize = loader->GetFileSize();
        facts.frameCount = loader->GetFrameCount();
        facts.width = loader->GetFileHeader().width;
        facts.height = loader->GetFileHeader().height;
    }
    return facts;
}

void SourceInfoList::AddRows(const std::vector<InfoRow>& rows) {
    {
        // Held for the whole batch, so no other holder of the lock sees a row that lacks its
        // texts. It is released before the repaint is requested.
        ScopedLock hold(Lock());
        for (const InfoRow& r : rows) {
            // Keyed by the title's number, not its text: without a language module every title is empty, and
            // the rows must not collapse into one.
            const int row = InsertItem(TitleKey(r.titleId));
            // A negative row means nothing was inserted; the remaining rows still go in.
            if (row < 0) continue;
            SetItemText(row, 0, texts ? texts(r.titleId) : CString(), 1);
            SetItemText(row, 1, r.content, 1);
        }
    }
    if (m_hWnd) Invalidate(FALSE);
}

void SourceInfoList::ShowCameraInfo(const CameraInfoTexts* info) {
    EnvironmentMan& env = Environment();
    // Tells UpdateLiveRows which rows to refresh: 1 for the camera's, 2 for a recording's.
    shown_ = 1;
    AddRows(CameraInfoRows(CurrentCameraFacts(info), env.TEMP_FORMAT.load(), env.GetTempUnit(), texts));
}

void SourceInfoList::ShowFileInfo(const RecordingFacts& recording) {
    EnvironmentMan& env = Environment();
    shown_ = 2;
    // Kept because UpdateLiveRows formats the date again later, when the caller's facts may be
    // gone.
    recording_ = recording;
    AddRows(
        RecordingInfoRows(recording, env.TEMP_FORMAT.load(), env.TIMESTAMP_FORMAT.load(), env.GetTempUnit(), texts));
}

// Replaces the text of the second column and returns true only if it really changed. A row out of
// range, a missing cell or an equal text gives false, which lets the caller skip the repaint.
bool SourceInfoList::SetContent(int row, const CString& content) {
    ScopedLock hold(Lock());
    if (row < 0 || row >= itemCount) return false;
    auto& cells = items[static_cast<size_t>(row)]->cells;
    if (cells.size() < 2 || !cells[1] || cells[1]->text == content) return false;
    cells[1]->text = content;
    return true;
}

void SourceInfoList::UpdateLiveRows() {
    EnvironmentMan& env = Environment();
    // The formats are read anew at each call, so a changed setting shows in the live rows without
    // rebuilding the list.
    const int tempFormat = env.TEMP_FORMAT.load();
    bool changed = false;
    if (shown_ == 1) {
        // The camera's texts are not needed here: only the range and the rates are refreshed.
        const CameraFacts facts = CurrentCameraFacts(nullptr);
        // The |= evaluates its right side every time, so the rate row is updated even when the
        // range row has already changed.
        changed |=
            SetContent(kCameraRangeRow, RangeText(facts.rangeLow, facts.rangeHigh, tempFormat, env.GetTempUnit()));
        changed |= SetContent(kCameraRateRow, FrameRateText(facts.receivedRate, facts.processedRate));
    } else if (shown_ == 2) {
        changed = SetContent(kRecordingDateRow, RecordingDateText(env.TIMESTAMP_FORMAT.load(), recording_.dateTime));
    }
    // Called ten times a second while the texts change about once a second (the rates are recomputed each
    // second): an unchanged list is not painted again, which under Wine is tens of milliseconds of the UI thread.
    if (changed && m_hWnd) Invalidate(FALSE);
}

void SourceInfoList::DrawCellShapes(int, int, D2DUIButton*, const RectF& rect, ID2D1SolidColorBrush* brush,
                                    ID2D1RenderTarget* target) {
    // The brush is passed in and may carry the settings of an earlier shape, so opacity and colour
    // are both set before filling.
    brush->SetOpacity(1.0f);
    brush->SetColor(ToD2DColor(CLR(54, 52, 77)));
    FillShape(target, brush, rect, rounded, cornerRadius);
}

// The parameter hides the member of the same name: here texts is the list to append to, not the
// lookup. The title was already looked up in AddRows and is taken from the cell.
void SourceInfoList::CellTexts(int, int, D2DUIButton* cell, const RectF& rect, std::vector<CellText>& texts) {
    CellText title;
    title.text = cell->text;
    title.format =
        D2DManager::GetInstance().GetTextFormat(D2DManager::GetInstance().GetFontSlotName(2), rowFontSize, 0, 1, 4);
    title.box = ToD2DRect(rect);
    texts.push_back(title);
}
