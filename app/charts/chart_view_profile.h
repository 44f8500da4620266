#pragma once
// The profile chart: one statistic of a ROI per column or row of its bounding
// rectangle, as a line. A popped-out chart keeps exactly one of its ROI slot's
// five profile counters raised: the one of the statistic it shows.
#include "app/charts/chart_view_base.h"
#include "app/charts/chart_draw.h"

class ChartViewProfile : public ChartViewBase, public ID2DUIEventHandler {
public:
    ChartViewProfile(int roi, int popOut, UINT templateId, IChartSource* source, ThermalCamera* camera, CWnd* parent);
    ~ChartViewProfile() override;

    static CString FormatTitle(const CString& roiName);

    BOOL OnInitDialog() override;
    void BuildControls();

    void onBtnClk(int id) override;
    void onCheckBtnClk(int id, int state) override;
    void onComboSel(int id, int index) override;

    // The configuration the chart shows and sets: in a pop-out its ROI's of the statistic shown, when docked
    // the whole image's.
    EngineProfileConfig Config() const;
    void EditConfig(const std::function<void(EngineProfileConfig&)>& edit);
    int statisticShown = -1;

    static constexpr int kEffectId = 1002;
    static constexpr int kTitleId = 1003;
    static constexpr int kSettingsId = 1004;
    static constexpr int kCloseId = 1005;
    static constexpr int kDirectionComboId = 1009;
    static constexpr int kFirstOptionId = 1011;

protected:
    void ComposeData(const PixelRows& picture) override;
    uint64_t DataStamp() override { return FrameStamp(); }

private:
    chartdraw::AxisLabels Labels(int n, const Range& range);
    void AddOptionButton(int id, UINT textId, int row, int cell);
    // The result on show, copied out of the published frame.
    const ProfileResult* Result();
    ProfileResult result_;
    void ShowDirection();
};
