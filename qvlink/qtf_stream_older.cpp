// The older frame layouts inside .qtf files: marker, value, [time and filler], values. Read forward and
// backward, and written by the older writers.
#include <cstdio>
#include <ctime>
#include <vector>

#include "qtf.h"
#include "qvlink/qvlink.h"

using namespace qvlink;

namespace {

constexpr uint64_t kOlderWriteLimit = 0x25800000;  // 600 MiB
// Tested with >= where kOlderWriteLimit is tested with >, so both stop at the same length.
constexpr uint64_t kStreamWriteLimit = 629145601;  // SetIRImageToStream: this length and more is full
constexpr uint32_t kStreamFrameLimit = 9600;
constexpr int32_t kDefaultValue = 33;

// One frame's layout. Files from version 20 on carry the time and a filler that pads the frame's head
// to a row of W values; from version 32 on a row of W values follows the image.
struct OlderFrame {
    bool timed;
    // Used only by timed frames, where the head takes 2 * rowWidth bytes.
    uint32_t rowWidth;
    // Number of 16-bit values behind the head, which is also what the caller's buffer must hold.
    uint64_t values;
    // The whole frame in the file, head included; it is the step from one frame to the next.
    uint64_t bytes;
};

// The form without time (2n + 8 bytes), which the unversioned readers and SetIRImageToStream use.
OlderFrame PlainFrame(uint32_t n) { return {false, QtfRowWidth(n), n, 2ull * n + 8}; }

// A timed head is 4 + 4 + 8 bytes and W - 8 filler values, so 2W bytes in all. For n = 307200, W
// is 640: version 20 gives 2 * (307200 + 640) = 615680 bytes, version 32 gives 616960, the same as
// QtfFrameBytes.
OlderFrame FrameOfVersion(uint32_t n, uint8_t version) {
    if (version < 20) return PlainFrame(n);
    const uint32_t w = QtfRowWidth(n);
    const uint64_t values = version < 32 ? uint64_t(n) : uint64_t(n) + w;
    return {true, w, values, 2 * (values + w)};
}

// The start and the layout change at different versions: 17 to 19 start at 1022 but still use the
// form without time.
uint64_t FirstFrame(uint8_t version) { return version <= 16 ? kFirstFrameOld : kFirstFrameV2; }
uint64_t FirstFrameOf(bool from1022) { return from1022 ? kFirstFrameV2 : kFirstFrameOld; }

template <class T>
bool ReadOne(FILE* f, T& v) {
    return std::fread(&v, sizeof v, 1, f) == 1;
}

// Reads the frame at position; next is the position after it. -4 short read, -14 wrong marker.
int ReadFrameAt(FILE* f, uint64_t position, const OlderFrame& frame, uint16_t* buffer, int32_t* value, int64_t* time,
                uint64_t& next) {
    // Seeks for itself, so the stream may stand anywhere before the call.
    if (_fseeki64(f, int64_t(position), SEEK_SET) != 0) return IRF_FILE_READ_ERROR;
    uint32_t marker;
    int32_t stored;
    if (!ReadOne(f, marker)) return IRF_FILE_READ_ERROR;
    if (marker != IRF_FRAME_MARKER) return IRF_NO_FRAME_MARKER;
    if (!ReadOne(f, stored)) return IRF_FILE_READ_ERROR;
    int64_t when = 0;
    if (frame.timed) {
        if (!ReadOne(f, when)) return IRF_FILE_READ_ERROR;
        // The first 8 of the W values are the 16 bytes already read. For W = 640 the seek skips
        // 632 values, or 1264 bytes. QtfRowWidth gives at least 320, so the subtraction cannot
        // wrap.
        if (_fseeki64(f, 2 * int64_t(frame.rowWidth - 8), SEEK_CUR) != 0) return IRF_FILE_READ_ERROR;
    }
    if (std::fread(buffer, 2, size_t(frame.values), f) != frame.values) return IRF_FILE_READ_ERROR;
    next = uint64_t(_ftelli64(f));
    // The outputs are set only after the whole frame was read, though a short read may have
    // changed part of the buffer. Both pointers may be null, and time stays untouched for a frame
    // without one.
    if (value) *value = stored;
    if (time && frame.timed) *time = when;
    return IRF_NO_ERROR;
}

int ReadForward(FILE* f, uint16_t* buffer, uint32_t fileSize, uint32_t* position, int32_t* value, int64_t* time,
                int loop, const OlderFrame& frame, uint64_t firstFrame) {
    if (!buffer || !position) return IRF_BUFFER_ERROR;
    if (!f) return IRF_FILE_OPEN_ERROR;
    // Widened to 64 bits for the fit test and for AtEndOfStream, which takes a 64-bit reference.
    // If that leaves it unchanged, the old position is stored back.
    uint64_t at = *position;
    if (FrameFitsAt(fileSize, at, frame.bytes)) {
        uint64_t next = 0;
        const int st = ReadFrameAt(f, at, frame, buffer, value, time, next);
        if (st != IRF_NO_ERROR) return st;
        *position = uint32_t(next);
        // The frame that ends exactly at fileSize falls through: it is in the buffer, but the
        // status comes from AtEndOfStream.
        if (next != fileSize) return IRF_NO_ERROR;
    }
    const int st = AtEndOfStream(fileSize, frame.bytes, firstFrame, loop, at);
    *position = uint32_t(at);
    return st;
}

// Reads the frame at the position and then steps back by one, so after a forward read has ended
// without loop, the first call delivers the last frame again. No file size is needed, as a
// position past the end gives a short read.
int ReadBackward(FILE* f, uint16_t* buffer, uint32_t* position, int32_t* value, int64_t* time, const OlderFrame& frame,
                 uint64_t firstFrame) {
    if (!buffer || !position) return IRF_BUFFER_ERROR;
    if (!f) return IRF_FILE_OPEN_ERROR;
    const uint64_t at = *position;
    uint64_t next = 0;
    const int st = ReadFrameAt(f, at, frame, buffer, value, time, next);
    if (st != IRF_NO_ERROR) return st;
    // The comparison is strict, so reading the second frame already returns IRF_BEGIN_OF_STREAM,
    // with the position on the first. For plain frames of 614408 bytes from 21 on, that happens at
    // 614429. The position never goes below firstFrame.
    if (at > firstFrame + frame.bytes) {
        *position = uint32_t(at - frame.bytes);
        return IRF_NO_ERROR;
    }
    *position = uint32_t(firstFrame);
    return IRF_BEGIN_OF_STREAM;
}

// The file's length after moving to its end; -1 when that fails.
int64_t LengthAtEnd(FILE* f) {
    // The stream is left at the end, and WriteFrame relies on that to append.
    std::fflush(f);
    if (_fseeki64(f, 0, SEEK_END) != 0) return -1;
    return _ftelli64(f);
}

// Writes at the current position, in the order in which ReadFrameAt reads: marker, value, then
// time and filler if timed, then the values.
int WriteFrame(FILE* f, const uint16_t* values, int32_t value, const OlderFrame& frame) {
    const uint32_t marker = IRF_FRAME_MARKER;
    if (std::fwrite(&marker, 4, 1, f) != 1 || std::fwrite(&value, 4, 1, f) != 1) return IRF_FILE_WRITE_ERROR;
    if (frame.timed) {
        const int64_t now = int64_t(std::time(nullptr));
        // Pads the 16 bytes before it to a full row of W values, the stretch that ReadFrameAt
        // skips.
        const std::vector<uint16_t> filler(frame.rowWidth - 8, 0);
        if (std::fwrite(&now, 8, 1, f) != 1 || std::fwrite(filler.data(), 2, filler.size(), f) != filler.size())
            return IRF_FILE_WRITE_ERROR;
    }
    if (std::fwrite(values, 2, size_t(frame.values), f) != frame.values) return IRF_FILE_WRITE_ERROR;
    std::fflush(f);
    return IRF_NO_ERROR;
}

// Replaces negative values as well as 0, while QVAPI_Write replaces 0 only and stores a negative
// value as it is.
int32_t StoredValue(int32_t value) { return value <= 0 ? kDefaultValue : value; }

}  // namespace

extern "C" {

IRF_STATUS GetIRImageFromStream(FILE* file, uint16_t* buffer, uint32_t pixelCount, uint32_t fileSize,
                                uint32_t* position, int32_t* value, int loop) {
    return IRF_STATUS(
        ReadForward(file, buffer, fileSize, position, value, nullptr, loop, PlainFrame(pixelCount), kFirstFrameOld));
}

// from1022 affects only where the position goes when the reading loops; the frame layout is the
// same either way.
IRF_STATUS GetIRImageFromStream_n(FILE* file, uint16_t* buffer, uint32_t pixelCount, uint32_t fileSize,
                                  uint32_t* position, int32_t* value, int loop, int from1022) {
    return IRF_STATUS(ReadForward(file, buffer, fileSize, position, value, nullptr, loop, PlainFrame(pixelCount),
                                  FirstFrameOf(from1022 != 0)));
}

// The version has to be that of the file, since it selects both the layout and the first frame. A
// wrong one gives a wrong step between frames.
IRF_STATUS GetIRImageFromStream_v2(FILE* file, uint16_t* buffer, uint32_t pixelCount, uint32_t fileSize,
                                   uint32_t* position, int32_t* value, int64_t* time, int loop, uint8_t version) {
    return IRF_STATUS(ReadForward(file, buffer, fileSize, position, value, time, loop,
                                  FrameOfVersion(pixelCount, version), FirstFrame(version)));
}

IRF_STATUS GetRevIRImageFromStream(FILE* file, uint16_t* buffer, uint32_t pixelCount, uint32_t* position,
                                   int32_t* value) {
    return IRF_STATUS(ReadBackward(file, buffer, position, value, nullptr, PlainFrame(pixelCount), kFirstFrameOld));
}

IRF_STATUS GetRevIRImageFromStream_n(FILE* file, uint16_t* buffer, uint32_t pixelCount, uint32_t* position,
                                     int32_t* value, int from1022) {
    return IRF_STATUS(
        ReadBackward(file, buffer, position, value, nullptr, PlainFrame(pixelCount), FirstFrameOf(from1022 != 0)));
}

// Takes the same version as the forward reader, so that both walk the same frame boundaries.
IRF_STATUS GetRevIRImageFromStream_v2(FILE* file, uint16_t* buffer, uint32_t pixelCount, uint32_t* position,
                                      int32_t* value, int64_t* time, uint8_t version) {
    return IRF_STATUS(
        ReadBackward(file, buffer, position, value, time, FrameOfVersion(pixelCount, version), FirstFrame(version)));
}

IRF_STATUS QVAPI_ReadForward(FILE* file, uint16_t* buffer, uint32_t pixelCount, uint32_t fileSize, uint32_t* position,
                             int32_t* value, int64_t* time, int loop, uint8_t version, IRF_IR_CAM_DATA_T* record) {
    if (!record) return IRF_ARGUMENT_ERROR;
    // Checked before the read, so a mismatch leaves buffer and position alone.
    if (!FrameMatchesRecord(record, pixelCount)) return IRF_UNSUPPORTED_MODEL;
    const IRF_STATUS st =
        GetIRImageFromStream_v2(file, buffer, pixelCount, fileSize, position, value, time, loop, version);
    // Only IRF_NO_ERROR passes the frame to the record; at the end of the stream it is left in the
    // buffer.
    return st == IRF_NO_ERROR ? LoadIRCamDataArbor(record, buffer) : st;
}

IRF_STATUS QVAPI_ReadBackword(FILE* file, uint16_t* buffer, uint32_t pixelCount, uint32_t* position, int32_t* value,
                              int64_t* time, uint8_t version, IRF_IR_CAM_DATA_T* record) {
    if (!record) return IRF_ARGUMENT_ERROR;
    if (!FrameMatchesRecord(record, pixelCount)) return IRF_UNSUPPORTED_MODEL;
    const IRF_STATUS st = GetRevIRImageFromStream_v2(file, buffer, pixelCount, position, value, time, version);
    if (st != IRF_NO_ERROR && st != IRF_BEGIN_OF_STREAM) return st;
    // The frame was read also when the beginning was reached.
    const IRF_STATUS loaded = LoadIRCamDataArbor(record, buffer);
    // A failed load takes precedence; otherwise the caller still learns that the beginning was
    // reached.
    return loaded == IRF_NO_ERROR ? st : loaded;
}

// For version 32 and up values must hold pixelCount + W entries, because the row behind the image
// is written from it too.
IRF_STATUS QVAPI_Write(FILE* file, const uint16_t* values, uint32_t pixelCount, int32_t value, uint32_t* frameCounter,
                       uint8_t version) {
    if (!file || !values || !frameCounter) return IRF_ARGUMENT_ERROR;
    const int64_t length = LengthAtEnd(file);
    if (length < 0) return IRF_FILE_WRITE_ERROR;
    if (uint64_t(length) > kOlderWriteLimit) return IRF_FILE_FULL;
    const int st = WriteFrame(file, values, value == 0 ? kDefaultValue : value, FrameOfVersion(pixelCount, version));
    if (st != IRF_NO_ERROR) return IRF_STATUS(st);
    // Counted only after the write succeeded, unlike in the two writers below.
    ++*frameCounter;
    return IRF_NO_ERROR;
}

IRF_STATUS SetIRImageToStream(FILE* file, const uint16_t* values, uint32_t pixelCount, int32_t value,
                              uint32_t* frameCounter) {
    if (!values || !frameCounter) return IRF_BUFFER_ERROR;
    // A counter of 9600 still passes and becomes 9601; the next call is refused without being
    // counted.
    if (*frameCounter > kStreamFrameLimit) return IRF_FILE_FULL;
    if (file) {
        const int64_t length = LengthAtEnd(file);
        if (length < 0) return IRF_FILE_WRITE_ERROR;
        if (uint64_t(length) >= kStreamWriteLimit) return IRF_FILE_FULL;
    }
    ++*frameCounter;  // counted before the file is checked, as callers of this writer expect
    if (!file) return IRF_FILE_OPEN_ERROR;
    return IRF_STATUS(WriteFrame(file, values, StoredValue(value), PlainFrame(pixelCount)));
}

// Has no limit on the number of frames, only on the length, and a call refused for a full file is
// counted too.
IRF_STATUS SetIRImageToStream_v2(FILE* file, const uint16_t* values, uint32_t pixelCount, int32_t value,
                                 uint32_t* frameCounter, uint8_t version) {
    if (!values || !frameCounter) return IRF_BUFFER_ERROR;
    ++*frameCounter;  // counted even when the write then fails, as callers of this writer expect
    if (!file) return IRF_FILE_OPEN_ERROR;
    const int64_t length = LengthAtEnd(file);
    if (length < 0) return IRF_FILE_WRITE_ERROR;
    if (uint64_t(length) > kOlderWriteLimit) return IRF_FILE_FULL;
    return IRF_STATUS(WriteFrame(file, values, StoredValue(value), FrameOfVersion(pixelCount, version)));
}

// Writes the file header alone, so the stream stands at 21, where files without a data header have
// their first frame. On failure *file keeps its old value.
IRF_STATUS SaveIRImage(FILE** file, const char* path, const IRF_IR_FILE_HEADER_T* fileHeader) {
    if (!file || !path || !fileHeader) return IRF_FILE_OPEN_ERROR;
    FILE* f = std::fopen(path, "wb");
    if (!f) return IRF_FILE_OPEN_ERROR;
    if (std::fwrite(fileHeader, sizeof *fileHeader, 1, f) != 1) {
        std::fclose(f);
        return IRF_FILE_OPEN_ERROR;
    }
    *file = f;
    return IRF_NO_ERROR;
}

}  // extern "C"
