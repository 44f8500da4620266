// The exported picture and video frame of a fixed scene, compared with pictures checked in beside this test:
// ROIs of every kind with their labels and alarm effects, the hot and cold markers, the colour bar with its
// isotherm bands and the time stamp. Any change to how an export draws shows here as pixels.
//
// HALVEX_WRITE_GOLDEN=1 writes the pictures of this build into the test's working folder instead of comparing;
// copy them into tests/camera/outputs/golden after looking at them.
#include "testkit/camera_access.h"
#include <winsock2.h>

#include "app/camera/outputs/frame_composer.h"
#include "app/foundation/environment.h"
#include "testkit/view_scene.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr int kW = 320, kH = 240;

class ComposeGoldenTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        EnvironmentMan& env = EnvironmentMan::GetInstance();
        saved_ = {env.IMG_SIZE,         env.IMG_INC_COLORBAR, env.IMG_INC_TIMESTAMP, env.IMG_TIMESTAMP_LOC,
                  env.IMG_INC_INDICATOR, env.IMG_INC_ROI,     env.TIMESTAMP_FORMAT,  env.TEMP_FORMAT};
        env.IMG_SIZE = 2;  // 640 x 480 from a 320 x 240 sensor: every figure is scaled
        env.IMG_INC_COLORBAR = 1;
        env.IMG_INC_TIMESTAMP = 1;
        env.IMG_TIMESTAMP_LOC = 1;
        env.IMG_INC_INDICATOR = 1;
        env.IMG_INC_ROI = 1;
        env.TIMESTAMP_FORMAT = 0;
        env.TEMP_FORMAT = 0;

        camera_ = viewscene::MakeCamera();
        viewscene::FillPalettes(ThermalCameraTestAccess::Image(*camera_));
        viewscene::FillFrame(*camera_, kW, kH, 0.0f, display_);
        IsothermRecord& band = ThermalCameraTestAccess::Image(*camera_).isotherms[0];
        band.config.enabled = 1;
        band.config.trackByColor = 1;
        band.config.levelMin = 185;
        band.config.levelMax = 230;
        band.config.color = 0x00FF80;
        IsothermRecord& pal = ThermalCameraTestAccess::Image(*camera_).isotherms[1];
        pal.config.enabled = 1;
        pal.config.trackByColor = 0;
        pal.config.tempMin = 24.0f;
        pal.config.tempMax = 31.0f;
        pal.config.usePalette = 1;
        pal.config.paletteIndex = 1;

        roiMan_.Init(camera_.get(), nullptr, nullptr);
        viewscene::PlaceROIs(*camera_, roiMan_,
                             {
                                 {kROISpot, {{0.42f, 0.60f}}},
                                 {kROISpot3x3, {{0.27f, 0.70f}}},
                                 {kROILine, {{0.12f, 0.22f}, {0.40f, 0.34f}}},
                                 {kROIRect, {{0.50f, 0.22f}, {0.76f, 0.58f}}},
                                 {kROIEllipse, {{0.14f, 0.52f}, {0.40f, 0.84f}}},
                                 {kROIPolygon, {{0.62f, 0.68f}, {0.86f, 0.64f}, {0.84f, 0.86f}, {0.68f, 0.84f}}},
                             });
        // Two alarms raised: an outline on the rectangle, a translucent fill on the ellipse (video frames only).
        AlarmSlot& outline = ThermalCameraTestAccess::Alarms(*camera_)[0];
        outline.enabled = 1;
        outline.effect = AlarmEffect{0, 1.0f, 4, 0x5C63C7};
        AlarmSlot& fill = ThermalCameraTestAccess::Alarms(*camera_)[1];
        fill.enabled = 1;
        fill.effect = AlarmEffect{1, 0.4f, 6, 0x00C0FF};
        ThermalCameraTestAccess::ROI(*camera_, 4).record.alarmMask = 1;
        ThermalCameraTestAccess::ROI(*camera_, 5).record.alarmMask = 2;

        FrameSlot& slot = ThermalCameraTestAccess::Slot(*camera_, 0);
        frame_.width = kW;
        frame_.height = kH;
        frame_.frameNumber = 1;
        frame_.display.assign(reinterpret_cast<const uint8_t*>(display_.data()),
                              reinterpret_cast<const uint8_t*>(display_.data() + display_.size()));
        std::copy(std::begin(slot.levels), std::end(slot.levels), frame_.levels);
        frame_.whole = slot.rois[0].stats;
        for (int i = 0; i < kROISlotCount; ++i) frame_.rois[i] = slot.rois[i].stats;
    }
    void TearDown() override {
        roiMan_.Reset();
        EnvironmentMan& env = EnvironmentMan::GetInstance();
        env.IMG_SIZE = saved_[0];
        env.IMG_INC_COLORBAR = saved_[1];
        env.IMG_INC_TIMESTAMP = saved_[2];
        env.IMG_TIMESTAMP_LOC = saved_[3];
        env.IMG_INC_INDICATOR = saved_[4];
        env.IMG_INC_ROI = saved_[5];
        env.TIMESTAMP_FORMAT = saved_[6];
        env.TEMP_FORMAT = saved_[7];
        CoUninitialize();
    }

    // One composition of the scene, as BGRA pixels.
    cv::Mat Compose(bool video) {
        FrameComposer composer(*camera_, video);
        composer.SetClock([] {
            SYSTEMTIME t{};
            t.wYear = 2026, t.wMonth = 3, t.wDay = 14, t.wHour = 9, t.wMinute = 26, t.wSecond = 53;
            return t;
        });
        EXPECT_TRUE(composer.Prepare());
        EXPECT_TRUE(composer.ComposeCopy(frame_));
        cv::Mat out;
        composer.ReadPixels([&](const uint8_t* pixels, UINT stride, int width, int height) {
            cv::Mat(height, width, CV_8UC4, const_cast<uint8_t*>(pixels), stride).copyTo(out);
            return true;
        });
        // The picture is opaque; a video frame's fourth byte is not an alpha worth comparing.
        for (int y = 0; y < out.rows; ++y)
            for (int x = 0; x < out.cols; ++x) out.at<cv::Vec4b>(y, x)[3] = 255;
        return out;
    }

    // Pixels of `actual` further than `tolerance` (any channel) from the golden picture; -1 when it is missing
    // or of another size.
    static int Differences(const cv::Mat& actual, const std::string& name, int tolerance, std::string& where) {
        if (std::getenv("HALVEX_WRITE_GOLDEN")) {
            cv::imwrite(name, actual);
            return 0;
        }
        const cv::Mat golden = cv::imread(name, cv::IMREAD_UNCHANGED);
        if (golden.empty() || golden.size() != actual.size() || golden.type() != actual.type()) return -1;
        int n = 0;
        for (int y = 0; y < golden.rows; ++y)
            for (int x = 0; x < golden.cols; ++x) {
                const cv::Vec4b a = actual.at<cv::Vec4b>(y, x), g = golden.at<cv::Vec4b>(y, x);
                for (int c = 0; c < 3; ++c)
                    if (std::abs(int(a[c]) - int(g[c])) > tolerance) {
                        if (n++ < 5)
                            where += " (" + std::to_string(x) + ", " + std::to_string(y) + ") channel " +
                                     std::to_string(c) + ": " + std::to_string(a[c]) + " vs " + std::to_string(g[c]);
                        break;
                    }
            }
        if (n) cv::imwrite("actual_" + name, actual);
        return n;
    }

    std::unique_ptr<ThermalCamera> camera_;
    std::vector<uint32_t> display_;
    ROIMan roiMan_;
    FrameCopy frame_;
    std::vector<int> saved_;
};

TEST_F(ComposeGoldenTest, PictureAndVideoFrameDrawAsTheGoldenOnes) {
    // Antialiased edges and glyphs may move by a shade between builds of the same drawing; a figure that moves,
    // changes colour or loses a label moves whole pixels far beyond it.
    constexpr int kTolerance = 8;
    const struct {
        bool video;
        const char* golden;
    } cases[] = {{false, "compose_png.png"}, {true, "compose_avi.png"}};
    for (const auto& c : cases) {
        std::string where;
        EXPECT_EQ(Differences(Compose(c.video), c.golden, kTolerance, where), 0) << c.golden << ":" << where;
    }
}

// What shows of one colour-bar caption on the band: the box of its ink, its brightest and its darkest pixel.
struct CaptionInk {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    cv::Vec4b brightest{0, 0, 0, 0}, darkest{255, 255, 255, 255};
};
CaptionInk InkOf(const cv::Mat& picture, const cv::Rect& area, int band) {
    CaptionInk ink;
    auto level = [](const cv::Vec4b& p) { return int(p[0]) + int(p[1]) + int(p[2]); };
    for (int y = area.y; y < area.br().y; ++y)
        for (int x = area.x; x < area.br().x; ++x) {
            const cv::Vec4b p = picture.at<cv::Vec4b>(y, x);
            if (level(p) > level(ink.brightest)) ink.brightest = p;
            if (level(p) < level(ink.darkest)) ink.darkest = p;
            if (std::abs(level(p) - 3 * band) < 90) continue;
            ink.left = std::min(ink.left, x), ink.top = std::min(ink.top, y);
            ink.right = std::max(ink.right, x), ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
}

TEST_F(ComposeGoldenTest, ColourBarCaptionsOfAVideoFrameLandAndShadeAsThePicturesDo) {
    // The picture draws the bar's captions with Direct2D, a video frame lays over their sprites: the ink of each
    // caption (grey text straight on the band, no ring) is in the same place and of the same shades. The ticks
    // fall between pixels on this bar, so the captions' boxes do too.
    const cv::Mat picture = Compose(false), video = Compose(true);
    const ComposeLayout layout = LayoutFor(picture.cols, picture.rows, true, true, 1);
    const LayoutRect bar = ColorBarRect(layout.bar);
    ASSERT_NE(ColorBarTickY(bar, 1), std::floor(ColorBarTickY(bar, 1)));
    for (int i = 0; i <= 8; ++i) {
        SCOPED_TRACE(testing::Message() << "caption " << i);
        const float y = ColorBarTickY(bar, i);
        // Right of the ticks, and well within half the tick spacing above and below.
        const cv::Rect area = cv::Rect(int(layout.bar.left) + 27, int(y) - 16, 53, 33) &
                              cv::Rect(0, 0, picture.cols, picture.rows);
        const CaptionInk want = InkOf(picture, area, 50), got = InkOf(video, area, 50);
        ASSERT_GE(want.right, want.left) << "the picture shows the caption";
        ASSERT_GE(got.right, got.left) << "the video frame shows the caption";
        EXPECT_NEAR(got.left, want.left, 1);
        EXPECT_NEAR(got.top, want.top, 1);
        EXPECT_NEAR(got.right, want.right, 1);
        EXPECT_NEAR(got.bottom, want.bottom, 1);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(got.brightest[c], want.brightest[c], 12) << "channel " << c << " of the text's colour";
            EXPECT_NEAR(got.darkest[c], want.darkest[c], 12) << "channel " << c << " of the darkest pixel";
        }
    }
}

}  // namespace
