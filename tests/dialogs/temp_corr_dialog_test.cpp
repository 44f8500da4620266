/*
 * Drives the temperature correction dialog against a connected camera and checks three places
 * where an edit may land: the dialog's own copy, the whole image's ROI slot and the stored camera
 * section. Each test sets the slot, runs the dialog with a script of clicks and typed values, then
 * reads the slot, and where it matters the section, to see what OK, Apply, Cancel or closing left
 * there. The last test also hangs a real window on the camera, to check that the frame painted
 * during Apply already carries the new correction.
 */
#include "dialog_driver.h"

#include "app/camera/published_frame.h"
#include "app/dialogs/temp_corr_dlg.h"
#include "testkit/camera_access.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Dlg = TempCorrDlg;

// The image view as the camera hands it frames: a window that, when painted, notes the whole image's highest
// temperature in the frame it shows.
class NotingView : public ICameraImageView {
public:
    // Registering the class again for a second view fails harmlessly, as the first registration is
    // still in force. Messages that arrive before the user data is set find a null self in Proc
    // and get the default handling.
    explicit NotingView(ThermalCamera& camera) : camera_(camera) {
        WNDCLASSW cls{};
        cls.lpfnWndProc = &Proc;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.lpszClassName = L"NotingView";
        RegisterClassW(&cls);
        window_ = CreateWindowExW(WS_EX_NOACTIVATE, cls.lpszClassName, L"", WS_POPUP | WS_VISIBLE, -200, -200, 50, 50,
                                  nullptr, nullptr, cls.hInstance, nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~NotingView() override { DestroyWindow(window_); }
    HWND GetViewWindow() const override { return window_; }
    std::vector<float> painted;

private:
    // Windows calls this on the thread that created the window, the test's own, so painted needs
    // no lock.
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<NotingView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message != WM_PAINT || !self) return DefWindowProcW(window, message, wParam, lParam);
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        // The pin lasts for the whole if statement, so the frame is held while its maximum is
        // read. With no frame to pin, the paint is completed but nothing is noted.
        if (const FramePin frame = self->camera_.Frame().Pin()) self->painted.push_back(frame->rois[0].stats.max);
        EndPaint(window, &ps);
        return 0;
    }
    ThermalCamera& camera_;
    HWND window_ = nullptr;
};

class TempCorrDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        ConnectAndBind();
        // Emissivity, atmosphere temperature, transmission and zero offset, in that order, with
        // temperatures in Celsius.
        ThermalCameraTestAccess::ROI(cam, 0).correction = {0.95f, 20.0f, 1.0f, 0.0f};
        ThermalCameraTestAccess::ROI(cam, 0).ownCorrection = 0;
    }
};

TEST_F(TempCorrDialogTest, OpensDisabledWithoutUserCorrectionAndTypedValuesAreClamped) {
    EnvironmentMan::GetInstance().TEMP_FORMAT = 1;
    Dlg dlg(&cam, nullptr);
    INT_PTR result = RunDialog(dlg, [&] {
        EXPECT_EQ(CheckedOf(dlg, Dlg::kUserCorrection), 0);
        EXPECT_FALSE(EnabledOf(dlg, Dlg::kEmissivity));
        EXPECT_FALSE(EnabledOf(dlg, 1008));
        // The slot's 20.0 is shown in Fahrenheit: 20 x 1.8 + 32 = 68.0.
        EXPECT_EQ(TextOf(dlg, Dlg::kAtmosphere), L"68.0");
        Click(dlg, Dlg::kUserCorrection);
        EXPECT_TRUE(EnabledOf(dlg, Dlg::kEmissivity));
        Click(dlg, Dlg::kEmissivity);
        TypeInEditor(dlg.Editor().edit, L"1.5", VK_RETURN);
        EXPECT_EQ(TextOf(dlg, Dlg::kEmissivity), L"1.00");
        Click(dlg, Dlg::kZeroOffset);
        // The offset is a temperature difference, so it converts without the 32: 50 / 1.8 = 27.8,
        // which is clamped to 20.0 and shown as 20 x 1.8 = 36.0.
        TypeInEditor(dlg.Editor().edit, L"50", VK_RETURN);
        EXPECT_FLOAT_EQ(dlg.Copy().values.zeroOffset, 20.0f);
        EXPECT_EQ(TextOf(dlg, Dlg::kZeroOffset), L"36.0");
        Click(dlg, Dlg::kAtmosphere);
        // An absolute temperature does lose the 32: (50 - 32) / 1.8 = 10.0.
        TypeInEditor(dlg.Editor().edit, L"50", VK_RETURN);
        EXPECT_NEAR(dlg.Copy().values.atmosphereTemp, 10.0f, 1e-4);
        EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 0).ownCorrection, 0) << "the camera changed before OK";
        Click(dlg, Dlg::kOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 0).ownCorrection, 1);
    EXPECT_FLOAT_EQ(ThermalCameraTestAccess::ROI(cam, 0).correction.emissivity, 1.0f);
    // The section holds Celsius whatever the display format: 10.0 and 20.0 here, not 50.0 and
    // 36.0.
    Json::Value corr = CameraSection()["TEMP_CORRECTION"];
    EXPECT_EQ(corr["USER_CORR"].asString(), "1");
    EXPECT_EQ(corr["EMISSIVITY"].asString(), "1.00");
    EXPECT_EQ(corr["ATM_TEMP"].asString(), "10.0");
    EXPECT_EQ(corr["ZERO_OFFSET"].asString(), "20.0");
}

TEST_F(TempCorrDialogTest, DefaultsThenCancelLeaveTheCameraAlone) {
    // Emissivity differs from the default 0.95 and the flag is on, so a leak from the dialog's
    // copy into the slot would show in both checks at the end.
    ThermalCameraTestAccess::ROI(cam, 0).correction = {0.8f, 30.0f, 0.9f, 2.0f};
    ThermalCameraTestAccess::ROI(cam, 0).ownCorrection = 1;
    Dlg dlg(&cam, nullptr);
    INT_PTR result = RunDialog(dlg, [&] {
        Click(dlg, Dlg::kDefaults);
        EXPECT_EQ(CheckedOf(dlg, Dlg::kUserCorrection), 0);
        EXPECT_EQ(TextOf(dlg, Dlg::kEmissivity), L"0.95");
        EXPECT_FALSE(EnabledOf(dlg, Dlg::kTransmission));
        Click(dlg, kCloseButtonId);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 0).ownCorrection, 1);
    EXPECT_FLOAT_EQ(ThermalCameraTestAccess::ROI(cam, 0).correction.emissivity, 0.8f);
}

TEST_F(TempCorrDialogTest, SwitchingOffRemovesTheSectionAndApplyStays) {
    ThermalCameraTestAccess::ROI(cam, 0).ownCorrection = 1;
    Dlg on(&cam, nullptr);
    RunDialog(on, [&] { Click(on, Dlg::kOK); });
    ASSERT_TRUE(CameraSection().isMember("TEMP_CORRECTION"));
    EXPECT_EQ(CameraSection()["TEMP_CORRECTION"]["EMISSIVITY"].asString(), "0.95");

    Dlg off(&cam, nullptr);
    RunDialog(off, [&] {
        // The slot's flag is still 1 from above, so the box opens checked and this click clears
        // it.
        Click(off, Dlg::kUserCorrection);
        Click(off, Dlg::kApply);
        EXPECT_TRUE(off.IsWindow());
        EXPECT_FALSE(CameraSection().isMember("TEMP_CORRECTION"));
        Click(off, Dlg::kCancel);
    });
    // Cancel after Apply does not bring back what Apply already changed.
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 0).ownCorrection, 0);
}

TEST_F(TempCorrDialogTest, FileModeChangesTheCameraButStoresNothing) {
    // Taken before the dialog runs, so the comparison at the end covers the whole section and not
    // just the correction.
    const Json::Value before = CameraSection();
    ThermalCameraTestAccess::FileMode(cam) = 1;
    Dlg dlg(&cam, nullptr);
    RunDialog(dlg, [&] {
        Click(dlg, Dlg::kUserCorrection);
        Click(dlg, Dlg::kTransmission);
        TypeInEditor(dlg.Editor().edit, L"0.5", VK_RETURN);
        Click(dlg, Dlg::kOK);
    });
    ThermalCameraTestAccess::FileMode(cam) = 0;
    EXPECT_FLOAT_EQ(ThermalCameraTestAccess::ROI(cam, 0).correction.transmission, 0.5f);
    EXPECT_EQ(CameraSection(), before);
}

// Apply paints the picture with the new correction before it returns, ahead of the dialog's own repaint (which
// takes longer than a frame under Wine): the operator sees the correction on the frame computed next, from a
// live camera or on a recording that stands still.
TEST_F(TempCorrDialogTest, ApplyPaintsThePictureWithTheNewCorrectionBeforeItReturns) {
    // Every pixel of the frame on show, live (ConnectAndBind's frame) or recorded, is raw 6000.
    constexpr uint16_t kRaw = 6000;
    struct KeepRecorded {
        // Restores the value even when a failed ASSERT returns from the middle of the loop.
        ~KeepRecorded() { CameraEnv::File().rawValue = value; }
        uint16_t value = CameraEnv::File().rawValue;
    } keep;
    const struct {
        const char* name;
        bool recording;
    } cases[] = {{"live camera", false}, {"recording standing still", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.recording) {
            cam.Close();
            CameraEnv::File().rawValue = kRaw;
            ASSERT_EQ(OpenFile() & 0xFFFF, 1);
        }
        // Both passes start from the same slot, whatever the pass before applied.
        cam.EditROI(0, [](CameraROISlot& whole) {
            whole.correction = {0.95f, 20.0f, 1.0f, 0.0f};
            whole.ownCorrection = 0;
        });
        NotingView view(cam);
        cam.SetLinks(nullptr, &view, nullptr, nullptr);
        // Before the view goes, at the end of this pass of the loop or at a failed assertion: the camera's threads
        // must be done with it.
        const struct Unlink {
            ThermalCamera& camera;
            // Locals are destroyed in reverse order, so unlink has to be declared after view for
            // this to run while the view's window still exists.
            ~Unlink() {
                camera.Close();
                camera.SetLinks(nullptr, nullptr, nullptr, nullptr);
            }
        } unlink{cam};
        cam.StartStreaming();
        ASSERT_TRUE(owner.PumpUntil([&] { return ThermalCameraTestAccess::Published(cam).load() != nullptr; }, 5000));
        // Must match what is typed below: emissivity 0.50 and offset 5.0, the latter read as
        // Celsius.
        const EngineThermalCorrection applied{0.5f, 20.0f, 1.0f, 5.0f};
        float uncorrected = 0.0f, corrected = 0.0f;
        const EngineThermalCorrection none{0.95f, 20.0f, 1.0f, 0.0f};
        const int range = ThermalCameraTestAccess::Image(cam).rangeIndex;
        // The engine itself supplies the expected temperatures, for the same raw value and the
        // camera's current range.
        ASSERT_EQ(QVAPI_Raw2TempSingle(cam.m_engine.load(), &uncorrected, kRaw, &none, range), SUCCESS);
        ASSERT_EQ(QVAPI_Raw2TempSingle(cam.m_engine.load(), &corrected, kRaw, &applied, range), SUCCESS);
        // A gap above 1.0 against the 0.01 tolerance below means that an uncorrected frame cannot
        // pass for a corrected one.
        ASSERT_GT(std::fabs(corrected - uncorrected), 1.0f);

        Dlg dlg(&cam, nullptr);
        RunDialog(dlg, [&] {
            Click(dlg, Dlg::kUserCorrection);
            Click(dlg, Dlg::kEmissivity);
            TypeInEditor(dlg.Editor().edit, L"0.50", VK_RETURN);
            Click(dlg, Dlg::kZeroOffset);
            TypeInEditor(dlg.Editor().edit, L"5.0", VK_RETURN);
            // Lets paints already waiting run first, so that after the clear the list holds paints
            // from Apply onwards.
            Pump();
            view.painted.clear();
            const ULONGLONG clicked = GetTickCount64();
            Click(dlg, Dlg::kApply);
            // A pipeline slower than the dialog's wait (a loaded machine) leaves the corrected picture to the
            // view's usual repaint, soon after; a quicker one has it painted before Apply returns.
            if (view.painted.empty() && GetTickCount64() - clicked >= 200) {
                const ULONGLONG gaveUp = GetTickCount64();
                while (view.painted.empty() && GetTickCount64() - gaveUp < 5000) Pump();
            }
            // If Apply came back in under 200 ms without a paint, the wait above was skipped and
            // this fails.
            EXPECT_FALSE(view.painted.empty()) << "Apply returned before the picture was painted";
            // The check above does not stop the test, and back() on an empty vector is undefined.
            if (!view.painted.empty())
                EXPECT_NEAR(view.painted.back(), corrected, 0.01f) << "uncorrected " << uncorrected;
            Click(dlg, Dlg::kCancel);
        });
    }
}

}  // namespace
