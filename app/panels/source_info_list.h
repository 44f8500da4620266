#pragma once
// The main window's two-column list of facts about the current source: the connected camera or the opened
// recording. Filled once when a source opens, a few rows refreshed after frames, emptied when it closes.
#include "app/panels/composed_list.h"
#include "app/panels/source_info_rows.h"

class ThermalCamera;
class EnvironmentMan;

class SourceInfoList : public ComposedList {
public:
    SourceInfoList() = default;
    ~SourceInfoList() override;

    // Once the window exists.
    void Init();
    // The camera whose state the rows show; null until set.
    void AttachCamera(ThermalCamera* camera) { camera_ = camera; }

    // The seven rows of a connected camera; info is what the main window found of it (null for nothing).
    void ShowCameraInfo(const CameraInfoTexts* info);
    // The seven rows of the opened recording.
    void ShowFileInfo(const RecordingFacts& recording);
    // After frames: the range and frame-rate rows of a camera, the date row of a recording.
    void UpdateLiveRows();

    // UI thread: the facts of the attached camera now.
    CameraFacts CurrentCameraFacts(const CameraInfoTexts* info) const;
    // The facts of the camera's open recording (from its playback loader).
    RecordingFacts CurrentRecordingFacts() const;

    TextLookup texts = LanguageTexts();
    // Null means EnvironmentMan::GetInstance().
    EnvironmentMan* environment = nullptr;

protected:
    // The title cells: a rounded plate, the title on it.
    void DrawCellShapes(int row, int column, D2DUIButton* cell, const RectF& rect, ID2D1SolidColorBrush* brush,
                        ID2D1RenderTarget* target) override;
    void CellTexts(int row, int column, D2DUIButton* cell, const RectF& rect, std::vector<CellText>& texts) override;

private:
    EnvironmentMan& Environment() const;
    void AddRows(const std::vector<InfoRow>& rows);
    // False when the row already shows that content.
    bool SetContent(int row, const CString& content);

    ThermalCamera* camera_ = nullptr;
    // What the rows show now: 0 nothing, 1 a camera, 2 a recording.
    int shown_ = 0;
    RecordingFacts recording_;
};
