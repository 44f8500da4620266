// .qtf record files: write, open, read forward, loop, limits and the header rules.
#include <gtest/gtest.h>

#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "loopback.h"
#include "frame_filters.h"
#include "qtf.h"
#include "qvlink/data_block.h"
#include "qvlink/qvlink.h"
#include "slots.h"

using namespace qvtest;

namespace {

// One image is 384 * 288 = 110592 values. Frame buffers in these tests hold kN + kW values,
// because a frame carries one more row after the image.
constexpr uint32_t kW = 384, kH = 288, kN = kW * kH;

// Builds the two headers for a new recording. Both structs are cleared first, so a field not set
// here goes to disk as zero. The level is stored twice, as the file version and inside the data
// block.
struct Headers {
    explicit Headers(uint8_t level = 33, uint8_t model = 0x20) {
        std::memset(&file, 0, sizeof file);
        std::memset(&data, 0, sizeof data);
        file.version = level;
        file.width = kW;
        file.height = kH;
        file.emissivity = 0.95f;
        const Bytes block = DataBlock(level, model);
        std::memcpy(data.dataBlock, block.data(), 512);
    }
    IRF_IR_FILE_HEADER_T file;
    IRF_IR_DATA_HEADER_T data;
};

// Holds what one open recording needs between calls: Open fills in the file, headers, record, size
// and position, and Next hands the same position back for the reader to move. The destructor
// closes only a non-null file, so a refused Open or an explicit close needs no further cleanup.
struct Playback {
    Playback() : frame(kN + kW) {
        std::memset(&rec, 0, sizeof rec);
        std::memset(&row, 0, sizeof row);
    }
    ~Playback() {
        if (file) QVAPI_CloseQTF(&file, &rec);
    }
    FILE* file = nullptr;
    IRF_IR_FILE_HEADER_T fh;
    IRF_IR_DATA_HEADER_T dh;
    IRF_IR_CAM_DATA_T rec;
    IRF_WRITE_TEMPORARY_T row;
    std::vector<uint16_t> frame;
    uint64_t size = 0, position = 0;

    // The path is taken by value because the call wants a writable character buffer; the caller's
    // string stays as it was.
    IRF_STATUS Open(std::string path) { return QVAPI_OpenQTF(&file, path.data(), &fh, &dh, &rec, &size, &position); }
    IRF_STATUS Next(int loop = 0) {
        return QVAPI_ReadForward_v2(file, frame.data(), kN, size, &position, &row, loop, 32, &rec);
    }
};

// The values of one tag run from tag * 1000 to tag * 1000 + 996, so tag 1 gives 1000 to 1996 and
// tag 2 gives 2000 to 2996, and a frame read from the wrong place cannot compare equal. Tags up to
// 64 fit in 16 bits; 65 would wrap.
std::vector<uint16_t> Frame(uint16_t tag) {
    std::vector<uint16_t> f(kN + kW);
    for (size_t i = 0; i < f.size(); ++i) f[i] = uint16_t(tag * 1000 + i % 997);
    return f;
}

IRF_WRITE_TEMPORARY_T Row(uint32_t marker = IRF_FRAME_MARKER) {
    IRF_WRITE_TEMPORARY_T r;
    std::memset(&r, 0, sizeof r);
    r.marker = marker;
    r.value = 30;
    return r;
}

// Writes frames tagged 1 to frames, so a test can compare playback with Frame(n). With frames at 0
// the file holds the headers alone. A failed ASSERT returns from this helper only, and the calling
// test goes on.
void WriteRecording(const std::string& path, int frames, uint8_t level = 33, uint8_t model = 0x20) {
    Headers h(level, model);
    FILE* f = nullptr;
    ASSERT_EQ(QVAPI_CreateQTF(&f, path.c_str(), &h.file, &h.data), 1);
    uint32_t counter = 0;
    const IRF_WRITE_TEMPORARY_T row = Row();
    for (int i = 1; i <= frames; ++i) {
        const std::vector<uint16_t> frame = Frame(uint16_t(i));
        ASSERT_EQ(QVAPI_Write_v2(f, frame.data(), kN, &counter, level, &row, IRF_FILE_SIZE_600MB), 1);
    }
    EXPECT_EQ(counter, uint32_t(frames));
    std::fclose(f);
}

// The size follows from the layout: 1022 header bytes plus 3 frames of 222720 bytes make 669182.
TEST(Qtf, WriteOpenReadAndLoop) {
    const std::string path = "three.qtf";
    WriteRecording(path, 3);
    const std::string bytes = ReadFileText(path);
    ASSERT_EQ(bytes.size(), 669182u);
    // The row record comes first in each frame, so its marker bytes must appear at 1022, 223742
    // and 446462.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bytes.substr(1022 + i * 222720, 4), std::string("\xD2\x02\x96\x49", 4)) << "frame " << i;

    Playback p;
    ASSERT_EQ(p.Open(path), 1);
    EXPECT_EQ(p.size, 669182u);
    EXPECT_EQ(p.position, 1022u);
    EXPECT_EQ(p.fh.version, 33);
    EXPECT_GE(p.rec.slotIndex, 0);
    ASSERT_EQ(p.Next(), 1);
    EXPECT_EQ(p.frame, Frame(1));
    EXPECT_EQ(p.row.value, 30u);
    ASSERT_EQ(p.Next(), 1);
    EXPECT_EQ(p.frame, Frame(2));
    // Here -6 still delivers a frame: the third one is in the buffer, but the position stays at
    // its start, 1022 + 2 * 222720 = 446462, instead of moving to the end of the file.
    EXPECT_EQ(p.Next(), -6) << "the last frame";
    EXPECT_EQ(p.frame, Frame(3));
    EXPECT_EQ(p.position, 1022u + 2 * 222720u);
    EXPECT_EQ(p.Next(), -6) << "reading again stays on the last frame";
    EXPECT_EQ(p.frame, Frame(3));
    // At the last frame the loop flag turns the result into 1 and sends the position back to the
    // first frame, which the next call then reads.
    EXPECT_EQ(p.Next(1), 1) << "with the loop flag";
    EXPECT_EQ(p.position, 1022u);
    ASSERT_EQ(p.Next(), 1);
    EXPECT_EQ(p.frame, Frame(1));

    // Smoothing follows the data block's model.
    std::vector<uint32_t> sums(kN);
    // The expected picture is computed from the frame just played, so this has to follow the last
    // Next call; slotFrame holds the smoothed form of that same frame, while p.frame keeps the
    // unsmoothed values.
    std::vector<uint16_t> smooth(kN);
    qvlink::BoxMean3x3(p.frame.data(), smooth.data(), sums.data(), kW, kH);
    EXPECT_TRUE(std::equal(smooth.begin(), smooth.end(), p.rec.slotFrame));
}

TEST(Qtf, RowWidthRule) {
    // 77039 and 77040 sit on either side of the step from a width of 320 to one of 384.
    const std::pair<uint32_t, uint32_t> cases[] = {{786432, 1024}, {307200, 640}, {76800, 320},
                                                   {77039, 320},   {77040, 384},  {110592, 384}};
    for (auto [n, w] : cases) EXPECT_EQ(qvlink::QtfRowWidth(n), w) << n;
    // A frame takes two bytes for each image value and for two further rows, the row record and
    // the extra row: 2 * (110592 + 2 * 384) = 222720.
    EXPECT_EQ(qvlink::QtfFrameBytes(110592), 222720u);
    EXPECT_EQ(qvlink::QtfFrameBytes(307200), 616960u);
    EXPECT_EQ(qvlink::QtfFrameBytes(786432), 1576960u);
}

TEST(Qtf, PathCheck) {
    WriteRecording("upper.qtf", 1);
    // This must be an array and not a pointer to a literal, since the call writes into it.
    char upper[] = "UPPER.QTF";
    FILE* f = nullptr;
    uint64_t size = 0;
    ASSERT_EQ(LoadIRImage(&f, upper, &size), 1);
    EXPECT_STREQ(upper, "upper.qtf") << "lower-cased in place";
    EXPECT_EQ(size, 1022u + 222720u);
    std::fclose(f);
    // Three of these names are shorter than the four characters of the extension, so the check has
    // to cope with a string that has no room for it. The last name is well formed but has no file
    // behind it, and gives the same -2.
    for (const char* bad : {"upperqtf", "qtf", "", ".qt", "missing.qtf"}) {
        std::string path = bad;
        path.push_back('\0');
        EXPECT_EQ(LoadIRImage(&f, path.data(), &size), -2) << bad;
    }
    EXPECT_EQ(LoadIRImage(&f, nullptr, &size), -2);
}

TEST(Qtf, OpenRefusals) {
    WriteRecording("level31.qtf", 1, 31);
    Playback p;
    EXPECT_EQ(p.Open("level31.qtf"), -1003);
    EXPECT_EQ(p.file, nullptr);

    // Version 16 or less: no data header, frames from 21, data level read as 0.
    {
        FILE* f = std::fopen("version16.qtf", "wb");
        Headers h(16);
        std::fwrite(&h.file, sizeof h.file, 1, f);
        std::fclose(f);
    }
    uint64_t position = 0;
    FILE* f = std::fopen("version16.qtf", "rb");
    IRF_IR_FILE_HEADER_T fh;
    IRF_IR_DATA_HEADER_T dh;
    // The fill pattern shows that the call itself clears the data header: without that, rangeIndex
    // would read 0xAA and not 0.
    std::memset(&dh, 0xAA, sizeof dh);
    ASSERT_EQ(QVAPI_GetIRHeaders(f, &fh, &dh, &position), 1);
    EXPECT_EQ(position, 21u);
    EXPECT_EQ(dh.rangeIndex, 0);
    std::fclose(f);
    EXPECT_EQ(p.Open("version16.qtf"), -1003);

    {
        FILE* g = std::fopen("short.qtf", "wb");
        std::fwrite("\x21\x01", 2, 1, g);
        std::fclose(g);
    }
    // Two bytes are less than either file header layout, so this fails while reading the headers,
    // with a different code from the level refusal above.
    EXPECT_EQ(p.Open("short.qtf"), -1000);
    EXPECT_EQ(p.file, nullptr);
    EXPECT_EQ(QVAPI_OpenQTF(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1001);
}

// 0x22 & 0xDE is 0x02, while the default model 0x20 gives 0. The position tells the layouts apart:
// 21 + 1001 = 1022 for the longer file header, 17 + 1001 = 1018 for the shorter.
TEST(Qtf, CedarFilesKeepTheirHeaderLayout) {
    // Model 0x22 has a bit of 0xDE set; at data level 34 the file is still a 21-byte-header file.
    const std::string path = "cedar34.qtf";
    {
        Headers h(34, 0x22);
        FILE* f = nullptr;
        ASSERT_EQ(QVAPI_CreateQTF(&f, path.c_str(), &h.file, &h.data), 1);
        std::fclose(f);
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    IRF_IR_FILE_HEADER_T fh;
    IRF_IR_DATA_HEADER_T dh;
    uint64_t position = 0;
    ASSERT_EQ(GetIRHeaders(f, &fh, &dh, &position), 1);
    EXPECT_EQ(position, 1022u);
    EXPECT_EQ(qvlink::block::DataLevel(dh.dataBlock), 34);
    EXPECT_EQ(qvlink::block::Model(dh.dataBlock), 0x22);
    std::fclose(f);
}

TEST(Qtf, EarlySeventeenByteHeaderIsStillRead) {
    // An early recorder's file: 17-byte file header, then the data header with a level 20 block.
    // Read with the 21-byte layout, the "model" byte lands on block byte 9, here 0x02.
    Bytes file(17 + 1001, 0);
    file[0] = 20;
    file[17] = 7;
    const size_t block = 17 + offsetof(IRF_IR_DATA_HEADER_T, dataBlock);
    file[block + qvlink::block::kDataLevel] = 20;
    // The two layouts differ by 4 bytes, so a field at block byte 5 is taken from byte 9 when the
    // longer header is assumed.
    file[block + 9] = 0x02;
    {
        FILE* f = std::fopen("early.qtf", "wb");
        std::fwrite(file.data(), file.size(), 1, f);
        // The padding brings the file to 1082 bytes, enough for 1022 bytes of headers too, so the
        // length alone cannot settle which layout applies.
        std::fwrite(std::string(64, '\0').data(), 64, 1, f);
        std::fclose(f);
    }
    FILE* f = std::fopen("early.qtf", "rb");
    IRF_IR_FILE_HEADER_T fh;
    IRF_IR_DATA_HEADER_T dh;
    uint64_t position = 0;
    ASSERT_EQ(GetIRHeaders(f, &fh, &dh, &position), 1);
    EXPECT_EQ(position, 1018u);
    EXPECT_EQ(dh.rangeIndex, 7);
    EXPECT_EQ(qvlink::block::DataLevel(dh.dataBlock), 20);
    std::fclose(f);
}

TEST(Qtf, PositionsAreCheckedAgainstTheSize) {
    WriteRecording("positions.qtf", 2);
    Playback p;
    ASSERT_EQ(p.Open("positions.qtf"), 1);
    const std::vector<uint16_t> untouched(p.frame.size(), 0xBEEF);
    p.frame = untouched;
    // Adding a frame to this position would wrap to 222719, which is below the file size of
    // 446462, so a plain check of position plus frame size would let it through.
    p.position = ~0ull;  // the application's "-1"
    EXPECT_EQ(p.Next(), -6);
    EXPECT_EQ(p.frame, untouched) << "nothing read from a position past the end";
    // The position is pulled back to the start of the last frame: 446462 - 222720 = 223742.
    EXPECT_EQ(p.position, p.size - 222720u);
    // A file smaller than one frame has no frame at all, loop or not.
    WriteRecording("empty.qtf", 0);
    Playback e;
    ASSERT_EQ(e.Open("empty.qtf"), 1);
    // The file is only 1022 bytes long, so size minus one frame would wrap below zero in unsigned
    // arithmetic; the position has to stay where it was.
    EXPECT_EQ(e.Next(1), -6);
    EXPECT_EQ(e.position, 1022u);
}

TEST(Qtf, WrongMarkerKeepsThePosition) {
    Headers h;
    FILE* f = nullptr;
    ASSERT_EQ(QVAPI_CreateQTF(&f, "marker.qtf", &h.file, &h.data), 1);
    uint32_t counter = 0;
    // The writer stores the row as given and still returns 1; the marker is checked only when the
    // frame is read.
    const IRF_WRITE_TEMPORARY_T bad = Row(0x12345678);
    const std::vector<uint16_t> frame = Frame(1);
    ASSERT_EQ(QVAPI_Write_v2(f, frame.data(), kN, &counter, 33, &bad, IRF_FILE_SIZE_600MB), 1);
    // The second frame keeps the first from being the last one, for which a read returns -6.
    ASSERT_EQ(QVAPI_Write_v2(f, frame.data(), kN, &counter, 33, &bad, IRF_FILE_SIZE_600MB), 1);
    std::fclose(f);
    Playback p;
    ASSERT_EQ(p.Open("marker.qtf"), 1);
    EXPECT_EQ(p.Next(), -14);
    EXPECT_EQ(p.position, 1022u);
}

TEST(Qtf, ModelMustMatchThePixelCount) {
    WriteRecording("birch.qtf", 2, 33, 0x21);  // a Birch block over Alder-sized frames
    Playback p;
    ASSERT_EQ(p.Open("birch.qtf"), 1);
    // Opening succeeds, because the mismatch shows only once the caller passes a pixel count to
    // the read.
    EXPECT_EQ(p.Next(), -1002);
    EXPECT_EQ(p.position, 1022u);
}

TEST(Qtf, SizeLimit) {
    Headers h;
    FILE* f = nullptr;
    ASSERT_EQ(QVAPI_CreateQTF(&f, "limit.qtf", &h.file, &h.data), 1);
    // The resize below works on the descriptor, so the headers must leave the stream's buffer
    // first.
    std::fflush(f);
    // Pre-extend to exactly the limit instead of writing 600 MB.
    ASSERT_EQ(_chsize_s(_fileno(f), 629145600LL), 0);
    uint32_t counter = 0;
    const IRF_WRITE_TEMPORARY_T row = Row();
    const std::vector<uint16_t> frame = Frame(1);
    // The limit is compared with the size before the write, so a file of exactly 629145600 bytes
    // takes one more frame. That frame goes to the end of the file, which is why the same call is
    // refused next.
    EXPECT_EQ(QVAPI_Write_v2(f, frame.data(), kN, &counter, 33, &row, IRF_FILE_SIZE_600MB), 1) << "at the limit";
    EXPECT_EQ(QVAPI_Write_v2(f, frame.data(), kN, &counter, 33, &row, IRF_FILE_SIZE_600MB), -16);
    EXPECT_EQ(QVAPI_Write_v2(f, frame.data(), kN, &counter, 33, &row, IRF_FILE_SIZE_1GB), 1);
    EXPECT_EQ(counter, 2u);
    // A value outside the known limits is refused, not treated as unlimited.
    EXPECT_EQ(QVAPI_Write_v2(f, frame.data(), kN, &counter, 33, &row, IRF_IR_FILE_SIZE_T(5)), -16);
    // The LL suffix matters, since 3 << 30 overflows an int. The file ends 10 bytes under 3 GiB,
    // so the 3 GB limit accepts a frame that ends beyond it.
    ASSERT_EQ(_chsize_s(_fileno(f), (3LL << 30) - 10), 0);
    EXPECT_EQ(QVAPI_Write_v2(f, frame.data(), kN, &counter, 33, &row, IRF_FILE_SIZE_2GB), -16);
    EXPECT_EQ(QVAPI_Write_v2(f, frame.data(), kN, &counter, 33, &row, IRF_FILE_SIZE_3GB), 1) << "past 2 GiB";
    EXPECT_EQ(QVAPI_Write_v2(nullptr, frame.data(), kN, &counter, 33, &row, IRF_FILE_SIZE_3GB), -1001);
    std::fclose(f);
    std::remove("limit.qtf");
}

// A disk with room for this many more bytes: a write stops where the room ends, and what fitted is in the
// file, as a real full disk leaves it.
size_t gRoom = 0;
// Stands in for fwrite and reports a short count in the same way. Only whole items fit: with 100
// bytes of room and 2-byte items, 50 are written and the room drops to 0. The size must not be
// zero, as it is a divisor.
size_t WriteUntilFull(const void* data, size_t size, size_t count, FILE* file) {
    const size_t fit = std::min(count, gRoom / size);
    const size_t written = std::fwrite(data, size, fit, file);
    gRoom -= written * size;
    std::fflush(file);
    return written;
}

TEST(Qtf, AFrameCutShortByAFullDiskIsTakenBackAndLaterFramesPlay) {
    Headers h;
    FILE* f = nullptr;
    ASSERT_EQ(QVAPI_CreateQTF(&f, "full.qtf", &h.file, &h.data), 1);
    uint32_t counter = 0;
    const IRF_WRITE_TEMPORARY_T row = Row();
    ASSERT_EQ(QVAPI_Write_v2(f, Frame(1).data(), kN, &counter, 33, &row, IRF_FILE_SIZE_600MB), 1);
    std::fflush(f);
    const int64_t oneFrame = _filelengthi64(_fileno(f));
    struct Cut {
        const char* name;
        size_t room;
    };
    // The row record takes the first 2 * kW = 768 bytes, so 100 ends inside it, 5768 ends 2500
    // values further on, and 222718 lacks just the final value.
    const Cut cuts[] = {{"in the row", 100}, {"in the values", 2 * kW + 5000}, {"one value short", 222720 - 2}};
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.name);
        gRoom = c.room;
        qvlink::SetQtfWrite(WriteUntilFull);
        EXPECT_EQ(QVAPI_Write_v2(f, Frame(2).data(), kN, &counter, 33, &row, IRF_FILE_SIZE_600MB), -8);
        // Passing null puts the normal write back, so the later frame and the other tests do not
        // run into the limited room.
        qvlink::SetQtfWrite(nullptr);
        EXPECT_EQ(counter, 1u);
        EXPECT_EQ(_filelengthi64(_fileno(f)), oneFrame) << "the part that reached the disk is gone";
    }
    ASSERT_EQ(QVAPI_Write_v2(f, Frame(3).data(), kN, &counter, 33, &row, IRF_FILE_SIZE_600MB), 1);
    std::fclose(f);

    Playback p;
    ASSERT_EQ(p.Open("full.qtf"), 1);
    EXPECT_EQ(p.size, uint64_t(oneFrame) + 222720u);
    ASSERT_EQ(p.Next(), 1);
    EXPECT_EQ(p.frame, Frame(1));
    EXPECT_EQ(p.Next(), -6) << "the last frame";
    EXPECT_EQ(p.frame, Frame(3)) << "the frame after the failure plays";
}

// Slots are limited in number, so each close has to give its slot back. Close also clears file,
// which keeps the destructor from closing it a second time.
TEST(Qtf, OpenAndCloseFortyTimes) {
    WriteRecording("forty.qtf", 1);
    for (int i = 0; i < 40; ++i) {
        Playback p;
        ASSERT_EQ(p.Open("forty.qtf"), 1) << "open " << i;
        ASSERT_EQ(QVAPI_CloseQTF(&p.file, &p.rec), 1);
        EXPECT_EQ(p.file, nullptr);
        EXPECT_EQ(p.rec.slot, nullptr) << "the record lets go of the released slot";
    }
}

TEST(Qtf, NoFreeSlotClosesTheFile) {
    WriteRecording("noslot.qtf", 1);
    std::vector<uintptr_t> taken;
    {
        // The guard covers only this block, so the slot lock is not held while Open runs below.
        qvlink::SlotLockGuard lock;
        const Bytes block = DataBlock();
        for (uintptr_t key = 0x9000; qvlink::BuildRangeTables(key, block.data()) >= 0; ++key) taken.push_back(key);
    }
    Playback p;
    EXPECT_EQ(p.Open("noslot.qtf"), -1);
    EXPECT_EQ(p.file, nullptr);
    qvlink::SlotLockGuard lock;
    // Slots outlive the test, so the ones taken here are returned for the tests that follow.
    for (uintptr_t key : taken) qvlink::ReleaseCamDataSlot(key);
}

}  // namespace
