// Every way the program changes the settings document, run as one script against a known document: the file
// written afterwards must stay the same to the byte, since other programs read it and the program reads its
// own older files.
#include "testkit/camera_access.h"
#include "dialog_driver.h"

#include "app/dialogs/alarm_config_dlg.h"
#include "app/dialogs/environment_dlg.h"
#include "app/dialogs/temp_filter_dlg.h"
#include "app/foundation/settings_writers.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

std::string FileBytes(const CString& path) {
    std::ifstream in(path.GetString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CString WorkingFile(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    return CString(folder) + L"\\" + name;
}

class SettingsDoors : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        EnvironmentMan& e = EnvironmentMan::GetInstance();
        saved_ = {e.LOG_LIMIT_DAY.load(), e.REFRESH_INTERVAL.load(), e.ALM_DELAY.load(), e.ALM_INTERVAL.load()};
    }
    void TearDown() override {
        EnvironmentMan& e = EnvironmentMan::GetInstance();
        e.LOG_LIMIT_DAY = saved_[0];
        e.REFRESH_INTERVAL = saved_[1];
        e.ALM_DELAY = saved_[2];
        e.ALM_INTERVAL = saved_[3];
        e.SetOutputPath(L"");
        DialogTest::TearDown();
    }
    std::array<int, 4> saved_{};
};

AlarmSlot ScriptedAlarm(int index) {
    AlarmSlot a(index);
    a.enabled = 1;
    a.combineOperator = 1;
    a.conditions[0].enabled = 1;
    a.conditions[0].roiIndex = 3;
    a.conditions[0].roiName = L"Kiln";
    a.conditions[0].type = 2;
    a.conditions[0].temp1 = 81.5f;
    a.conditions[0].temp2 = 90.25f;
    a.schedule.useSchedule = 1;
    a.schedule.startDate = COleDateTime(2024, 2, 29, 8, 30, 0);
    a.schedule.weekMask = 0x3E;
    a.effect.alpha = 0.57f;
    a.effect.thickness = 3;
    a.useSound = 1;
    a.soundPath = L"C:\\Sounds\\bell.wav";
    a.outputs.digital2 = 1;
    a.outputs.csv = 1;
    return a;
}

TEST_F(SettingsDoors, ScriptedEditsWriteTheSameFileToTheByte) {
    const std::string golden = FileBytes(WorkingFile(L"settings_doors.json"));
    ASSERT_FALSE(golden.empty()) << "fixture missing from the working folder";

    DataLoader& store = CameraEnv::Store();
    {
        ScopedLock guard(store.GetDocumentLock());
        store.GetDocument() = Json::Value(Json::objectValue);
    }
    ConnectAndBind();
    if (HasFatalFailure()) return;
    for (int n = 1; n < kROISlotCount; ++n) ThermalCameraTestAccess::ROI(cam, n).Reset(n);
    {
        // The binding's time stamp would differ from run to run.
        ScopedLock guard(store.GetDocumentLock());
        store.GetDocument()["THERMAL_CAMERA"][settings_json::ToAnsi(kKey)]["GENERAL"]["DATE_TIME"] =
            "2024-05-10 12:34:56";
    }

    // A ROI applied with its own band, and the palette: the camera's door.
    CameraROISlot& roi = ThermalCameraTestAccess::ROI(cam, 3);
    EngineROIConfig& c = roi.record.config;
    c.enabled = 1;
    c.type = 4;
    c.x = 10, c.y = 20, c.width = 30, c.height = 40;
    c.pointCount = 3;
    c.points[0] = {10, 20};
    c.points[1] = {40, 20};
    c.points[2] = {25, 60};
    c.iso.enabled = 1;
    c.iso.alpha = 0.53f;
    c.iso.tempMax = 120.5f;
    roi.record.name = L"Kiln";
    roi.record.color = 255;
    roi.record.rect = ROIRect{10, 20, 40, 60};
    cam.ApplyROI(3, 1);
    cam.ApplyPalette(6, 0, 1);

    // The dialogs' door: the whole image's correction, and a general value as the palette dialog writes it.
    ROISlot whole;
    whole.ownCorrection = 1;
    whole.correction.emissivity = 0.9f;
    whole.correction.atmosphereTemp = 21.5f;
    whole.correction.transmission = 0.85f;
    whole.correction.zeroOffset = -1.5f;
    WriteCameraSection([&](Json::Value& camera) { settings_writers::WriteTempCorrection(camera, whole); });
    WriteCameraSection([](Json::Value& camera) { settings_writers::WriteGeneralValue(camera, "MIRROR", 1); });

    // The filter dialog's three values.
    cam.SetGeneral(GeneralKey::Filter3x3, 2);
    cam.SetGeneral(GeneralKey::BoxBlur, 5);
    cam.SetGeneral(GeneralKey::Sharpening, 1);
    {
        TempFilterDlg filter(&cam, nullptr);
        filter.SaveSettings();
    }

    // The alarm dialog: one alarm written, one switched off (still written whole, its unset end date
    // included), one written and removed again.
    {
        AlarmDialogServices services;
        services.settings = &store;
        services.texts = [](UINT) { return CString(); };
        AlarmConfigDlg alarms(&cam, nullptr, services);
        ThermalCameraTestAccess::Alarms(cam)[1] = ScriptedAlarm(1);
        alarms.m_nDetailAlarmIdx = 1;
        alarms.SaveAlarm();
        ThermalCameraTestAccess::Alarms(cam)[2] = AlarmSlot(2);
        ThermalCameraTestAccess::Alarms(cam)[2].schedule.endDate.SetStatus(COleDateTime::invalid);
        alarms.m_nDetailAlarmIdx = 2;
        alarms.SaveAlarm();
        ThermalCameraTestAccess::Alarms(cam)[3] = AlarmSlot(3);
        alarms.m_nDetailAlarmIdx = 3;
        alarms.SaveAlarm();
        alarms.RemoveAlarmSection(3);
    }

    // The environment dialog's values.
    EnvironmentMan& e = EnvironmentMan::GetInstance();
    e.LOG_LIMIT_DAY = 14;
    e.REFRESH_INTERVAL = 250;
    e.ALM_DELAY = 2000;
    e.ALM_INTERVAL = 3000;
    e.SetOutputPath(L"D:\\Plant\\Out");
    {
        EnvironmentDlg environment(nullptr);
        INT_PTR result = RunDialog(environment, [&] { Click(environment, EnvironmentDlg::kOK); });
        EXPECT_EQ(result, IDOK);
    }

    // A load waits for the save requested before it.
    store.LoadAndWait();
    const std::string written = FileBytes(store.GetFilePath());
    EXPECT_EQ(written, golden);
    if (written != golden) std::ofstream(WorkingFile(L"settings_doors.written.json").GetString(), std::ios::binary)
                               << written;
}

}  // namespace
