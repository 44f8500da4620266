// The older .qtf stream frames (written, read forward and backward) and the file kind with 1028-byte
// headers (created, appended, navigated), with the bounds that a crafted file must not pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "qvlink/qvlink.h"

namespace {

// Small frames keep the files small: W is 384 for these pixel counts.
constexpr uint32_t kN = 100, kW = 384;

// A file in the working folder, removed at the end of the test.
struct TempFile {
    // Removes what an aborted run may have left, so that each test starts without the file.
    explicit TempFile(std::string name) : path(std::move(name)) { std::remove(path.c_str()); }
    // Closes first, because Windows does not delete a file that the C library still holds open.
    ~TempFile() {
        if (f) std::fclose(f);
        std::remove(path.c_str());
    }
    // Holds one handle at a time and closes the previous one. A test that closes the returned
    // handle itself must set f to null, or it is closed a second time here or in the destructor.
    FILE* Open(const char* mode) {
        if (f) std::fclose(f);
        f = std::fopen(path.c_str(), mode);
        return f;
    }
    // Uses its own handle, so the position of f does not move, but bytes still buffered in f are
    // not counted. A missing file gives -1.
    long Size() const {
        FILE* g = std::fopen(path.c_str(), "rb");
        if (!g) return -1;
        std::fseek(g, 0, SEEK_END);
        const long n = std::ftell(g);
        std::fclose(g);
        return n;
    }
    // A missing file or a short read gives an empty vector, which the callers' size checks then
    // catch.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> b(size_t(Size() < 0 ? 0 : Size()));
        FILE* g = std::fopen(path.c_str(), "rb");
        if (g) {
            if (std::fread(b.data(), 1, b.size(), g) != b.size()) b.clear();
            std::fclose(g);
        }
        return b;
    }
    std::string path;
    FILE* f = nullptr;
};

// Frame tag t holds t x 1000, t x 1000 + 1, ... With 484 values by default, two tags never
// overlap, so a value tells its frame. The extra row beyond kN is there because version 32 frames
// store kN + kW values.
std::vector<uint16_t> Values(uint16_t tag, size_t n = kN + kW) {
    std::vector<uint16_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint16_t(tag * 1000 + i);
    return v;
}

// Copies the bytes, as the offset need not be aligned for an int32_t.
int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// A file of the given version with its headers and `frames` frames tagged 1, 2, ...
void WriteStream(TempFile& t, uint8_t version, int frames) {
    FILE* f = t.Open("wb");
    ASSERT_NE(f, nullptr);
    IRF_IR_FILE_HEADER_T fh{};
    fh.version = version;
    ASSERT_EQ(std::fwrite(&fh, sizeof fh, 1, f), 1u);
    // The second header moves the first frame from byte 21 to byte 1022.
    if (version > 16) {
        IRF_IR_DATA_HEADER_T dh{};
        ASSERT_EQ(std::fwrite(&dh, sizeof dh, 1, f), 1u);
    }
    uint32_t counter = 0;
    for (int i = 1; i <= frames; ++i) {
        // The stored value is 100 + i, so the readers below can name the frame they got: 101 is
        // the first.
        ASSERT_EQ(QVAPI_Write(f, Values(uint16_t(i)).data(), kN, 100 + i, &counter, version), 1);
    }
    EXPECT_EQ(counter, uint32_t(frames));
    std::fclose(f);
    // The handle was closed just above; the destructor must not close it again.
    t.f = nullptr;
}

TEST(OlderStream, StoredValueAndMarker) {
    struct Case {
        const char* name;
        int writer;  // 0 QVAPI_Write, 1 SetIRImageToStream, 2 SetIRImageToStream_v2
        int32_t value;
        int32_t stored;
    };
    const Case cases[] = {
        {"QVAPI_Write 0", 0, 0, 33},        {"QVAPI_Write -5", 0, -5, -5},
        {"QVAPI_Write 7", 0, 7, 7},         {"SetIRImageToStream -5", 1, -5, 33},
        {"SetIRImageToStream 0", 1, 0, 33}, {"SetIRImageToStream_v2 -5", 2, -5, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile t("older_value.qtf");
        FILE* f = t.Open("wb");
        uint32_t counter = 0;
        const auto v = Values(1);
        // QVAPI_Write replaces just 0 by 33 and keeps -5, while the two SetIRImageToStream
        // functions replace negative values as well.
        const IRF_STATUS st = c.writer == 0   ? QVAPI_Write(f, v.data(), kN, c.value, &counter, 16)
                              : c.writer == 1 ? SetIRImageToStream(f, v.data(), kN, c.value, &counter)
                                              : SetIRImageToStream_v2(f, v.data(), kN, c.value, &counter, 16);
        ASSERT_EQ(st, 1);
        // Closing flushes the frame before Bytes() reads the file through another handle.
        std::fclose(f);
        t.f = nullptr;
        const auto bytes = t.Bytes();
        // A version 16 frame is a 4-byte marker, the 4-byte value and 100 16-bit pixels: 208
        // bytes.
        ASSERT_EQ(bytes.size(), 2u * kN + 8);
        EXPECT_EQ(uint32_t(I32At(bytes, 0)), 0x499602D2u);
        EXPECT_EQ(I32At(bytes, 4), c.stored);
    }
}

TEST(OlderStream, CountersOnAFailedWrite) {
    TempFile t("older_count.qtf");
    // Writes the header alone, so that the file exists and can be opened for reading.
    WriteStream(t, 16, 0);
    FILE* readOnly = t.Open("rb");  // every write fails
    const auto v = Values(1);
    // One counter runs through the calls, so each expectation builds on the one before: 5 stays 5,
    // then 6, 7 and 8.
    uint32_t counter = 5;
    EXPECT_EQ(QVAPI_Write(readOnly, v.data(), kN, 1, &counter, 16), IRF_FILE_WRITE_ERROR);
    EXPECT_EQ(counter, 5u) << "QVAPI_Write counts only written frames";
    EXPECT_EQ(SetIRImageToStream_v2(readOnly, v.data(), kN, 1, &counter, 16), IRF_FILE_WRITE_ERROR);
    EXPECT_EQ(counter, 6u) << "SetIRImageToStream_v2 counts first";
    EXPECT_EQ(SetIRImageToStream_v2(nullptr, v.data(), kN, 1, &counter, 16), IRF_FILE_OPEN_ERROR);
    EXPECT_EQ(counter, 7u);
    EXPECT_EQ(SetIRImageToStream(nullptr, v.data(), kN, 1, &counter), IRF_FILE_OPEN_ERROR);
    EXPECT_EQ(counter, 8u) << "SetIRImageToStream counts before the file check";
    counter = 9601;
    // The handle could not be written to anyway, so this result shows that the limit is checked
    // before the write.
    EXPECT_EQ(SetIRImageToStream(readOnly, v.data(), kN, 1, &counter), IRF_FILE_FULL);
    // The same null file that SetIRImageToStream reports as an open error is an argument error
    // here.
    EXPECT_EQ(QVAPI_Write(nullptr, v.data(), kN, 1, &counter, 16), IRF_ARGUMENT_ERROR);
    EXPECT_EQ(SetIRImageToStream(readOnly, nullptr, kN, 1, &counter), IRF_BUFFER_ERROR);
}

TEST(OlderStream, FrameSizeAndContentByVersion) {
    struct Case {
        uint8_t version;
        // Where the first frame starts: 21 bytes of file header for version 16, and 1001 more of
        // data header for the later ones.
        long first;
        long frameBytes;
        // The pixels a reader must deliver. Version 32 frames are one row longer than those of 20
        // to 31, and that row is delivered after the kN pixels.
        size_t values;
        bool timed;
    };
    const Case cases[] = {
        {16, 21, 2 * kN + 8, kN, false},
        {19, 1022, 2 * kN + 8, kN, false},
        {20, 1022, 2 * (kN + kW), kN, true},
        {31, 1022, 2 * (kN + kW), kN, true},
        {32, 1022, 2 * (kN + 2 * kW), kN + kW, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.version));
        TempFile t("older_version.qtf");
        const int64_t before = int64_t(std::time(nullptr));
        WriteStream(t, c.version, 2);
        ASSERT_EQ(t.Size(), c.first + 2 * c.frameBytes);
        if (c.timed) {
            const auto bytes = t.Bytes();
            int64_t when;
            // From version 20 the time is a 64-bit count of seconds, stored right after the marker
            // and the value, at byte 8 of the frame.
            std::memcpy(&when, bytes.data() + c.first + 8, 8);
            EXPECT_GE(when, before);
            EXPECT_LE(when, before + 60);
        }
        FILE* f = t.Open("rb");
        uint32_t position = uint32_t(c.first);
        int32_t value = 0;
        int64_t time = -1;
        // One value longer than the largest frame. 0xEEEE is above anything Values() yields here,
        // so the first untouched element marks where the reader stopped.
        std::vector<uint16_t> buffer(kN + kW + 1, 0xEEEE);
        EXPECT_EQ(
            GetIRImageFromStream_v2(f, buffer.data(), kN, uint32_t(t.Size()), &position, &value, &time, 0, c.version),
            1);
        EXPECT_EQ(value, 101);
        // The time starts at -1, so an untimed version must not bring back a plausible one.
        EXPECT_EQ(time >= before, c.timed);
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + long(c.values), Values(1).begin()));
        EXPECT_EQ(buffer[c.values], 0xEEEE) << "no more than the frame's values";
        EXPECT_EQ(position, uint32_t(c.first + c.frameBytes));
        // The last frame: read, then the end (-6) at the last frame, or with loop the first frame again.
        EXPECT_EQ(
            GetIRImageFromStream_v2(f, buffer.data(), kN, uint32_t(t.Size()), &position, &value, &time, 0, c.version),
            IRF_END_OF_STREAM);
        // The end is reported together with the last frame, whose data is valid, and the position
        // stays on it. For version 16 that is 21 + 208 = 229, so the same frame can be read again.
        EXPECT_EQ(value, 102);
        EXPECT_EQ(position, uint32_t(c.first + c.frameBytes));
        EXPECT_EQ(
            GetIRImageFromStream_v2(f, buffer.data(), kN, uint32_t(t.Size()), &position, &value, &time, 1, c.version),
            1);
        // With loop, the last frame is read once more and the position then returns to the first
        // frame.
        EXPECT_EQ(position, uint32_t(c.first));
    }
}

TEST(OlderStream, BackwardStopsAtTheFirstFrame) {
    TempFile t("older_back.qtf");
    WriteStream(t, 16, 3);
    FILE* f = t.Open("rb");
    const uint32_t frameBytes = 2 * kN + 8;
    std::vector<uint16_t> buffer(kN);
    int32_t value = 0;
    // The start of the third frame, 21 + 416 = 437: reading backward delivers the frame at the
    // position and then steps back by one.
    uint32_t position = 21 + 2 * frameBytes;
    struct Step {
        int result;
        int32_t value;
        uint32_t position;
    };
    // -7 comes as soon as the position reaches the first frame, at 229 - 208 = 21, while frame 2
    // is being delivered. Frame 1 still follows with the next call, so a caller must not drop the
    // data that comes with -7.
    const Step steps[] = {{1, 103, 21 + frameBytes}, {-7, 102, 21}, {-7, 101, 21}};
    for (const Step& s : steps) {
        EXPECT_EQ(GetRevIRImageFromStream(f, buffer.data(), kN, &position, &value), s.result);
        EXPECT_EQ(value, s.value);
        EXPECT_EQ(position, s.position);
    }
    EXPECT_EQ(buffer[0], 1000);
    EXPECT_EQ(GetRevIRImageFromStream(nullptr, buffer.data(), kN, &position, &value), IRF_FILE_OPEN_ERROR);
    EXPECT_EQ(GetRevIRImageFromStream(f, nullptr, kN, &position, &value), IRF_BUFFER_ERROR);
}

TEST(OlderStream, PositionsOutsideTheFileNeverWrap) {
    TempFile t("older_bounds.qtf");
    WriteStream(t, 16, 2);
    FILE* f = t.Open("rb");
    const uint32_t size = uint32_t(t.Size()), frameBytes = 2 * kN + 8;
    std::vector<uint16_t> buffer(kN);
    int32_t value = 0;
    // The file is 437 bytes and the position 442: unsigned, 437 - 442 is 4294967291, which would
    // look like plenty of data. The reader goes to the last frame instead, at 437 - 208 = 229.
    uint32_t position = size + 5;  // "size - position" would wrap to almost 4 GiB
    EXPECT_EQ(GetIRImageFromStream(f, buffer.data(), kN, size, &position, &value, 0), IRF_END_OF_STREAM);
    EXPECT_EQ(position, size - frameBytes);
    position = 22;  // not at a frame: the marker is checked and the position kept
    EXPECT_EQ(GetIRImageFromStream(f, buffer.data(), kN, size, &position, &value, 0), IRF_NO_FRAME_MARKER);
    EXPECT_EQ(position, 22u);
    // As a signed 32-bit offset this is -256, a place before the start of the file.
    position = 0xFFFFFF00u;
    EXPECT_EQ(GetRevIRImageFromStream(f, buffer.data(), kN, &position, &value), IRF_FILE_READ_ERROR);
    position = 1022;
    EXPECT_EQ(GetIRImageFromStream_n(f, buffer.data(), kN, size, &position, &value, 1, 1), 1)
        << "past the end with loop: the 1022 start";
    EXPECT_EQ(position, 1022u);
}

// Clears the record byte by byte, so that fields not set here reach the file as zero.
IRF_QTF_HEADER_T Header1028(uint16_t w, uint16_t h, int32_t rate) {
    IRF_QTF_HEADER_T hd;
    std::memset(&hd, 0, sizeof hd);
    hd.width = w;
    hd.height = h;
    hd.rate = rate;
    return hd;
}

// One buffer for a frame header and the values behind it, the layout that AppendNewFrame and
// QueryFrame take. The reference from head() points into the vector and is lost if bytes is
// resized.
struct Frame1028 {
    explicit Frame1028(size_t values) : bytes(sizeof(IRF_QTF_FRAME_HEADER_T) + values * 2) {}
    IRF_QTF_FRAME_HEADER_T& head() { return *reinterpret_cast<IRF_QTF_FRAME_HEADER_T*>(bytes.data()); }
    std::vector<uint8_t> bytes;
};

TEST(File1028, CreatedHeader) {
    struct Case {
        int32_t rate, stored;
    };
    // A rate of 0 or below is stored as 30; a positive one is kept.
    for (const Case c : {Case{0, 30}, Case{-3, 30}, Case{25, 25}}) {
        SCOPED_TRACE(c.rate);
        TempFile t("kind1028.qtf");
        IRF_QTF_HEADER_T hd = Header1028(4, 3, c.rate);
        FILE* f = nullptr;
        ASSERT_EQ(QTFFileOpen(&f, t.path.data(), IRF_QTF_CREATE, &hd), 1);
        std::fclose(f);
        const auto b = t.Bytes();
        ASSERT_EQ(b.size(), 1028u);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "QTF");
        // A 16-bit little-endian number at bytes 3 and 4, right after the three letters.
        EXPECT_EQ(b[3] | b[4] << 8, 1024);
        EXPECT_EQ(b[6], 20);
        EXPECT_EQ(b[7], 4);
        EXPECT_EQ(I32At(b, 56), c.stored);
        std::time_t now = std::time(nullptr);
        // tm_year counts from 1900, while the header stores the full year.
        EXPECT_EQ(I32At(b, 28), std::localtime(&now)->tm_year + 1900);
    }
}

TEST(File1028, OpenRefusals) {
    TempFile t("not1028.qtf");
    FILE* f = t.Open("wb");
    // The length of a real header and its first letter, so neither is enough to be accepted.
    std::vector<uint8_t> junk(1028, 'Q');
    std::fwrite(junk.data(), 1, junk.size(), f);
    std::fclose(f);
    t.f = nullptr;
    IRF_QTF_HEADER_T hd;
    FILE* opened = nullptr;
    std::string path = t.path;
    EXPECT_EQ(QTFFileOpen(&opened, path.data(), 0, &hd), IRF_NOT_QTF_FILE);
    // After a refusal the caller holds no handle and has nothing to close.
    EXPECT_EQ(opened, nullptr);
    std::string missing = "missing1028.qtf";
    EXPECT_EQ(QTFFileOpen(&opened, missing.data(), 0, &hd), IRF_FILE_OPEN_ERROR);
    std::string wrongName = "kind1028.bin";
    EXPECT_EQ(QTFFileOpen(&opened, wrongName.data(), 0, &hd), IRF_FILE_OPEN_ERROR);
    EXPECT_EQ(QTFFileOpen(&opened, path.data(), 0, nullptr), IRF_BUFFER_ERROR);
}

TEST(File1028, AppendLimitsAndCount) {
    TempFile t("append1028.qtf");
    IRF_QTF_HEADER_T hd = Header1028(2, 2, 0);
    FILE* f = nullptr;
    ASSERT_EQ(QTFFileOpen(&f, t.path.data(), IRF_QTF_CREATE, &hd), 1);
    t.f = f;
    Frame1028 frame(4);
    frame.head().valueCount = 4;
    EXPECT_EQ(AppendNewFrame(f, frame.bytes.data(), 0), IRF_BUFFER_ERROR);
    // The last number that can still be appended to: the call raises it to 9601 in the caller's
    // record, and the same record is then refused as full.
    frame.head().frameNumber = 9600;
    EXPECT_EQ(AppendNewFrame(f, frame.bytes.data(), 1), 1);
    EXPECT_EQ(frame.head().frameNumber, 9601u);
    EXPECT_EQ(frame.head().tag, 'X');
    EXPECT_EQ(AppendNewFrame(f, frame.bytes.data(), 1), IRF_FILE_FULL);
    // Bytes() uses a second handle, so the buffered frame must be written out first.
    std::fflush(f);
    const auto b = t.Bytes();
    // The count comes from the record's number, not from the frames in the file: one frame is
    // stored, yet both header fields say 9601.
    EXPECT_EQ(I32At(b, 48), 9601);
    EXPECT_EQ(I32At(b, 52), 9601);
    // File header, one frame header of 260 bytes and four 16-bit values. The refused append added
    // nothing.
    EXPECT_EQ(b.size(), 1028u + 260 + 8);
}

TEST(File1028, NavigateItsOwnFile) {
    constexpr uint16_t w = 4, h = 2;
    // The data part is the record's first w x h values (its header included), so that frames follow each
    // other at the stride of w x h x 2 + 260 bytes.
    constexpr size_t values = w * h;
    TempFile t("nav1028.qtf");
    IRF_QTF_HEADER_T hd = Header1028(w, h, 0);
    FILE* f = nullptr;
    ASSERT_EQ(QTFFileOpen(&f, t.path.data(), IRF_QTF_CREATE, &hd), 1);
    // The same record is appended three times; each append raises its frame number, so the frames
    // are numbered 1 to 3 without being set here.
    Frame1028 frame(w * h);
    for (int i = 1; i <= 3; ++i) {
        frame.head().valueCount = values;
        // A mark of the caller's own, 11 to 13, which shows that the header read back belongs to
        // the frame with that number.
        frame.head().caller2[0] = uint8_t(10 + i);
        ASSERT_EQ(AppendNewFrame(f, frame.bytes.data(), 1), 1);
    }
    std::fclose(f);

    IRF_QTF_HEADER_T read;
    ASSERT_EQ(QTFFileOpen(&f, t.path.data(), 0, &read), 1);
    t.f = f;
    EXPECT_EQ(read.frameCount, 3u);
    Frame1028 got(w * h);
    // The steps form one walk: each starts from the frame the previous one left, so their order
    // matters. The frames lie 276 bytes apart, at 1028, 1304 and 1580.
    struct Step {
        const char* name;
        int kind, loop, result;
        uint32_t number;
    };
    const Step steps[] = {
        {"first", IRF_QUERY_FIRST, 0, 1, 1},
        {"next", IRF_QUERY_NEXT, 0, 1, 2},
        {"next", IRF_QUERY_NEXT, 0, 1, 3},
        {"past the end", IRF_QUERY_NEXT, 0, -6, 3},
        {"previous", IRF_QUERY_PREVIOUS, 0, 1, 2},
        {"previous", IRF_QUERY_PREVIOUS, 0, 1, 1},
        {"before the first", IRF_QUERY_PREVIOUS, 0, -7, 1},
        {"last", IRF_QUERY_LAST, 0, 1, 3},
        {"loop", IRF_QUERY_NEXT, 1, 1, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(QueryFrame(f, &read, got.bytes.data(), 0, s.kind, s.loop), s.result);
        // Checked after -6 and -7 as well: a step over either end leaves the record showing the
        // frame at that end, 3 or 1.
        EXPECT_EQ(got.head().frameNumber, s.number);
        EXPECT_EQ(got.head().caller2[0], 10 + s.number);
    }
}

TEST(File1028, CraftedValueCountIsRefused) {
    constexpr uint16_t w = 4, h = 2;
    TempFile t("crafted1028.qtf");
    IRF_QTF_HEADER_T hd = Header1028(w, h, 0);
    FILE* f = nullptr;
    ASSERT_EQ(QTFFileOpen(&f, t.path.data(), IRF_QTF_CREATE, &hd), 1);
    Frame1028 frame(w * h);
    // Counted in 16-bit values, the 260-byte header is 130 and the pixels 8: 138 x 2 = 276 bytes,
    // the largest count that fits the record.
    frame.head().valueCount = 130 + w * h;  // exactly the record
    ASSERT_EQ(AppendNewFrame(f, frame.bytes.data(), 1), 1);
    std::fclose(f);
    // Patch the stored count past the record.
    f = t.Open("r+b");
    // One value too many: 139 x 2 = 278 bytes for a record of 276.
    const uint32_t crafted = 130 + w * h + 1;
    // The count lies at byte 16 of the frame header, and the first frame follows the 1028-byte
    // file header.
    std::fseek(f, 1028 + 16, SEEK_SET);
    std::fwrite(&crafted, 4, 1, f);
    std::fclose(f);
    t.f = nullptr;

    IRF_QTF_HEADER_T read;
    ASSERT_EQ(QTFFileOpen(&f, t.path.data(), 0, &read), 1);
    t.f = f;
    // The 64 spare bytes catch a copy that runs past the record, so it shows as a changed byte
    // instead of damaging other memory.
    std::vector<uint8_t> record(frame.bytes.size() + 64, 0xAB);
    EXPECT_EQ(QueryFrame(f, &read, record.data(), 0, IRF_QUERY_FIRST, 0), IRF_BUFFER_ERROR);
    // Goes over the frame header too: the count must be refused before any part of the frame is
    // handed to the caller.
    for (uint8_t b : record) ASSERT_EQ(b, 0xAB) << "nothing written";
}

}  // namespace
