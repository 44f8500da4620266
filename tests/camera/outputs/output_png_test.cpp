// PNG images composed off screen and read back: regions, colour bar, stamp band, a ROI, the markers, the file
// name and the history row.
#include "outputs_env.h"

#include "app/camera/outputs/output_naming.h"
#include "app/camera/outputs/output_png.h"
#include "testkit/camera_access.h"

#include <opencv2/imgcodecs.hpp>

#include <cstdlib>

namespace {

struct Rgba {
    int r, g, b, a;
};

class PngTest : public OutputsTest {
protected:
    void SetUp() override {
        OutputsTest::SetUp();
        fakesdk::SetModel(IRF_MODEL_BIRCH);  // 640 x 480
        ASSERT_EQ(Connect(), 1);
        cam.SetLinks(nullptr, nullptr, nullptr, &history);
        FillPicture(cam, ThermalCameraTestAccess::Slot(cam, 0));
        Publish(5);
        EnvironmentMan& env = EnvironmentMan::GetInstance();
        saved = {env.IMG_SIZE,          env.IMG_INC_COLORBAR, env.IMG_INC_TIMESTAMP, env.IMG_TIMESTAMP_LOC,
                 env.IMG_INC_INDICATOR, env.IMG_INC_ROI,      env.TIMESTAMP_FORMAT};
        env.IMG_SIZE = 0;
        env.IMG_INC_COLORBAR = 1;
        env.IMG_INC_TIMESTAMP = 1;
        env.IMG_TIMESTAMP_LOC = 1;
        env.IMG_INC_INDICATOR = 1;
        env.IMG_INC_ROI = 1;
        env.TIMESTAMP_FORMAT = 0;
        // ROI 3: sensor rectangle (320..383, 40..79) in green.
        CameraROISlot& roi = ThermalCameraTestAccess::ROI(cam, 3);
        roi.record.config.enabled = 1;
        roi.record.index = 3;
        roi.record.color = 0x00FF00;
        roi.record.rect = ROIRect{320, 40, 383, 79};
    }
    void TearDown() override {
        EnvironmentMan& env = EnvironmentMan::GetInstance();
        env.IMG_SIZE = saved[0];
        env.IMG_INC_COLORBAR = saved[1];
        env.IMG_INC_TIMESTAMP = saved[2];
        env.IMG_TIMESTAMP_LOC = saved[3];
        env.IMG_INC_INDICATOR = saved[4];
        env.IMG_INC_ROI = saved[5];
        env.TIMESTAMP_FORMAT = saved[6];
        ThermalCameraTestAccess::ROI(cam, 3).Reset(3);
        OutputsTest::TearDown();
    }
    // One operator PNG, written by a writer of its own; its path.
    CString WriteOne(OutputType type = OutputType::IMAGE, int alarm = -1) {
        OutputPNG png(&cam, 0);
        drawer.Attach(png.Composer());
        png.SetJob(OutputJobInfo{type, alarm, -1});
        EXPECT_EQ(png.Open(0, cam.GetOutputPath(), L""), 1);
        EXPECT_EQ(png.Write(), 1);
        png.Finish(nullptr);
        return png.GetFilePath();
    }
    cv::Mat Read(const CString& path) {
        std::string narrow;
        for (wchar_t c : path.str()) narrow += char(c);
        return cv::imread(narrow, cv::IMREAD_UNCHANGED);
    }
    static Rgba At(const cv::Mat& m, int x, int y) {
        const cv::Vec4b p = m.at<cv::Vec4b>(y, x);
        return {p[2], p[1], p[0], p[3]};
    }
    static bool Near(const Rgba& c, int r, int g, int b, int tolerance = 12) {
        return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
    }

    FakeROIDrawer drawer;
    std::vector<int> saved;
};

testing::AssertionResult ColorAt(const cv::Mat& m, int x, int y, int r, int g, int b) {
    const cv::Vec4b p = m.at<cv::Vec4b>(y, x);
    const int pr = p[2], pg = p[1], pb = p[0];
    if (std::abs(pr - r) <= 12 && std::abs(pg - g) <= 12 && std::abs(pb - b) <= 12) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "at (" << x << ", " << y << "): " << pr << "," << pg << "," << pb
                                       << " expected " << r << "," << g << "," << b;
}

TEST_F(PngTest, RegionsOfTheComposedPicture) {
    const CString path = WriteOne();
    const cv::Mat m = Read(path);
    ASSERT_FALSE(m.empty()) << path.GetString();
    ASSERT_EQ(m.cols, 640);
    ASSERT_EQ(m.rows, 480);
    ASSERT_EQ(m.channels(), 4);
    for (int y = 0; y < m.rows; y += 7)
        for (int x = 0; x < m.cols; x += 7) ASSERT_EQ(At(m, x, y).a, 255) << x << "," << y;

    // The image, 560 x 440: the quadrants away from their edges and from the markers.
    EXPECT_TRUE(ColorAt(m, 200, 30, 200, 200, 0));
    EXPECT_TRUE(ColorAt(m, 500, 200, 0, 200, 200));
    EXPECT_TRUE(ColorAt(m, 40, 400, 200, 0, 200));
    EXPECT_TRUE(ColorAt(m, 350, 400, 100, 100, 100));
    // The quadrants meet at the scaled middle (280, 220), not at the sensor's (320, 240).
    EXPECT_TRUE(ColorAt(m, 270, 210, 200, 200, 0));
    EXPECT_TRUE(ColorAt(m, 290, 230, 100, 100, 100));
    // The colour-bar band (560, 0)-(640, 440) on (50, 50, 50), the bar at x 565..580, grey palette.
    EXPECT_TRUE(ColorAt(m, 636, 300, 50, 50, 50));
    EXPECT_TRUE(ColorAt(m, 562, 200, 50, 50, 50));
    const Rgba high = At(m, 572, 30), low = At(m, 572, 410);
    EXPECT_GT(high.r, 200) << "the top of a grey bar is light";
    EXPECT_LT(low.r, 55) << "the bottom dark";
    EXPECT_EQ(high.r, high.g);
    // Aliased one-pixel lines on whole coordinates fill the pixel before: the outline at x 565 is column
    // 564, the middle tick at y 220 row 219 (columns 582..584).
    EXPECT_TRUE(ColorAt(m, 564, 220, 255, 255, 255));
    EXPECT_TRUE(ColorAt(m, 583, 219, 200, 200, 200));
    // The time-stamp band (0, 440)-(640, 480).
    EXPECT_TRUE(ColorAt(m, 3, 470, 50, 50, 50));
    EXPECT_TRUE(ColorAt(m, 637, 445, 50, 50, 50));
    // ROI 3 in green, scaled: (280..336, 36.7..73.3).
    EXPECT_TRUE(ColorAt(m, 308, 55, 0, 255, 0));
    ASSERT_EQ(drawer.calls.size(), 1u);
    EXPECT_EQ(drawer.calls[0].index, 3);
    EXPECT_FLOAT_EQ(drawer.calls[0].scaleX, 560.0f / 640.0f);
    EXPECT_FLOAT_EQ(drawer.calls[0].scaleY, 440.0f / 480.0f);
    // Markers: the coldest at (87.5, 91.7) turned to point down at it from above, blue; the hottest at
    // (437.5, 275) below its point, red.
    EXPECT_TRUE(ColorAt(m, 87, 83, 0, 0, 255));
    EXPECT_TRUE(ColorAt(m, 437, 284, 255, 0, 0));
}

TEST_F(PngTest, FileNameAndHistoryRow) {
    SYSTEMTIME before, after;
    GetLocalTime(&before);
    const CString path = WriteOne();
    GetLocalTime(&after);
    const std::wstring p = path.str();
    std::wsmatch match;
    ASSERT_TRUE(std::regex_search(p, match, std::wregex(LR"(\\(\d{8})\\Image\\127\.0\.0\.1_Image_(\d{6})\.png$)")))
        << p;
    EXPECT_EQ(p.substr(0, size_t(cam.GetOutputPath().GetLength())), cam.GetOutputPath().str());
    wchar_t lo[16], hi[16];
    swprintf(lo, 16, L"%02d%02d%02d", before.wHour, before.wMinute, before.wSecond);
    swprintf(hi, 16, L"%02d%02d%02d", after.wHour, after.wMinute, after.wSecond);
    EXPECT_GE(match[2].str(), std::wstring(lo));
    EXPECT_LE(match[2].str(), std::wstring(hi));
    const auto rows = history.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].textId, 20139);
    EXPECT_EQ(rows[0].color, 62 | (123 << 8) | (188 << 16));
    EXPECT_EQ(rows[0].path, p);
}

TEST_F(PngTest, AlarmImagesAreNamedByAlarmAndAddNoRow) {
    const CString path = WriteOne(OutputType::ALM_IMAGE, 2);
    EXPECT_TRUE(std::regex_search(path.str(), std::wregex(LR"(\\Image\\127\.0\.0\.1_ALARM3_\d{6}\.png$)")))
        << path.GetString();
    EXPECT_TRUE(history.Rows().empty());
}

TEST_F(PngTest, TimeStampOverTheImageAtLocationZero) {
    EnvironmentMan::GetInstance().IMG_TIMESTAMP_LOC = 0;
    const cv::Mat m = Read(WriteOne());
    ASSERT_FALSE(m.empty());
    EXPECT_TRUE(ColorAt(m, 3, 470, 200, 0, 200)) << "the image keeps its bottom rows";
    EXPECT_TRUE(ColorAt(m, 636, 470, 50, 50, 50)) << "the bar band reaches the bottom";
}

// The sensor's last rows in a colour of their own: below the image, the stamp's band starts where the picture
// ends, which is scaled into the height less 40, and none of its rows is lost; over the image, the band covers them.
TEST_F(PngTest, TimeStampBelowTheImageLeavesEveryRowOfThePicture) {
    EnvironmentMan& env = EnvironmentMan::GetInstance();
    env.IMG_INC_COLORBAR = 0;
    env.IMG_INC_INDICATOR = 0;
    env.IMG_INC_ROI = 0;
    FrameSlot& slot = ThermalCameraTestAccess::Slot(cam, 0);
    const int w = int(cam.Width()), h = int(cam.Height());
    // Sensor rows h - 24 .. h - 1 in green.
    for (int y = h - 24; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = slot.display.get() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            px[0] = 0, px[1] = 255, px[2] = 0;
        }
    Publish(6);
    struct Case {
        int location;
        int firstGreen, lastGreen;  // the output rows of the green sensor rows
        bool bandFilled;
    };
    // 480 rows. Below the image the picture takes 440, the 24 green rows become 22 and the band follows them;
    // over the image the picture keeps every row and only the stamp's text lies on its last ones.
    const Case cases[] = {{1, 418, 439, true}, {0, 456, 479, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        env.IMG_TIMESTAMP_LOC = c.location;
        const cv::Mat m = Read(WriteOne());
        ASSERT_EQ(m.rows, h);
        auto green = [&](int y) { return ColorAt(m, 5, y, 0, 255, 0) && ColorAt(m, w - 5, y, 0, 255, 0); };
        EXPECT_FALSE(green(c.firstGreen - 3)) << "the green rows start too high";
        EXPECT_TRUE(green(c.firstGreen + 1));
        EXPECT_TRUE(green(c.lastGreen)) << "the picture's last row is missing";
        for (int y = 441; y < h; y += 4) EXPECT_EQ(bool(ColorAt(m, 3, y, 50, 50, 50)), c.bandFilled) << "row " << y;
    }
}

TEST_F(PngTest, TimestampFormatThreeDrawsTheBandWithoutText) {
    auto textPixels = [&](int format) {
        EnvironmentMan::GetInstance().TIMESTAMP_FORMAT = format;
        const cv::Mat m = Read(WriteOne());
        int n = 0;
        for (int y = 441; y < 480; ++y)
            for (int x = 0; x < 640; ++x) n += !Near(At(m, x, y), 50, 50, 50, 0);
        return n;
    };
    EXPECT_GT(textPixels(0), 200);
    EXPECT_EQ(textPixels(3), 0);
}

TEST_F(PngTest, ImgSizeScalesThePicture) {
    EnvironmentMan::GetInstance().IMG_SIZE = 1;
    EnvironmentMan::GetInstance().IMG_INC_COLORBAR = 0;
    EnvironmentMan::GetInstance().IMG_INC_TIMESTAMP = 0;
    const cv::Mat m = Read(WriteOne());
    ASSERT_EQ(m.cols, 480);
    ASSERT_EQ(m.rows, 360);
    EXPECT_TRUE(ColorAt(m, 470, 350, 100, 100, 100));
    EnvironmentMan::GetInstance().IMG_SIZE = 9;
    const cv::Mat sensor = Read(WriteOne());
    EXPECT_EQ(sensor.cols, 640) << "IMG_SIZE outside 0..3 is the sensor size";
}

TEST_F(PngTest, NothingPublishedWritesNoFile) {
    ThermalCameraTestAccess::Published(cam).store(nullptr);
    OutputPNG png(&cam, 0);
    png.SetJob(OutputJobInfo{OutputType::IMAGE, -1, -1});
    ASSERT_EQ(png.Open(1, cam.GetOutputPath(), L""), 1);
    EXPECT_EQ(png.Write(), 1) << "a periodic job waits for the next tick";
    png.Finish(nullptr);
    EXPECT_TRUE(png.GetFilePath().IsEmpty());
    EXPECT_TRUE(history.Rows().empty());
}

TEST_F(PngTest, OneShotImageJobWritesOneFile) {
    CameraOutputs outputs(cam, OutputServices{});
    ASSERT_NE(outputs.StartOutput(OutputType::IMAGE, 0, -1, -1, L""), 0u);
    ASSERT_TRUE(WaitFor([&] { return outputs.Jobs().Count() == 0; }));
    const auto rows = history.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(Read(rows[0].path.c_str()).empty());
}

TEST_F(PngTest, ROIsAreDrawnFromCopiesOfTheirRecords) {
    // The UI thread renames, moves and deletes the camera's records while a picture is drawn: the drawer gets
    // the writer's own copy, with what the record held when the picture began.
    struct Spy : FakeROIDrawer {
        void Draw(const ROIRecord& record, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, float sx,
                  float sy) override {
            live = &record == &ThermalCameraTestAccess::ROI(*camera, record.index).record;
            name = record.name.GetString();
            // A rename on the UI thread meanwhile.
            ThermalCameraTestAccess::ROI(*camera, record.index).record.name = L"Renamed while drawn";
            FakeROIDrawer::Draw(record, target, brush, sx, sy);
        }
        ThermalCamera* camera = nullptr;
        bool live = true;
        std::wstring name;
    } spy;
    spy.camera = &cam;
    ThermalCameraTestAccess::ROI(cam, 3).record.name = L"Kiln";
    OutputPNG png(&cam, 0);
    spy.Attach(png.Composer());
    png.SetJob(OutputJobInfo{OutputType::IMAGE, -1, -1});
    ASSERT_EQ(png.Open(0, cam.GetOutputPath(), L""), 1);
    ASSERT_EQ(png.Write(), 1);
    png.Finish(nullptr);
    ASSERT_EQ(spy.calls.size(), 1u);
    EXPECT_FALSE(spy.live) << "the camera's own record was handed to the drawer";
    EXPECT_EQ(spy.name, L"Kiln");
    EXPECT_TRUE(ColorAt(Read(png.GetFilePath()), 308, 55, 0, 255, 0)) << "the copy carries the ROI's shape";
}

TEST_F(PngTest, AFailedDrawingLeavesNoFileAndSaysSo) {
    // A drawer that asks Direct2D for what it cannot do (a solid brush as an opacity mask): the target's
    // EndDraw then fails.
    struct Breaker : FakeROIDrawer {
        void Draw(const ROIRecord&, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, float, float) override {
            halvex::ComPtr<ID2D1Factory> factory;
            target->GetFactory(factory.receive());
            halvex::ComPtr<ID2D1RectangleGeometry> box;
            factory->CreateRectangleGeometry(D2D1::RectF(10.0f, 10.0f, 50.0f, 50.0f), box.receive());
            target->FillGeometry(box.get(), brush, brush);
        }
    } breaker;
    OutputPNG png(&cam, 0);
    breaker.Attach(png.Composer());
    png.SetJob(OutputJobInfo{OutputType::IMAGE, -1, -1});
    ASSERT_EQ(png.Open(1, cam.GetOutputPath(), L""), 1);
    EXPECT_EQ(png.Write(), 0) << "the job ends";
    png.Finish(nullptr);
    EXPECT_TRUE(png.GetFilePath().IsEmpty()) << "no picture of an unfinished drawing";
    SYSTEMTIME t;
    GetLocalTime(&t);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(KindFolder(OutputFolder(), t, L"Image") + L"\\*.png", &data);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE) << "a file was written";
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
    const auto rows = history.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].textId, 20387);
    EXPECT_EQ(rows[0].color, 199 | (99 << 8) | (92 << 16));
}

TEST_F(PngTest, AFrameBeingPublishedIsNotWritten) {
    // The stream thread is inside the slot (its sequence odd) for as long as the test wants.
    ThermalCameraTestAccess::Slot(cam, 0).sequence.fetch_add(1);
    OutputPNG png(&cam, 0);
    png.SetJob(OutputJobInfo{OutputType::IMAGE, -1, -1});
    ASSERT_EQ(png.Open(1, cam.GetOutputPath(), L""), 1);
    EXPECT_EQ(png.Write(), 1) << "the job waits for the next tick";
    ThermalCameraTestAccess::Slot(cam, 0).sequence.fetch_add(1);
    png.Finish(nullptr);
    EXPECT_TRUE(png.GetFilePath().IsEmpty()) << "no file mixes two frames";
    EXPECT_TRUE(history.Rows().empty());
}

}  // namespace
