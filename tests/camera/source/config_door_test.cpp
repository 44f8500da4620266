// The configuration door: an edit made while a frame is in the engine waits for that frame, so the frame is
// made with one configuration from start to end, and the edit then holds against the automatic levels.
#include "camera_env.h"
#include "testkit/camera_access.h"

#include <atomic>
#include <thread>

namespace {

// The edit another thread makes while the frame is in the engine, and what the frame's grey image was made
// with.
ThermalCamera* g_camera = nullptr;
bool g_editStarted = false;
std::atomic<bool> g_editDone{false};
bool g_editInFrame = false;
float g_greyLow = 0.0f, g_greyHigh = 0.0f;
std::thread g_editor;

PXCORE_RESULT EditingRaw2Temp(QVAPI_OBJECT o, float* t, const uint16_t* raw, int range) {
    if (!g_editStarted) {
        g_editStarted = true;
        g_editor = std::thread([] {
            g_camera->SetLevelSpan(31.0f, 41.0f);
            g_editDone = true;
        });
        // Long enough for an edit that does not wait for the frame to land inside it; a deadline, not a timing.
        for (int i = 0; i < 50 && !g_editDone; ++i) Sleep(10);
        g_editInFrame = g_editDone;
    }
    return fakesdk::Table().Raw2Temp(o, t, raw, range);
}

PXCORE_RESULT RecordingGreyImage(QVAPI_OBJECT o, uint8_t* grey, float* levels, const float* t,
                                 const __thermal_camera_isp_sdk_agc_config_param__* agc) {
    g_greyLow = agc->low;
    g_greyHigh = agc->high;
    return fakesdk::Table().GetGreyImage(o, grey, levels, t, agc);
}

class ConfigDoor : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        sdk = fakesdk::Table();
        sdk.Raw2Temp = &EditingRaw2Temp;
        sdk.GetGreyImage = &RecordingGreyImage;
        g_camera = &cam;
        g_editStarted = false;
        g_editDone = false;
        g_editInFrame = false;
    }
    void TearDown() override {
        if (g_editor.joinable()) g_editor.join();
        cam.Close();
        cam.SetSdk(&fakesdk::Table());
        CameraTest::TearDown();
    }
    CameraSdk sdk{};
};

TEST_F(ConfigDoor, AUserLevelSetDuringAFrameWaitsForItAndIsNotOverwrittenByTheAutomaticLevels) {
    cam.SetSdk(&sdk);
    ASSERT_EQ(Connect(), 1);
    ThermalCameraTestAccess::Image(cam).levelMode = 2;
    PutRawFrame(6000, 1);
    const uint32_t before = cam.ConfigurationGeneration();
    cam.ProcessFrame();
    g_editor.join();
    EXPECT_FALSE(g_editInFrame) << "the edit went into a frame already in the engine";
    EXPECT_NE(g_greyLow, 31.0f) << "the frame started with the automatic levels and kept them";

    const ImageSnapshot now = cam.ImageCopy();
    EXPECT_EQ(now.levelMode, 0);
    EXPECT_EQ(now.agc.low, 31.0f);
    EXPECT_EQ(now.agc.high, 41.0f);
    EXPECT_NE(cam.ConfigurationGeneration(), before);

    PutRawFrame(6100, 2);
    cam.ProcessFrame();
    EXPECT_EQ(g_greyLow, 31.0f);
    EXPECT_EQ(g_greyHigh, 41.0f);
    EXPECT_EQ(cam.ImageCopy().agc.low, 31.0f);
}

}  // namespace
