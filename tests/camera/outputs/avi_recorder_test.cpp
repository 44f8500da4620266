// The AVI recorder: about a second of video read back with OpenCV (size, rate, frame count against the wall
// clock, colours of a known region), the requester sequence and its rows, an open failure.
#include "outputs_env.h"

#include "app/camera/outputs/frame_composer.h"
#include "app/camera/outputs/output_avi.h"
#include "app/camera/outputs/output_file.h"
#include "app/camera/outputs/output_naming.h"

#include <opencv2/videoio.hpp>

#include "app/d2dui/d2d_manager.h"
#include "testkit/camera_access.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The first Motion-JPEG frame of an AVI file: the data of its first "00dc" chunk. (The OpenCV of this build
// reads the container but has no JPEG decoder; WIC decodes the frame.)
std::string FirstJpegFrame(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string avi = bytes.str();
    const size_t movi = avi.find("movi");
    if (movi == std::string::npos) return {};
    const size_t chunk = avi.find("00dc", movi);
    if (chunk == std::string::npos || chunk + 8 > avi.size()) return {};
    const auto* p = reinterpret_cast<const uint8_t*>(avi.data() + chunk + 4);
    const uint32_t size = p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
    if (chunk + 8 + size > avi.size()) return {};
    return avi.substr(chunk + 8, size);
}

// Decodes a JPEG through WIC into BGRA rows.
bool DecodeJpeg(const std::string& jpeg, std::vector<uint8_t>& bgra, UINT& width, UINT& height) {
    IWICImagingFactory* wic = D2DManager::GetInstance().wicFactory.get();
    if (!wic || jpeg.empty()) return false;
    halvex::ComPtr<IWICStream> stream;
    if (FAILED(wic->CreateStream(stream.receive()))) return false;
    if (FAILED(
            stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(jpeg.data())), DWORD(jpeg.size()))))
        return false;
    halvex::ComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(wic->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.receive())))
        return false;
    halvex::ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, frame.receive()))) return false;
    halvex::ComPtr<IWICFormatConverter> converter;
    if (FAILED(wic->CreateFormatConverter(converter.receive()))) return false;
    if (FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return false;
    converter->GetSize(&width, &height);
    bgra.resize(size_t(width) * height * 4);
    return SUCCEEDED(converter->CopyPixels(nullptr, width * 4, UINT(bgra.size()), bgra.data()));
}

class AviTest : public OutputsTest {
protected:
    void SetUp() override {
        OutputsTest::SetUp();
        fakesdk::SetModel(IRF_MODEL_BIRCH);  // 640 x 480
        ASSERT_EQ(Connect(), 1);
        cam.SetLinks(nullptr, nullptr, nullptr, &history);
        FillPicture(cam, ThermalCameraTestAccess::Slot(cam, 0));
        // The top-left quadrant pure blue: it must stay blue in the decoded video.
        uint8_t* p = ThermalCameraTestAccess::Slot(cam, 0).display.get();
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                uint8_t* px = p + (size_t(y) * 640 + x) * 4;
                px[0] = 255, px[1] = 0, px[2] = 0;
            }
        Publish(1);
        EnvironmentMan& env = EnvironmentMan::GetInstance();
        saved = {env.IMG_SIZE, env.IMG_INC_COLORBAR, env.IMG_INC_TIMESTAMP, env.IMG_INC_INDICATOR};
        env.IMG_SIZE = 1;  // 480 x 360
        env.IMG_INC_COLORBAR = 0;
        env.IMG_INC_TIMESTAMP = 1;
        env.IMG_INC_INDICATOR = 1;
        // Direct2D's first use (factories, fonts) happens here, not inside the timed recording.
        FrameComposer warm(cam, true);
        ASSERT_TRUE(warm.Prepare());
        warm.Compose();
        avi = std::make_unique<OutputAVI>(cam);
        avi->Prepare();
    }
    void TearDown() override {
        avi.reset();
        EnvironmentMan& env = EnvironmentMan::GetInstance();
        env.IMG_SIZE = saved[0];
        env.IMG_INC_COLORBAR = saved[1];
        env.IMG_INC_TIMESTAMP = saved[2];
        env.IMG_INC_INDICATOR = saved[3];
        OutputsTest::TearDown();
    }
    static std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

    FakeROIDrawer drawer;
    std::unique_ptr<OutputAVI> avi;
    std::vector<int> saved;
};

TEST_F(AviTest, ASecondOfVideoReadBack) {
    LogCapture::Clear();
    ASSERT_TRUE(avi->RecordOn(1));
    WaitFor([] { return false; }, 1000);
    const ULONGLONG off = GetTickCount64();
    avi->RecordOff(1);
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 2; }));
    const auto rows = history.Rows();
    // The recording lasted from its start row (the file opened) to its finish row (the file closed).
    const ULONGLONG start = rows[0].at, stop = rows[1].at;
    EXPECT_EQ(rows[0].textId, 20137);
    EXPECT_TRUE(rows[0].path.empty());
    EXPECT_EQ(rows[1].textId, 20138);
    const std::wstring path = rows[1].path;
    EXPECT_TRUE(std::regex_search(path, std::wregex(LR"(\\\d{8}\\AVI\\127\.0\.0\.1_AVI_\d{6}\.avi$)"))) << Narrow(path);
    EXPECT_TRUE(LogCapture::Has(L"[ AVI ON ] mask : 00000001"));
    EXPECT_TRUE(LogCapture::Has(L"[ AVI OFF ] mask : 00000000"));

    cv::VideoCapture video(Narrow(path), cv::CAP_OPENCV_MJPEG);
    ASSERT_TRUE(video.isOpened());
    EXPECT_EQ(video.get(cv::CAP_PROP_FRAME_WIDTH), 480);
    EXPECT_EQ(video.get(cv::CAP_PROP_FRAME_HEIGHT), 360);
    EXPECT_DOUBLE_EQ(video.get(cv::CAP_PROP_FPS), 30.0);
    const double frames = video.get(cv::CAP_PROP_FRAME_COUNT);
    // Paced: the video lasts as long as the recording, from the file's opening to the recording's end. The
    // finish row comes once the file is closed, which a loaded machine may take a while over: that stretch
    // holds no frames.
    const double shortest = double(off - start) * 30.0 / 1000.0, longest = double(stop - start) * 30.0 / 1000.0;
    EXPECT_GE(frames, shortest - 3.0) << "paced: the video lasts as long as the recording";
    EXPECT_LE(frames, longest + 3.0) << "paced: the video lasts as long as the recording";
    std::vector<uint8_t> bgra;
    UINT width = 0, height = 0;
    ASSERT_TRUE(DecodeJpeg(FirstJpegFrame(path), bgra, width, height));
    ASSERT_EQ(width, 480u);
    ASSERT_EQ(height, 360u);
    auto closeTo = [&](int x, int y, int r, int g, int b) {
        const uint8_t* p = bgra.data() + (size_t(y) * width + x) * 4;
        return std::abs(p[2] - r) <= 30 && std::abs(p[1] - g) <= 30 && std::abs(p[0] - b) <= 30;
    };
    EXPECT_TRUE(closeTo(40, 30, 0, 0, 255)) << "blue stays blue";
    EXPECT_TRUE(closeTo(420, 60, 0, 200, 200));
    EXPECT_TRUE(closeTo(60, 250, 200, 0, 200));
}

// A recorder thread whose first pass comes late (a busy machine) fills the slots it missed with its first
// picture: the video still lasts as long as the recording.
TEST_F(AviTest, ALateFirstPassFillsTheSlotsItMissedWithTheFirstPicture) {
    history.afterReport = [](int textId) {
        if (textId == 20137) Sleep(400);
    };
    ASSERT_TRUE(avi->RecordOn(1));
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 1; }));
    const ULONGLONG start = history.Rows()[0].at;
    WaitFor([] { return false; }, 1000);
    const ULONGLONG off = GetTickCount64();
    avi->RecordOff(1);
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 2; }));
    history.afterReport = nullptr;
    EXPECT_GE(double(avi->FramesWritten()), double(off - start) * 30.0 / 1000.0 - 3.0)
        << "the slots before the first pass are missing";
}

TEST_F(AviTest, VideoFramesMatchTheDrawnPictureAndRedrawOnlyWhatChanged) {
    // Every overlay on: a video frame (scaled image and cached layers) against the picture Direct2D draws
    // whole for an image file, on a grid of samples; then the layers are drawn again only when what they
    // show changes, and the frame follows the change.
    EnvironmentMan& env = EnvironmentMan::GetInstance();
    const std::vector<int> kept = {env.IMG_INC_COLORBAR, env.IMG_INC_ROI, env.IMG_TIMESTAMP_LOC, env.TIMESTAMP_FORMAT,
                                   env.IMG_SIZE};
    env.IMG_INC_COLORBAR = env.IMG_INC_ROI = env.IMG_TIMESTAMP_LOC = 1;
    env.TIMESTAMP_FORMAT = 3;  // the band without a text: nothing changes by the second
    env.IMG_SIZE = 0;
    CameraROISlot& roi = ThermalCameraTestAccess::ROI(cam, 2);
    roi.record.config.enabled = 1;
    roi.record.index = 2;
    roi.record.color = 0x00FF00FF;  // magenta
    roi.record.rect = ROIRect{200, 150, 259, 199};
    FrameSlot& slot = ThermalCameraTestAccess::Slot(cam, 0);

    FrameComposer picture(cam, false), video(cam, true);
    drawer.Attach(picture);
    drawer.Attach(video);
    ASSERT_TRUE(picture.Prepare());
    ASSERT_TRUE(video.Prepare());
    auto read = [](FrameComposer& c) {
        std::vector<uint8_t> bgra;
        c.ReadPixels([&](const uint8_t* p, UINT stride, int w, int h) {
            for (int y = 0; y < h; ++y) bgra.insert(bgra.end(), p + size_t(y) * stride, p + size_t(y) * stride + w * 4);
            return true;
        });
        return bgra;
    };
    auto compare = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(picture.Compose());
        ASSERT_TRUE(video.Compose());
        const std::vector<uint8_t> want = read(picture), got = read(video);
        ASSERT_EQ(got.size(), want.size());
        ASSERT_EQ(got.size(), size_t(640 * 480 * 4));
        // Antialiased edges, glyphs and the two bilinear scalings may differ a little; a wrong place or colour
        // differs a lot.
        int samples = 0, off = 0;
        std::ostringstream first;
        for (int y = 1; y < 480; y += 3)
            for (int x = 2; x < 640; x += 3, ++samples) {
                const size_t i = (size_t(y) * 640 + x) * 4;
                int worst = 0;
                for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(got[i + c]) - int(want[i + c])));
                if (worst > 24 && ++off <= 5) first << " (" << x << ", " << y << ") by " << worst;
            }
        EXPECT_LE(off * 200, samples) << off << " of " << samples << " samples differ, first:" << first.str();
        // The ROI's fill, the bar band and the stamp band, away from edges.
        auto at = [&](int x, int y, int c) { return int(got[(size_t(y) * 640 + x) * 4 + c]); };
        const ROIRect& r = roi.record.rect;
        const float sx = video.ScaleX(), sy = video.ScaleY();
        const int cx = int((r.left + r.right + 1) * 0.5f * sx), cy = int((r.top + r.bottom + 1) * 0.5f * sy);
        EXPECT_EQ(std::vector<int>({at(cx, cy, 0), at(cx, cy, 1), at(cx, cy, 2)}), std::vector<int>({255, 0, 255}));
        EXPECT_EQ(std::vector<int>({at(562, 240, 0), at(562, 240, 1), at(562, 240, 2)}),
                  std::vector<int>({50, 50, 50}));
        EXPECT_EQ(std::vector<int>({at(300, 470, 0), at(300, 470, 1), at(300, 470, 2)}),
                  std::vector<int>({50, 50, 50}));
    };
    compare("first frame");
    const uint64_t drawn = video.LayerDraws();
    ASSERT_TRUE(video.Compose());
    EXPECT_EQ(video.LayerDraws(), drawn) << "nothing changed: nothing drawn";

    // A ROI moves: only the ROIs' layer is drawn again.
    roi.record.rect = ROIRect{400, 60, 459, 119};
    compare("ROI moved");
    EXPECT_EQ(video.LayerDraws(), drawn + 1);
    // Other levels: the bar's nine captions are new texts, rasterised on the CPU; the bar itself stays.
    for (int i = 0; i < 257; ++i) slot.levels[i] += 5.0f;
    compare("levels changed");
    EXPECT_EQ(video.LayerDraws(), drawn + 1);
    // The hottest pixel moves: its marker is drawn on the picture and its label comes from the CPU's sprites;
    // back where it was, nothing is drawn either.
    slot.rois[0].stats.maxX = 50, slot.rois[0].stats.maxY = 400;
    compare("hottest pixel moved");
    EXPECT_EQ(video.LayerDraws(), drawn + 1);
    const uint64_t moved = video.LayerDraws();
    slot.rois[0].stats.maxX = 500, slot.rois[0].stats.maxY = 300;
    compare("hottest pixel back");
    EXPECT_EQ(video.LayerDraws(), moved);
    // While an alarm is raised on a ROI its effect blinks: that layer is drawn for every frame.
    roi.record.alarmMask = 1;
    ASSERT_TRUE(video.Compose());
    ASSERT_TRUE(video.Compose());
    EXPECT_EQ(video.LayerDraws(), moved + 2);

    roi.record.alarmMask = 0;
    roi.record.config.enabled = 0;
    env.IMG_INC_COLORBAR = kept[0], env.IMG_INC_ROI = kept[1], env.IMG_TIMESTAMP_LOC = kept[2];
    env.TIMESTAMP_FORMAT = kept[3], env.IMG_SIZE = kept[4];
}

TEST_F(AviTest, RequestersShareOneVideo) {
    avi->RecordOn(1);
    avi->RecordOn(1 << 1);
    EXPECT_EQ(avi->GetMask(), 3);
    avi->RecordOff(1);
    EXPECT_EQ(avi->GetMask(), 2);
    WaitFor([] { return false; }, 150);
    avi->RecordOff(1 << 1);
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 2; }));
    WaitFor([] { return false; }, 100);
    EXPECT_EQ(history.Rows().size(), 2u) << "one start row, one finish row";
    SYSTEMTIME t;
    GetLocalTime(&t);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(KindFolder(OutputFolder(), t, L"AVI") + L"\\*.avi", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    int files = 0;
    do ++files;
    while (FindNextFileW(find, &data));
    FindClose(find);
    EXPECT_EQ(files, 1);
}

TEST_F(AviTest, AVideoThatCannotBeCreatedEndsWithAFailureRow) {
    SYSTEMTIME t;
    GetLocalTime(&t);
    // A file where the AVI folder should be: no video can be created there.
    const CString day = KindFolder(OutputFolder(), t, L"");
    CreateDirectoryW(day.Left(day.GetLength() - 1), nullptr);
    FILE* f = _wfopen(KindFolder(OutputFolder(), t, L"AVI"), L"wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    std::vector<int> ended;
    avi->SetEndedHandler([&](int mask) { ended.push_back(mask); });
    avi->RecordOn(1);
    ASSERT_TRUE(WaitFor([&] { return avi->GetMask() == 0; }));
    ASSERT_TRUE(WaitFor([&] { return !ended.empty(); }));
    EXPECT_EQ(ended, std::vector<int>{1});
    Sleep(50);
    const auto rows = history.Rows();
    ASSERT_EQ(rows.size(), 1u) << "neither a start row nor a finish row for a video that was never made";
    EXPECT_EQ(rows[0].textId, 20383);
    DeleteFileW(KindFolder(OutputFolder(), t, L"AVI"));
}

// The bytes of the files in a folder.
uint64_t FolderBytes(const CString& folder) {
    uint64_t bytes = 0;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(folder + L"\\*", &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            bytes += (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    while (FindNextFileW(find, &data));
    FindClose(find);
    return bytes;
}

TEST_F(AviTest, AFillingDiskEndsTheRecordingWithAFinishedVideoAndRoomLeft) {
    // A volume of 3 MiB that holds only the videos.
    constexpr uint64_t kVolume = 3 << 20;
    avi->SetFreeSpaceProbe([&](const CString& folder) {
        const uint64_t used = FolderBytes(folder);
        return used < kVolume ? kVolume - used : 0;
    });
    std::vector<int> ended;
    avi->SetEndedHandler([&](int mask) { ended.push_back(mask); });
    avi->RecordOn(1 << 3);
    ASSERT_TRUE(WaitFor([&] { return avi->GetMask() == 0; }, 60000));
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 3; }));
    const auto rows = history.Rows();
    EXPECT_EQ(std::vector<int>({rows[0].textId, rows[1].textId, rows[2].textId}),
              std::vector<int>({20137, 20385, 20138}))
        << "the reason comes before the row that names the video";
    EXPECT_EQ(ended, std::vector<int>{1 << 3});
    const std::wstring path = rows[2].path;
    const uint64_t size = FileSize(path.c_str());
    const uint64_t frames = avi->FramesWritten();
    ASSERT_GT(frames, 30u);
    EXPECT_LT(size, kVolume) << "the finished video, its index included, fits";
    EXPECT_GE(kVolume - size, 30 * (size / frames)) << "a second of frames is still free";
    cv::VideoCapture video(Narrow(path), cv::CAP_OPENCV_MJPEG);
    ASSERT_TRUE(video.isOpened()) << "the video is finished";
    EXPECT_EQ(video.get(cv::CAP_PROP_FRAME_COUNT), double(frames)) << "its index holds every frame";
    uint64_t grabbed = 0;
    while (video.grab()) ++grabbed;
    EXPECT_EQ(grabbed, frames);
}

TEST_F(AviTest, ARecordingStartedOnAFullDiskSaysSoAndSavesNothing) {
    avi->SetFreeSpaceProbe([](const CString&) { return uint64_t(100000); });
    std::vector<int> ended;
    avi->SetEndedHandler([&](int mask) { ended.push_back(mask); });
    avi->RecordOn(1);
    ASSERT_TRUE(WaitFor([&] { return !ended.empty(); }));
    EXPECT_EQ(ended, std::vector<int>{1});
    Sleep(50);
    const auto rows = history.Rows();
    ASSERT_EQ(rows.size(), 1u) << "neither a start row nor a saved row";
    EXPECT_EQ(rows[0].textId, 20391);
    EXPECT_TRUE(rows[0].path.empty());
    SYSTEMTIME t;
    GetLocalTime(&t);
    EXPECT_EQ(FolderBytes(KindFolder(OutputFolder(), t, L"AVI")), 0u) << "no file was made";
}

TEST_F(AviTest, NothingPublishedAppendsNothing) {
    ThermalCameraTestAccess::Published(cam).store(nullptr);
    avi->RecordOn(1);
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(avi->FramesWritten(), 0u);
    EXPECT_EQ(avi->GetMask(), 1) << "the recording waits for a picture";
    Publish(2);
    ASSERT_TRUE(WaitFor([&] { return avi->FramesWritten() > 0; }));
    avi->RecordOff(1);
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 2; }));
}

TEST_F(AviTest, OffAndOnAgainStartsANewFile) {
    avi->RecordOn(1);
    ASSERT_TRUE(WaitFor([&] { return avi->FramesWritten() > 0; }));
    avi->RecordOff(1);
    avi->RecordOn(1 << 2);
    WaitFor([] { return false; }, 200);
    avi->RecordOff(1 << 2);
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 4; }));
    const auto rows = history.Rows();
    EXPECT_EQ(std::vector<int>({rows[0].textId, rows[1].textId, rows[2].textId, rows[3].textId}),
              std::vector<int>({20137, 20138, 20137, 20138}));
    EXPECT_NE(rows[1].path, rows[3].path) << "the first video is kept";
    EXPECT_NE(GetFileAttributesW(rows[1].path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW(rows[3].path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(AviTest, FileNamesTakeTheClockOfTheirCreation) {
    SYSTEMTIME before, after;
    GetLocalTime(&before);
    avi->RecordOn(1);
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 1; }));
    GetLocalTime(&after);
    avi->RecordOff(1);
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 2; }));
    std::wsmatch match;
    const std::wstring path = history.Rows()[1].path;
    ASSERT_TRUE(std::regex_search(path, match, std::wregex(LR"(\\AVI\\127\.0\.0\.1_AVI_(\d{6})\.avi$)")));
    EXPECT_TRUE(ClockBetween(match[1].str(), before, after)) << Narrow(path);
}

TEST_F(AviTest, SplitsPastItsSize) {
    avi->SetSplitBytes(1);  // every 30 frames
    avi->RecordOn(1);
    WaitFor([] { return false; }, 1500);
    avi->RecordOff(1);
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 2; }));
    EXPECT_EQ(history.Rows().size(), 2u) << "no rows for a split";
    SYSTEMTIME t;
    GetLocalTime(&t);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(KindFolder(OutputFolder(), t, L"AVI") + L"\\*.avi", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    int files = 0;
    do {
        ++files;
        cv::VideoCapture video(Narrow((KindFolder(OutputFolder(), t, L"AVI") + L"\\" + data.cFileName).str()),
                               cv::CAP_OPENCV_MJPEG);
        EXPECT_TRUE(video.isOpened()) << "each part is a finalised video";
    } while (FindNextFileW(find, &data));
    FindClose(find);
    EXPECT_GE(files, 2);
}

// The recorder's steps called on the test's thread, so that a pass can be made to catch up with missed slots.
class SteppedAVI : public OutputAVI {
public:
    using OutputAVI::OutputAVI;
    using OutputAVI::EndRecording;
    using OutputAVI::StartRecording;
    using OutputAVI::WriteFrame;
    // What the recorder's thread does as a recording starts.
    bool Start() {
        m_basePath = m_camera.GetOutputPath();
        return StartRecording();
    }
};

TEST_F(AviTest, APassThatCatchesUpPastTheSplitCountStillSplits) {
    SteppedAVI stepped(cam);
    stepped.SetSplitBytes(1);
    ASSERT_TRUE(stepped.Start());
    ASSERT_TRUE(stepped.WriteFrame());
    // About 33 slots missed: this pass appends them and its own frame, stepping over the 30th.
    Sleep(1100);
    ASSERT_TRUE(stepped.WriteFrame());
    ASSERT_GT(stepped.FramesWritten(), 30u);
    ASSERT_NE(stepped.FramesWritten() % 30, 0u) << "the pass landed on a multiple of 30: no catch-up to test";
    const CString first = stepped.GetFilePath();
    EXPECT_NE(first, CString()) << "no file";
    stepped.EndRecording();
    SYSTEMTIME t;
    GetLocalTime(&t);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(KindFolder(OutputFolder(), t, L"AVI") + L"\\*.avi", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE) << Narrow(first.GetString());
    int files = 0;
    do ++files;
    while (FindNextFileW(find, &data));
    FindClose(find);
    EXPECT_EQ(files, 2) << "the size was never looked at again after the catch-up";
}

TEST_F(AviTest, RecordOnIsRefusedBeforePrepare) {
    OutputAVI idle(cam);
    EXPECT_FALSE(idle.RecordOn(1));
}

}  // namespace
