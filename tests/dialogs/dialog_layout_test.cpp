// The environment dialog's controls as the operator gets them: every control's place, text and look, and every
// panel's rows and cells, compared with its table in layouts/. A change meant to leave the dialog as it was
// must leave its table as it was.
#include "dialog_driver.h"

#include "app/dialogs/environment_dlg.h"
#include "testkit/control_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <utility>
#include <vector>

namespace {

using Setting = std::atomic<int> EnvironmentMan::*;
const std::pair<Setting, int> kValues[] = {
    {&EnvironmentMan::TEMP_FORMAT, 0},        {&EnvironmentMan::LOG_LIMIT_DAY, 7},
    {&EnvironmentMan::OUTPUT_INTERVAL, 1000}, {&EnvironmentMan::REFRESH_INTERVAL, 200},
    {&EnvironmentMan::TIMESTAMP_FORMAT, 0},   {&EnvironmentMan::RAW_REC_FILE_SIZE, 1},
    {&EnvironmentMan::LANGUAGE, 0},           {&EnvironmentMan::IMG_INC_TIMESTAMP, 1},
    {&EnvironmentMan::IMG_TIMESTAMP_LOC, 1},  {&EnvironmentMan::IMG_SIZE, 2},
    {&EnvironmentMan::IMG_INC_COLORBAR, 1},   {&EnvironmentMan::IMG_INC_INDICATOR, 0},
    {&EnvironmentMan::IMG_INC_ROI, 1},        {&EnvironmentMan::ALM_THRESHOLD, 1000},
    {&EnvironmentMan::ALM_DELAY, 1000},       {&EnvironmentMan::ALM_INTERVAL, 1000},
};

class DialogLayoutTest : public DialogTest {
protected:
    // The environment as the table was taken; every value goes back afterwards, for the other tests.
    void SetUp() override {
        DialogTest::SetUp();
        EnvironmentMan& e = EnvironmentMan::GetInstance();
        for (const auto& [field, value] : kValues) {
            saved_.push_back((e.*field).load());
            (e.*field) = value;
        }
        savedPath_ = e.GetOutputPathSetting();
        // A folder of its own: the default one depends on where the test runs.
        e.SetOutputPath(L"D:\\Plant\\Out");
    }
    void TearDown() override {
        EnvironmentMan& e = EnvironmentMan::GetInstance();
        for (size_t i = 0; i < saved_.size(); ++i) (e.*kValues[i].first) = saved_[i];
        e.SetOutputPath(savedPath_);
        DialogTest::TearDown();
    }
    static std::string TableOf(const D2DUIDialog& dlg) { return control_table::Table(dlg.Panels(), dlg.Controls()); }

    std::vector<int> saved_;
    CString savedPath_;
};

TEST_F(DialogLayoutTest, EnvironmentDialogKeepsItsControlsPlacesAndLooks) {
    EnvironmentDlg dlg(nullptr);
    std::string table;
    RunDialog(dlg, [&] {
        table = TableOf(dlg);
        dlg.onBtnClk(EnvironmentDlg::kCancel);
    });
    EXPECT_EQ(control_table::Compare(table, "environment_dialog.txt"), "");
}

}  // namespace
