// ApplyROI and ApplyIsotherm: the engine, the camera's settings member, the save request; unit conversions.
#include "camera_env.h"

#include "app/foundation/environment.h"
#include "app/foundation/settings_json.h"
#include "testkit/camera_access.h"

#include <fstream>
#include <sstream>

namespace {

using fakesdk::Calls;

// Must spell the same address as the wide literal passed to BindCamera in SetUp, or the helpers
// would look at another camera's member.
const char kKey[] = "00:1B:5A:10:20:30";

// Tests write directly into the camera's slots, call ApplyROI or ApplyIsotherm, then compare the
// fake SDK's call log and the camera's JSON member.
class RoiApply : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        ASSERT_EQ(Connect(), 1);
        DataLoader& store = CameraEnv::Store();
        // Suspended before binding, so that the edits below do not ask for a save. TearDown lifts
        // it again because the store is shared between tests.
        store.m_saveSuspend = 1;
        ASSERT_TRUE(store.BindCamera(&cam, L"00:1B:5A:10:20:30", L"simulated"));
        // Binding read the stored members back into the slots: start from clean ones.
        for (int n = 1; n < kROISlotCount; ++n) ThermalCameraTestAccess::ROI(cam, n).Reset(n);
        Json::Value& camera = Camera();
        for (int n = 0; n < kROISlotCount; ++n) camera.removeMember("ROI_" + std::to_string(n));
        // Isotherm members count from 1 while ApplyIsotherm counts from 0: index 0 is stored as
        // ISO_THERM_1.
        for (int n = 1; n <= 5; ++n) camera.removeMember("ISO_THERM_" + std::to_string(n));
        // Comes last so that calls made while connecting and binding stay out of the log, which
        // the tests compare as a whole.
        fakesdk::ClearCalls();
    }
    void TearDown() override {
        CameraEnv::Store().m_saveSuspend = 0;
        CameraTest::TearDown();
    }
    Json::Value& Camera() { return CameraEnv::Store().GetDocument()["THERMAL_CAMERA"][kKey]; }
    bool Has(const std::string& key) { return Camera().isMember(key); }
    // Json's operator[] inserts what it doesn't find, so check with Has first: reading a missing
    // member here would make a later Has true. asString also turns numbers into text.
    std::string Text(const std::string& member, const std::string& key) { return Camera()[member][key].asString(); }

    // The rectangle holds edges, not sizes: 10 + 30 = 40 and 20 + 40 = 60. The three points span
    // the same box.
    void MakeROI3(bool enabled) {
        CameraROISlot& s = ThermalCameraTestAccess::ROI(cam, 3);
        EngineROIConfig& c = s.record.config;
        c.enabled = enabled ? 1 : 0;
        c.type = 4;
        c.x = 10, c.y = 20, c.width = 30, c.height = 40;
        c.pointCount = 3;
        c.points[0] = {10, 20};
        c.points[1] = {40, 20};
        c.points[2] = {25, 60};
        s.record.name = L"Kiln";
        s.record.color = 255;
        s.record.rect = ROIRect{10, 20, 40, 60};
    }
};

TEST_F(RoiApply, WholeImageAndUnsavedChangesReachOnlyTheEngine) {
    // Asks for storing, yet index 0 must still leave no ROI_0 member. The ROI 3 call below passes
    // 0 and so isn't stored either.
    cam.ApplyROI(0, 1);
    MakeROI3(true);
    cam.ApplyROI(3, 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetROI(0)", "SetROI(3)"}));
    EXPECT_FALSE(Has("ROI_0"));
    EXPECT_FALSE(Has("ROI_3"));
    for (int n : {-1, 20, 99}) cam.ApplyROI(n, 1);
    for (int n : {-1, 4}) cam.ApplyIsotherm(n, 1);
    EXPECT_EQ(Calls().size(), 2u) << "indexes out of range reach nothing";
}

TEST_F(RoiApply, EnabledROIIsStoredWithItsOptionalParts) {
    MakeROI3(true);
    cam.ApplyROI(3, 1);
    ASSERT_TRUE(Has("ROI_3"));
    EXPECT_EQ(Text("ROI_3", "ENABLED"), "1");
    EXPECT_EQ(Text("ROI_3", "NAME"), "Kiln");
    EXPECT_EQ(Text("ROI_3", "TYPE"), "4");
    EXPECT_EQ(Text("ROI_3", "WIDTH"), "30");
    EXPECT_EQ(Text("ROI_3", "INDICATOR"), "1");
    EXPECT_EQ(Text("ROI_3", "POINTS_CNT"), "3");
    EXPECT_EQ(Camera()["ROI_3"]["POINTS"][2].asString(), "25,60");
    EXPECT_EQ(Text("ROI_3", "ROI_RECT"), "10,20,40,60");
    EXPECT_FALSE(Camera()["ROI_3"].isMember("ROI_ISOTHERM"));
    EXPECT_FALSE(Camera()["ROI_3"].isMember("ROI_USER_TEMP_CORR"));

    ThermalCameraTestAccess::ROI(cam, 3).record.config.iso.enabled = 1;
    ThermalCameraTestAccess::ROI(cam, 3).ownCorrection = 1;
    ThermalCameraTestAccess::ROI(cam, 3).correction.emissivity = 0.8f;
    cam.ApplyROI(3, 1);
    EXPECT_TRUE(Camera()["ROI_3"].isMember("ROI_ISOTHERM"));
    // Stored with two decimals, so 0.8f reads back as "0.80".
    EXPECT_EQ(Camera()["ROI_3"]["ROI_USER_TEMP_CORR"]["TEMP_CORR_EMI"].asString(), "0.80");

    // Back to the calibration values: no correction of its own any more, the stale one goes.
    ThermalCameraTestAccess::ROI(cam, 3).correction.emissivity = 0.95f;
    // The test leaves ownCorrection at 1, so equal values alone must be enough to drop the stored
    // correction.
    cam.ApplyROI(3, 1);
    EXPECT_FALSE(Camera()["ROI_3"].isMember("ROI_USER_TEMP_CORR"));

    // A disabled ROI loses its whole member; it isn't kept with ENABLED set to 0.
    ThermalCameraTestAccess::ROI(cam, 3).record.config.enabled = 0;
    cam.ApplyROI(3, 1);
    EXPECT_FALSE(Has("ROI_3"));
}

TEST_F(RoiApply, RefusedOrPlaybackChangesAreNotStored) {
    MakeROI3(true);
    ThermalCameraTestAccess::ROI(cam, 3).record.config.type = 9;  // the engine refuses an unknown kind
    cam.ApplyROI(3, 1);
    EXPECT_FALSE(Has("ROI_3"));

    cam.Close();
    cam.ResetThermalData();
    ASSERT_EQ(OpenFile(), 1);
    // Also puts the type back to 4, so an engine refusal can't explain the missing member.
    MakeROI3(true);
    cam.ApplyROI(3, 1);
    ThermalCameraTestAccess::Image(cam).isotherms[0].config.enabled = 1;
    cam.ApplyIsotherm(0, 1);
    EXPECT_FALSE(Has("ROI_3"));
    EXPECT_FALSE(Has("ISO_THERM_1"));
    // The isotherm did reach the engine during playback; only the storing is left out.
    EXPECT_EQ(fakesdk::CallsStartingWith("SetIsotherm_v2").size(), 1u);
}

TEST_F(RoiApply, IsothermBoundsFollowTheirKind) {
    IsothermRecord& iso = ThermalCameraTestAccess::Image(cam).isotherms[0];
    iso.config.enabled = 1;
    iso.config.trackByColor = 0;
    iso.config.tempMin = 20.5f;
    iso.config.tempMax = 80.0f;
    iso.config.alpha = 0.5f;
    cam.ApplyIsotherm(0, 1);
    ASSERT_TRUE(Has("ISO_THERM_1"));
    EXPECT_EQ(Text("ISO_THERM_1", "MAX_VALUE"), "80.0");
    EXPECT_EQ(Text("ISO_THERM_1", "MIN_VALUE"), "20.5");
    EXPECT_EQ(Text("ISO_THERM_1", "ALPHA"), "50");
    EXPECT_EQ(Text("ISO_THERM_1", "INDEX"), "0");

    // tempMin and tempMax still hold 20.5 and 80.0, but the same two keys now carry 100 and 200,
    // without decimals.
    iso.config.trackByColor = 1;
    cam.ApplyIsotherm(0, 1);
    EXPECT_EQ(Text("ISO_THERM_1", "MAX_VALUE"), "200");
    EXPECT_EQ(Text("ISO_THERM_1", "MIN_VALUE"), "100");

    iso.config.enabled = 0;
    cam.ApplyIsotherm(0, 1);
    EXPECT_FALSE(Has("ISO_THERM_1"));
}

TEST_F(RoiApply, ASaveIsRequestedUnlessSuspended) {
    const CString path = CameraEnv::Store().GetFilePath();
    // Reopens the file on each call to see the latest save. A file that can't be opened counts as
    // not containing the text.
    auto fileHas = [&](const char* text) {
        std::ifstream in(path.GetString());
        std::stringstream all;
        all << in.rdbuf();
        return all.str().find(text) != std::string::npos;
    };
    MakeROI3(true);
    cam.ApplyROI(3, 1);
    // The condition is never true, so this pumps for the full period and gives a wrongly requested
    // save time to show up.
    owner.PumpUntil([] { return false; }, 300);
    EXPECT_FALSE(fileHas("\"Kiln\"")) << "saves are suspended";
    CameraEnv::Store().m_saveSuspend = 0;
    // The test applies again after lifting the suspension, so that this call makes the request.
    cam.ApplyROI(3, 1);
    EXPECT_TRUE(owner.PumpUntil([&] { return fileHas("\"Kiln\""); }, 5000));
}

TEST(Conversions, FollowTheTemperatureUnit) {
    ThermalCamera& cam = CameraEnv::Camera();
    std::atomic<int>& unit = EnvironmentMan::GetInstance().TEMP_FORMAT;
    const int saved = unit;
    struct Case {
        int unit;
        float value;
        int toDisplay;
        float temperature, delta;
    };
    // A temperature takes the offset of 32, a delta only the factor 1.8: 100 becomes 212 or 180,
    // and 212 goes back to 100 or 117.7778. Unit 0 passes values through; unit 2 gives 0.
    const Case cases[] = {{1, 100.0f, 1, 212.0f, 180.0f}, {1, 212.0f, 0, 100.0f, 117.7778f},
                          {1, 10.0f, 1, 50.0f, 18.0f},    {1, 18.0f, 0, -7.7778f, 10.0f},
                          {0, 37.5f, 1, 37.5f, 37.5f},    {0, 37.5f, 0, 37.5f, 37.5f},
                          {2, 37.5f, 1, 0.0f, 0.0f},      {2, 37.5f, 0, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        unit = c.unit;
        EXPECT_NEAR(cam.ConvertTemperature(c.value, c.toDisplay), c.temperature, 1e-3) << c.unit << " " << c.value;
        EXPECT_NEAR(cam.ConvertTemperatureDelta(c.value, c.toDisplay), c.delta, 1e-3) << c.unit << " " << c.value;
    }
    // The unit is shared by the whole process. The loop uses EXPECT, which doesn't return on
    // failure, so this restore is still reached.
    unit = saved;
}

}  // namespace
