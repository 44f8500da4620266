// The raw recorder: requester masks, one file per recording, each camera frame once, the header and row
// layout, splits at a small limit read back through Qvlink, creation and write failures.
#include "outputs_env.h"

#include "app/camera/camera_texts.h"
#include "app/camera/outputs/output_naming.h"
#include "app/camera/outputs/output_raw.h"
#include "app/camera/playback/ir_file_loader.h"
#include "common/le_bytes.h"
#include "testkit/camera_access.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

constexpr uint32_t kW = 384, kH = 288;
// Two bytes per value and two rows besides the picture: the row of recording data before the
// pixels and the camera's own row after them. That makes 2 * 384 * 290 = 222720 bytes per frame.
constexpr uint64_t kFrameBytes = 2ull * kW * (kH + 2);

// Qvlink's writing with a size limit of `framesPerFile` frames in front of it, and failures on demand.
struct SmallLimit {
    // The switches are static because the replacement functions have no object to keep them in.
    // RawTest::SetUp sets them back, so no test inherits another's failure.
    static inline int framesPerFile = 0;  // 0: no limit of ours
    static inline IRF_STATUS createStatus = IRF_NO_ERROR;
    // Unlike framesPerFile this refuses even the first frame of a new file, so that splitting
    // cannot help.
    static inline bool alwaysFull = false;
    static IRF_STATUS Create(FILE** f, const char* path, const IRF_IR_FILE_HEADER_T* fh,
                             const IRF_IR_DATA_HEADER_T* dh) {
        // A forced failure returns before the library is called, so no file appears on disk and *f
        // stays as it was.
        if (createStatus != IRF_NO_ERROR) return createStatus;
        return QVAPI_CreateQTF(f, path, fh, dh);
    }
    static IRF_STATUS Write(FILE* f, const uint16_t* frame, uint32_t pixels, uint32_t* counter, uint8_t version,
                            const IRF_WRITE_TEMPORARY_T* row, IRF_IR_FILE_SIZE_T limit) {
        // A null file skips both checks and goes on to the library's own write, whose status the
        // recorder then sees.
        if (f && alwaysFull) return IRF_FILE_FULL;
        if (f && framesPerFile > 0) {
            fflush(f);
            _fseeki64(f, 0, SEEK_END);
            // The size is taken before the write, so the frame that would exceed the limit is the
            // one refused. With framesPerFile = 3 the limit is 1022 + 3 * 222720 = 669182 bytes:
            // the third frame still goes in, the fourth gets IRF_FILE_FULL. The seek leaves the
            // position at the end, where the next frame belongs.
            if (uint64_t(_ftelli64(f)) >= 1022 + kFrameBytes * uint64_t(framesPerFile)) return IRF_FILE_FULL;
        }
        return QVAPI_Write_v2(f, frame, pixels, counter, version, row, limit);
    }
    static const RawFileSdk& Sdk() {
        // One table for the whole run, so the pointer given to a recorder stays valid as long as
        // the recorder lives. Closing goes straight to the library.
        static const RawFileSdk sdk{&Create, &Write, &QVAPI_CloseQTF};
        return sdk;
    }
};

std::string ReadBytes(const std::wstring& path) {
    // Binary mode keeps the bytes unchanged, as the tests check exact offsets and sizes. A file
    // that cannot be opened gives an empty string.
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Runs a real recorder thread against the shared camera. Frame() plays the receive thread, the
// recorder writes through SmallLimit, and the tests follow its progress by the file sizes on disk
// and the rows in history. Since the recorder works on its own thread, a check on its results has
// to wait for one of these first.
class RawTest : public OutputsTest {
protected:
    void SetUp() override {
        OutputsTest::SetUp();
        ASSERT_EQ(Connect(), 1);
        cam.SetLinks(nullptr, nullptr, nullptr, &history);
        // The switches are reset before Prepare() lets the recorder's thread run, so it cannot
        // meet values of the test before.
        SmallLimit::framesPerFile = 0;
        SmallLimit::createStatus = IRF_NO_ERROR;
        SmallLimit::alwaysFull = false;
        raw = std::make_unique<OutputRAW>(cam, &SmallLimit::Sdk());
        raw->Prepare();
    }
    void TearDown() override {
        // The recorder goes first, while the camera and the history list it uses are still there.
        // The size limit lives in a singleton and would otherwise reach the next test.
        raw.reset();
        EnvironmentMan::GetInstance().RAW_REC_FILE_SIZE = 0;
        OutputsTest::TearDown();
    }
    // A camera frame with number n, written the way the receive thread writes one.
    void Frame(uint32_t n, uint16_t value = 7000) {
        // The sequence is odd while the buffer is being filled and even again afterwards, which
        // tells a reader whether its copy may mix two frames. Storing the pointer comes last,
        // because that hands the finished frame over and wakes the recorder. Each call reuses
        // buffer 0, so a test that needs frame n on disk must wait for it before it makes the
        // next.
        ThermalCameraTestAccess::RawSequence(cam, 0).fetch_add(1);
        uint16_t* buffer = ThermalCameraTestAccess::RawBuffer(cam, 0);
        // The pixels carry the number too: frame 3 is filled with 7003.
        std::fill(buffer, buffer + kW * kH, uint16_t(value + n));
        // The frame number sits 146 values into the row after the pixels, as four bytes, low byte
        // first. FrameNumbers() reads it back from the same place.
        halvex::PutU32LE(reinterpret_cast<uint8_t*>(buffer + kW * kH + 146), n);
        ThermalCameraTestAccess::RawSequence(cam, 0).fetch_add(1);
        ThermalCameraTestAccess::LatestRaw(cam).store(buffer);
    }
    std::vector<std::wstring> Files() {
        std::vector<std::wstring> out;
        SYSTEMTIME t;
        GetLocalTime(&t);
        // The folder is that of today's date at the time of the call, under the fixture's output
        // folder. Recordings sent to another folder are not listed.
        const CString folder = KindFolder(OutputFolder(), t, L"RAW");
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(folder + L"\\*.qtf", &data);
        // No folder or no file yet is a normal state while a test waits, and gives an empty list.
        if (find == INVALID_HANDLE_VALUE) return out;
        do out.push_back((folder + L"\\" + data.cFileName).GetString());
        while (FindNextFileW(find, &data));
        FindClose(find);
        // The search returns names in the file system's order; sorting makes the indexes in the
        // tests repeatable.
        std::sort(out.begin(), out.end());
        return out;
    }
    static uint64_t SizeOf(const std::wstring& path) {
        WIN32_FILE_ATTRIBUTE_DATA a{};
        // Asks for the attributes instead of opening the file, which the recorder may be writing
        // at that moment. A missing file counts as 0 bytes.
        if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &a)) return 0;
        return (uint64_t(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
    }
    uint64_t FramesOnDisk() {
        uint64_t frames = 0;
        // Whole frames only: the division drops a frame that is partly written. The test against
        // 1022 keeps the unsigned subtraction from wrapping on a file whose headers are not
        // complete.
        for (const auto& f : Files()) frames += SizeOf(f) >= 1022 ? (SizeOf(f) - 1022) / kFrameBytes : 0;
        return frames;
    }
    bool WaitFrames(uint64_t n) {
        // Counts over all files of the day, so a second recording in the same test has to wait for
        // the sum: its first frame is number 2 if the first recording wrote one.
        return WaitFor([&] { return FramesOnDisk() >= n; });
    }
    // The frame numbers of a file, read through Qvlink's playback.
    std::vector<uint32_t> FrameNumbers(const std::wstring& path) {
        std::vector<uint32_t> numbers;
        IRF_IR_CAM_DATA_T record{};
        std::vector<uint16_t> frame(kRawCapacity);
        std::vector<uint8_t> staging(IRF_STAGING_BUFFER_SIZE);
        record.rawBuffer = frame.data();
        record.rawCapacity = kRawCapacity;
        record.stagingBuffer = staging.data();
        record.slotIndex = -1;
        // Declared after the record and its buffers, so it is destroyed before the memory it
        // points into.
        IRFileLoader loader;
        loader.SetOwner(&record);
        // A file that cannot be opened gives an empty list, which fails the comparison in the
        // calling test.
        if (loader.Open(path.c_str()) != IRF_NO_ERROR) return numbers;
        // Playback counts frames from 1, so the last index is the frame count itself.
        for (int i = 1; i <= loader.GetFrameCount(); ++i) {
            loader.SetCurrentFrame(i);
            loader.SetPlayMode(PLAY_NONE);
            loader.Advance();
            const IRF_STATUS s = loader.Read(frame.data(), kRawCapacity);
            // The end-of-stream status still comes with a frame, so that frame is counted; any
            // other status ends the list early.
            if (s != IRF_NO_ERROR && s != IRF_END_OF_STREAM) break;
            numbers.push_back(halvex::GetU32LE(reinterpret_cast<const uint8_t*>(frame.data() + kW * kH + 146)));
        }
        loader.Close();
        return numbers;
    }

    std::unique_ptr<OutputRAW> raw;
};

TEST_F(RawTest, RecordOnIsRefusedWhileTheThreadDoesNotRun) {
    // Prepare() is not called, so this recorder has no running thread and must leave its mask at 0
    // when it refuses.
    OutputRAW idle(cam);
    EXPECT_FALSE(idle.RecordOn(1));
    EXPECT_EQ(idle.GetMask(), 0);
    EXPECT_TRUE(raw->RecordOn(1));
    raw->RecordOff(1);
}

TEST_F(RawTest, RequestersShareOneFileUntilTheLastLeaves) {
    LogCapture::Clear();
    Frame(1);
    ASSERT_TRUE(raw->RecordOn(1));
    ASSERT_TRUE(WaitFrames(1));
    // Each requester has its own bit: 1 and 1 << 2 give mask 5, and taking 1 away leaves 4. The
    // file stays open until the mask reaches 0, so frame 2 must land in the same file as frame 1.
    raw->RecordOn(1 << 2);
    EXPECT_EQ(raw->GetMask(), 5);
    raw->RecordOff(1);
    EXPECT_EQ(raw->GetMask(), 4);
    Frame(2);
    ASSERT_TRUE(WaitFrames(2));
    raw->RecordOff(1 << 2);
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 2; }));
    EXPECT_EQ(Files().size(), 1u);
    const auto rows = history.Rows();
    EXPECT_EQ(rows[0].textId, 20135);
    EXPECT_EQ(rows[0].color, 0xFFFFFF);
    EXPECT_TRUE(rows[0].path.empty());
    EXPECT_EQ(rows[1].textId, 20136);
    // Colours are packed with red in the lowest byte, then green, then blue.
    EXPECT_EQ(rows[1].color, 62 | (123 << 8) | (188 << 16));
    EXPECT_EQ(rows[1].path, Files()[0]);
    EXPECT_TRUE(LogCapture::Has(L"[ RAW ON ] mask => 00000001"));
    EXPECT_TRUE(LogCapture::Has(L"[ RAW ON ] mask => 00000101"));
    EXPECT_TRUE(LogCapture::Has(L"[ RAW OFF ] mask => 00000100"));
    EXPECT_TRUE(LogCapture::Has(L"[ RAW OFF ] mask => 00000000"));
    EXPECT_TRUE(std::regex_search(Files()[0], std::wregex(LR"(\\\d{8}\\RAW\\127\.0\.0\.1_RAW_\d{6}\.qtf$)")));
    EXPECT_EQ(FrameNumbers(Files()[0]), (std::vector<uint32_t>{1, 2}));
    raw->RecordOff(1);
    // Nothing can be waited for when no row is expected, so the pause gives a wrong one time to
    // appear.
    Sleep(50);
    EXPECT_EQ(history.Rows().size(), 2u) << "a mask already 0 reports nothing again";
}

TEST_F(RawTest, EachCameraFrameIsWrittenOnce) {
    Frame(10);
    raw->RecordOn(1);
    ASSERT_TRUE(WaitFrames(1));
    // A recorder that did not compare frame numbers would write 10 again here, and the list at the
    // end would hold it more than once.
    Sleep(60);  // many passes without a new frame
    Frame(11);
    ASSERT_TRUE(WaitFrames(2));
    Sleep(60);
    raw->RecordOff(1);
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 2; }));
    EXPECT_EQ(FrameNumbers(Files()[0]), (std::vector<uint32_t>{10, 11}));
}

TEST_F(RawTest, TheThreadSleepsUntilACameraFrameComes) {
    Frame(1);
    raw->RecordOn(1);
    ASSERT_TRUE(WaitFrames(1));
    const uint64_t before = raw->Passes();
    Sleep(300);  // no frame comes meanwhile
    // Allows for a pass already under way when the count was read. A thread that polled would make
    // far more passes in 300 ms.
    EXPECT_LE(raw->Passes() - before, 2u) << "it looked again and again without a new frame";
    Frame(2);
    ASSERT_TRUE(WaitFrames(2)) << "a frame wakes it";
    raw->RecordOff(1);
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 2; }));
    EXPECT_EQ(FrameNumbers(Files()[0]), (std::vector<uint32_t>{1, 2}));
}

TEST_F(RawTest, HeadersAndTheFirstFrameRow) {
    // Set before RecordOn, because the header is written when the file is created. The four values
    // differ from the ones restored at the end, so a header filled with those would be noticed.
    ThermalCameraTestAccess::ROI(cam, 0).correction = EngineThermalCorrection{0.9f, 23.5f, 0.8f, -1.27f};
    SYSTEMTIME before;
    GetLocalTime(&before);
    Frame(3);
    raw->RecordOn(1);
    ASSERT_TRUE(WaitFrames(1));
    raw->RecordOff(1);
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 2; }));
    const std::string bytes = ReadBytes(Files()[0]);
    // Headers and exactly one frame, 1022 + 222720 = 223742 bytes. Offsets below count from the
    // start of the file: the file header takes 21 bytes and the data header the rest up to 1022.
    ASSERT_EQ(bytes.size(), 1022 + kFrameBytes);
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    EXPECT_EQ(b[0], 33);
    EXPECT_EQ(halvex::GetU16LE(b + 1), kW);
    EXPECT_EQ(halvex::GetU16LE(b + 3), kH);
    float f;
    // The fields are packed without padding, so a float may start at an odd address; copying the
    // bytes avoids an unaligned read.
    std::memcpy(&f, b + 5, 4);
    EXPECT_EQ(f, 0.9f);
    std::memcpy(&f, b + 9, 4);
    EXPECT_EQ(f, 23.5f);
    std::memcpy(&f, b + 13, 4);
    EXPECT_EQ(f, 0.8f);
    // -1.27 * 10 = -12.7, and truncation toward zero gives -12 where rounding would give -13.
    EXPECT_EQ(int32_t(halvex::GetU32LE(b + 17)), -12) << "zero offset x 10, truncated";
    const uint8_t* data = b + 21;
    EXPECT_EQ(data[0], 0) << "range index";
    EXPECT_EQ(halvex::GetU32LE(data + 1), before.wYear);
    EXPECT_EQ(halvex::GetU32LE(data + 5), before.wMonth);
    EXPECT_EQ(0, std::memcmp(data + 29, ThermalCameraTestAccess::CameraData(cam).dataBlock, 512));
    const uint8_t* row = b + 1022;
    EXPECT_EQ(halvex::GetU32LE(row), 0x499602D2u);
    EXPECT_EQ(halvex::GetU32LE(row + 4), 30u);
    // The time has 64 bits and is put together from its low and high halves.
    const int64_t time = int64_t(halvex::GetU32LE(row + 8)) | (int64_t(halvex::GetU32LE(row + 12)) << 32);
    EXPECT_NEAR(double(time), double(_time64(nullptr)), 30.0);
    EXPECT_EQ(row[16], 1) << "the operator's bit";
    // The recording data fills one row of the picture's width, 768 bytes, and the pixels start
    // behind it. The first is 7000 + 3.
    const uint8_t* pixels = row + 2 * kW;
    EXPECT_EQ(halvex::GetU16LE(pixels), 7003);
    // The camera is shared between tests, so its correction is put back.
    ThermalCameraTestAccess::ROI(cam, 0).correction = EngineThermalCorrection{0.95f, 20.0f, 1.0f, 0.0f};
}

TEST(RawFrameRow, AlarmConfigurationInTheRow) {
    // Needs no camera or thread, since BuildFrameRow works on its arguments alone. Each alarm and
    // condition gets different values, so that a mixed-up index shows in the bytes.
    AlarmSlot alarms[kAlarmCount];
    CString names[kROISlotCount];
    names[5] = L"Pipe";
    names[6] = L"A name much longer than nineteen bytes";
    // Alarm 3 (index 2) with only condition 2, on ROI 5: v <= 40.5.
    AlarmCondition& c2 = alarms[2].conditions[1];
    c2.enabled = 1, c2.roiIndex = 5, c2.target = 1, c2.type = 1, c2.temp1 = 40.5f, c2.temp2 = 9.0f;
    alarms[2].combineOperator = 1;
    // Alarm 1 (index 0), condition 1 a trend on ROI 6, out-of-range type bits on condition 2.
    AlarmCondition& a1 = alarms[0].conditions[0];
    a1.enabled = 1, a1.roiIndex = 6, a1.target = 2, a1.type = 4, a1.temp1 = 80.0f, a1.trendCount = 7;
    AlarmCondition& a2 = alarms[0].conditions[1];
    a2.enabled = 1, a2.roiIndex = 25, a2.target = 9, a2.type = 3, a2.temp1 = 1.0f, a2.temp2 = 2.0f;
    // Alarm 2 (index 1) is configured but not in the mask.
    alarms[1].conditions[0].enabled = 1;
    alarms[1].conditions[0].roiIndex = 5;

    IRF_WRITE_TEMPORARY_T row;
    // Bit 0 of the mask is the operator, and bit n stands for alarm n, at index n - 1. Bits 3 and
    // 1 therefore select alarms 3 and 1.
    BuildFrameRow(row, 1700000000, (1 << 3) | (1 << 1), alarms, names);
    const auto* b = reinterpret_cast<const uint8_t*>(&row);
    EXPECT_EQ(b[16], 0b1010);
    // Each alarm takes two bits, 2 * index + condition index. Alarm 3 has index 2 and its second
    // condition index 1, so the bit is 2 * 2 + 1 = 5.
    EXPECT_EQ(b[17], (1 << 5) | (1 << 0) | (1 << 1)) << "alarm 3: bit 5; alarm 1: bits 0 and 1";
    // Name fields are 20 bytes, first the four alarms' condition 1 from 18 on, then their
    // condition 2 from 98 on. Index 2 in the second group is 98 + 2 * 20 = 138.
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 138), "Pipe") << "alarm 3's condition 2 name at 138..157";
    // The twentieth byte of the field is kept for the terminating zero.
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 18), "A name much longer ") << "cut to 19 bytes";
    EXPECT_EQ(b[98], 0) << "ROI 25 has no name";
    EXPECT_EQ(b[182 + 2], 1 << 1) << "target of alarm 3's condition 2";
    EXPECT_EQ(b[190 + 2], 1 << 1) << "type";
    // A target outside the range must leave the byte 0 instead of setting a bit that belongs to
    // something else.
    EXPECT_EQ(b[182 + 0], 0) << "target 9 has no bit";
    EXPECT_EQ(b[186 + 0], 1 << 4);
    float f;
    // Temperatures are four-byte floats, one per alarm in each group, so index 2 lies 8 bytes into
    // its group.
    std::memcpy(&f, b + 226 + 8, 4);
    EXPECT_EQ(f, 40.5f);
    std::memcpy(&f, b + 242 + 8, 4);
    EXPECT_EQ(f, 9.0f);
    std::memcpy(&f, b + 210, 4);
    // The count takes the place of the second temperature, which a trend does not use, and is
    // stored as a float like its neighbours.
    EXPECT_EQ(f, 7.0f) << "a trend stores its count";
    EXPECT_EQ(b[258 + 2], 1);
    for (int i = 178; i < 262; ++i) {
        if (i % 4 == 1 && i < 194) EXPECT_EQ(b[i], 0) << "alarm 2 is not in the mask: byte " << i;
    }
    // Alarm 2 uses ROI 5, which has the name Pipe, so an empty field shows that the mask decided
    // and not a missing name.
    EXPECT_EQ(b[18 + 20], 0) << "alarm 2's name field stays empty";
}

TEST_F(RawTest, SplitsAtTheLimitWithoutLosingAFrame) {
    SmallLimit::framesPerFile = 3;
    raw->RecordOn(1);
    for (uint32_t n = 1; n <= 7; ++n) {
        Frame(n);
        // Waiting for each frame keeps the next from overwriting it in buffer 0. Frames 4 and 7
        // are refused by the full file and must be written again to the new one, so the files hold
        // 3, 3 and 1 frames.
        ASSERT_TRUE(WaitFrames(n)) << "frame " << n;
    }
    raw->RecordOff(1);
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 2; }));
    const auto files = Files();
    ASSERT_EQ(files.size(), 3u);
    std::vector<uint32_t> all;
    size_t biggest = 0;
    for (const auto& f : files) {
        const auto numbers = FrameNumbers(f);
        EXPECT_LE(numbers.size(), 3u) << std::string(f.begin(), f.end());
        biggest = std::max(biggest, numbers.size());
        all.insert(all.end(), numbers.begin(), numbers.end());
    }
    // The files come sorted by name, which need not be the order they were written in.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7})) << "none missing, none twice";
    EXPECT_EQ(biggest, 3u);
    const auto rows = history.Rows();
    EXPECT_EQ(rows[0].textId, 20135);
    EXPECT_EQ(rows[1].textId, 20136) << "no row for a split";
}

TEST_F(RawTest, AnInvalidSizeLimitCountsAsTheDefault) {
    // The recorder must ignore this value and still write the frame to one file. TearDown sets the
    // limit back to 0.
    EnvironmentMan::GetInstance().RAW_REC_FILE_SIZE = 9;
    Frame(1);
    raw->RecordOn(1);
    ASSERT_TRUE(WaitFrames(1));
    raw->RecordOff(1);
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 2; }));
    EXPECT_EQ(Files().size(), 1u);
}

TEST_F(RawTest, AFreshFileThatIsFullEndsTheRecording) {
    // If a full file always led to a split, the recorder would create one empty file after
    // another. A new file that refuses its first frame has to end the recording instead.
    SmallLimit::alwaysFull = true;
    LogCapture::Clear();
    Frame(1);
    raw->RecordOn(1);
    ASSERT_TRUE(WaitFor([&] { return raw->GetMask() == 0; }));
    // The mask reaching 0 does not mean that the rows are there yet, so both are waited for.
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 3; }));
    EXPECT_EQ(history.Rows()[1].textId, 20382) << "a row says why the recording stopped";
    EXPECT_EQ(history.Rows()[2].textId, 20136) << "then the row that names the file";
    EXPECT_TRUE(LogCapture::Has(L">> [ E ] OutputRAW write fail. Err: -16, Msg: " + std::wstring(SdkStatusText(-16))));
}

TEST_F(RawTest, AFirstFileThatCannotBeCreatedEndsTheRecordingWithAFailureRow) {
    SmallLimit::createStatus = IRF_FILE_OPEN_ERROR;
    std::vector<int> ended;
    raw->SetEndedHandler([&](int mask) { ended.push_back(mask); });
    LogCapture::Clear();
    Frame(1);
    raw->RecordOn(1 << 2);
    raw->RecordOn(1);
    ASSERT_TRUE(WaitFor([&] { return raw->GetMask() == 0; }));
    ASSERT_TRUE(WaitFor([&] { return !ended.empty(); }));
    // One call with both bits, 4 | 1 = 5, and not one call per requester.
    EXPECT_EQ(ended, std::vector<int>{5}) << "the requesters it had are told";
    Sleep(50);
    const auto rows = history.Rows();
    ASSERT_EQ(rows.size(), 1u) << "no start row for a recording that never started";
    EXPECT_EQ(rows[0].textId, 20381);
    EXPECT_EQ(rows[0].color, 199 | (99 << 8) | (92 << 16));
    EXPECT_TRUE(
        LogCapture::Has(L">> [ E ] RAW record initialize fail. Err: -2, Msg: " + std::wstring(SdkStatusText(-2))));
    EXPECT_FALSE(
        LogCapture::Has(L">> [ E ] OutputRAW write fail. Err: -1001, Msg: " + std::wstring(SdkStatusText(-1001))))
        << "no write into a file that does not exist";
    EXPECT_TRUE(Files().empty());
    // The folder is writable again: the next press records.
    SmallLimit::createStatus = IRF_NO_ERROR;
    ASSERT_TRUE(raw->RecordOn(1));
    ASSERT_TRUE(WaitFrames(1));
    raw->RecordOff(1);
    // The earlier failure row stays in the list; the successful recording adds its start and
    // finish rows to make three.
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 3; }));
}

TEST_F(RawTest, ASplitWhoseNewFileCannotBeCreatedReportsTheFilesWritten) {
    SmallLimit::framesPerFile = 2;
    std::vector<int> ended;
    raw->SetEndedHandler([&](int mask) { ended.push_back(mask); });
    raw->RecordOn(1);
    for (uint32_t n = 1; n <= 2; ++n) {
        Frame(n);
        ASSERT_TRUE(WaitFrames(n));
    }
    const auto written = Files();
    ASSERT_EQ(written.size(), 1u);
    // Switched while the recorder has no new frame to write, so the first file is not touched.
    // Frame 3 then finds that file full, and creating the next one fails.
    SmallLimit::createStatus = IRF_FILE_OPEN_ERROR;
    LogCapture::Clear();
    Frame(3);
    ASSERT_TRUE(WaitFor([&] { return raw->GetMask() == 0; }));
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 3; }));
    const auto rows = history.Rows();
    EXPECT_EQ(rows[0].textId, 20135);
    EXPECT_EQ(rows[1].textId, 20382) << "a row says why the recording stopped";
    EXPECT_EQ(rows[2].textId, 20136);
    EXPECT_EQ(rows[2].path, written[0]) << "the finish row names the last file written";
    EXPECT_EQ(ended, std::vector<int>{1});
    EXPECT_TRUE(
        LogCapture::Has(L">> [ E ] RAW record initialize fail. Err: -2, Msg: " + std::wstring(SdkStatusText(-2))));
    EXPECT_FALSE(
        LogCapture::Has(L">> [ E ] OutputRAW write fail. Err: -1001, Msg: " + std::wstring(SdkStatusText(-1001))));
    // The first file must have been closed properly, since it still plays back with both its
    // frames.
    EXPECT_EQ(FrameNumbers(written[0]), (std::vector<uint32_t>{1, 2}));
}

TEST_F(RawTest, ANewRecordingTakesAFrameThatCarriesTheLastOnesNumber) {
    // A frozen counter (a paused file, a stalled stream): the same frame number in both recordings.
    Frame(5);
    // The recorder skips a frame whose number it has just written. That memory must end with the
    // recording, or the second one would wait for a number that never comes.
    raw->RecordOn(1);
    ASSERT_TRUE(WaitFrames(1));
    raw->RecordOff(1);
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 2; }));
    raw->RecordOn(1);
    ASSERT_TRUE(WaitFrames(2)) << "the second file stays empty";
    raw->RecordOff(1);
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 4; }));
    const auto files = Files();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(FrameNumbers(files[1]), std::vector<uint32_t>{5});
}

TEST_F(RawTest, AFrameBeingWrittenIsNotRecorded) {
    Frame(1);
    // The receive thread is inside the buffer (its sequence odd) for as long as the test wants.
    ThermalCameraTestAccess::RawSequence(cam, 0).fetch_add(1);
    raw->RecordOn(1);
    // The start row comes although no frame can be written yet, so it marks the moment from which
    // the recorder has to wait.
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 1; }));
    const uint64_t before = raw->Passes();
    Sleep(300);
    EXPECT_EQ(FramesOnDisk(), 0u) << "no file mixes two frames";
    EXPECT_EQ(raw->GetMask(), 1) << "and the recording goes on";
    EXPECT_LE(raw->Passes() - before, 2u) << "it waits for the writer's hand-over instead of looking again and again";
    // The writer leaves the buffer and hands it over, as the receive thread does after every frame.
    ThermalCameraTestAccess::RawSequence(cam, 0).fetch_add(1);
    ThermalCameraTestAccess::LatestRaw(cam).store(ThermalCameraTestAccess::RawBuffer(cam, 0));
    ASSERT_TRUE(WaitFrames(1));
    raw->RecordOff(1);
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 2; }));
}

TEST_F(RawTest, EachRecordingTakesTheOutputFolderOfItsStart) {
    EnvironmentMan& env = EnvironmentMan::GetInstance();
    const CString kept = env.GetOutputPathSetting();
    const CString moved = OutputFolder() + L"\\moved";
    Frame(1);
    raw->RecordOn(1);
    ASSERT_TRUE(WaitFrames(1));
    // Changed during a recording: that recording keeps its file, the next goes to the new folder.
    env.SetOutputPath(moved);
    Frame(2);
    ASSERT_TRUE(WaitFrames(2));
    raw->RecordOff(1);
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 2; }));
    raw->RecordOn(1);
    // Frame 2 may still be current when the second recording starts, so the test relies on the
    // rows and not on frame numbers.
    Frame(3);
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 3; }));
    raw->RecordOff(1);
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 4; }));
    env.SetOutputPath(kept);
    const auto rows = history.Rows();
    // rfind from position 0 tests for a prefix. The moved folder lies inside the output folder, so
    // the prefix includes the 2 that a day folder's year starts with; otherwise both folders would
    // match.
    EXPECT_EQ(rows[1].path.rfind(OutputFolder().str() + L"\\2", 0), 0u)
        << std::string(rows[1].path.begin(), rows[1].path.end());
    EXPECT_EQ(rows[3].path.rfind(moved.str() + L"\\", 0), 0u) << std::string(rows[3].path.begin(), rows[3].path.end());
}

TEST_F(RawTest, FileNamesTakeTheClockOfTheirCreation) {
    SYSTEMTIME before, after;
    GetLocalTime(&before);
    Frame(1);
    raw->RecordOn(1);
    ASSERT_TRUE(WaitFrames(1));
    // Read once a frame is on disk, when the file must exist, and before RecordOff, so the name is
    // compared with the time of creation and not of the end.
    GetLocalTime(&after);
    raw->RecordOff(1);
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 2; }));
    std::wsmatch match;
    // Kept in a variable because the match refers to the characters of this string.
    const std::wstring path = history.Rows()[1].path;
    ASSERT_TRUE(std::regex_search(path, match, std::wregex(LR"(\\RAW\\127\.0\.0\.1_RAW_(\d{6})\.qtf$)")));
    EXPECT_TRUE(ClockBetween(match[1].str(), before, after)) << std::string(path.begin(), path.end());
}

TEST_F(RawTest, NoFrameYetWritesNothingAndKeepsRecording) {
    // The shared camera may still hold a frame of an earlier test, which the recorder would write
    // at once.
    ThermalCameraTestAccess::LatestRaw(cam).store(nullptr);
    raw->RecordOn(1);
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 1; }));
    const uint64_t before = raw->Passes();
    Sleep(300);
    EXPECT_EQ(raw->GetMask(), 1);
    EXPECT_LE(raw->Passes() - before, 2u) << "it waits for the first frame instead of looking again and again";
    Frame(4);
    ASSERT_TRUE(WaitFrames(1));
    raw->RecordOff(1);
}

TEST_F(RawTest, TwoRecordingsInOneSecondKeepBothFiles) {
    Frame(1);
    raw->RecordOn(1);
    ASSERT_TRUE(WaitFrames(1));
    raw->RecordOff(1);
    // File names have a resolution of one second, so this recording can ask for the name just used
    // and must not overwrite that file. Off and on in quick succession must also not merge into
    // one recording, hence four rows.
    raw->RecordOn(1);
    Frame(2);
    ASSERT_TRUE(WaitFrames(2));
    raw->RecordOff(1);
    ASSERT_TRUE(WaitFor([&] { return history.Rows().size() == 4; }));
    const auto files = Files();
    ASSERT_EQ(files.size(), 2u) << "off and on again: a new file, the first one kept";
}

TEST_F(RawTest, ThroughTheCameraOutputs) {
    // CameraOutputs makes its own recorder; the fixture's would take the same frames and write its
    // own rows.
    raw.reset();
    CameraOutputs outputs(cam, OutputServices{});
    outputs.CreateRecorders();
    outputs.PrepareRecorders();
    Frame(1);
    EXPECT_EQ(outputs.StartOutput(OutputType::RECORDING, 1, 0, -1, L""), 0u);
    EXPECT_EQ(outputs.RawRecorder()->GetMask(), 1);
    outputs.StartOutput(OutputType::RECORDING, 1, -1, 3, L"");
    // The operator's bit 0 and bit 3 together, 1 + 8 = 9: the second request joins the running
    // recording.
    EXPECT_EQ(outputs.RawRecorder()->GetMask(), 0b1001) << "alarm 2's recording is bit 3";
    ASSERT_TRUE(WaitFrames(1));
    outputs.StopRecorders();
    // Checked without waiting, because StopRecorders must have ended the recording and written its
    // last row before it returns.
    EXPECT_EQ(outputs.RawRecorder()->GetMask(), 0);
    EXPECT_EQ(history.Rows().size(), 2u) << "Close ends the recording with its row";
}

TEST_F(RawTest, AnAlarmsFailuresAreSaidOncePerRaiseAndTheOperatorsEveryTime) {
    raw.reset();
    CameraOutputs outputs(cam, OutputServices{});
    outputs.CreateRecorders();  // not prepared: the recorders' threads do not run
    for (int i = 0; i < 3; ++i) outputs.StartOutput(OutputType::RECORDING, 1, -1, 2, L"");  // alarm 1
    for (int i = 0; i < 2; ++i) outputs.StartOutput(OutputType::RECORDING, 1, 0, -1, L"");  // the operator
    std::vector<int> ids;
    for (const auto& row : history.Rows()) ids.push_back(row.textId);
    // Three failures of the alarm give one row and two of the operator give two, three rows in
    // all.
    EXPECT_EQ(ids, std::vector<int>(3, 20389)) << "the recorder does not run; the source is open";

    // An alarm's table jobs that cannot write: one row, and the alarm's flag clears with each job.
    history.Clear();
    // An ordinary file stands where a folder is needed, so no day folder can be created below it.
    const CString blocker = OutputFolder() + L"\\blocker";
    FILE* f = _wfopen(blocker, L"wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    struct OutputFolderUnder {
        explicit OutputFolderUnder(const CString& path) : saved(env.GetOutputPathSetting()) { env.SetOutputPath(path); }
        // Restores the setting in the destructor, so that an ASSERT leaving the test early does
        // not leave later tests with the blocked path.
        ~OutputFolderUnder() { env.SetOutputPath(saved); }
        // Declared before saved, because members are initialised in this order and saved is read
        // through it.
        EnvironmentMan& env = EnvironmentMan::GetInstance();
        CString saved;
    };
    {
        OutputFolderUnder blocked(blocker);
        for (int i = 0; i < 3; ++i) {
            // A job number other than 0 each time shows that the failed job before did not leave
            // the alarm marked as busy.
            ASSERT_NE(outputs.StartOutput(OutputType::ALM_CSV, 1, -1, 0, L""), 0u);
            Publish(100 + i);  // the table waits for a new frame
            ASSERT_TRUE(WaitFor([&] { return outputs.Jobs().Count() == 0; })) << "the job ends";
        }
    }
    DeleteFileW(blocker);
    ids.clear();
    for (const auto& row : history.Rows()) ids.push_back(row.textId);
    // Three failed jobs of the same alarm are reported by a single row.
    EXPECT_EQ(ids, std::vector<int>{20388});
}

}  // namespace
