/*
 * Reads and writes .qtf recordings in which a frame is a row of W values followed by n + W values,
 * with W derived from the pixel count n. Opening reads the headers, finds the start of the first
 * frame and prepares the camera record from the data block. Forward reads check that record
 * against the pixel count, fetch one frame and pass it on to the record. The caller keeps the
 * stream, file size and position between calls. Closing releases the record's slot as well as the
 * stream. Writing appends at the file's end and cuts a partly written frame off again.
 */
#include "qtf.h"

#include <winsock2.h>  // before the windows.h of the owners

#include <io.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/owned.h"
#include "qvlink/data_block.h"
#include "qvlink/qvlink.h"
#include "slots.h"

namespace qvlink {

// The width is told from the count alone: 786432 is 1024 x 768 and 307200 is 640 x 480. The range
// takes 320 x 240 and up to 239 values more. Any other count gets 384, so callers have no failure
// to handle.
uint32_t QtfRowWidth(uint32_t n) {
    if (n == 786432) return 1024;
    if (n == 307200) return 640;
    if (n >= 76800 && n <= 77039) return 320;
    return 384;
}

// The row before the frame takes 2W bytes and the frame's own block 2(n + W). For n = 307200 that
// is 4 * 640 + 614400 = 616960. The 64-bit factors keep a large n from wrapping.
uint64_t QtfFrameBytes(uint32_t n) { return 4ull * QtfRowWidth(n) + 2ull * n; }

// 0 stands for 600 MiB and 1 to 4 for that many GiB. For other values bytes is not written, so it
// must not be used after false.
bool QtfSizeLimit(int limit, uint64_t& bytes) {
    if (limit == 0) {
        bytes = 629145600ull;
        return true;
    }
    if (limit >= 1 && limit <= 4) {
        // Widened before the shift, because 4 << 30 does not fit in 32 bits.
        bytes = uint64_t(limit) << 30;
        return true;
    }
    return false;
}

namespace {

std::atomic<QtfWrite> gWrite{nullptr};

size_t WriteValues(const void* data, size_t count, FILE* file) {
    // Loaded once, so that the pointer tested is also the one called if SetQtfWrite runs in
    // between.
    const QtfWrite write = gWrite.load();
    return write ? write(data, 2, count, file) : std::fwrite(data, 2, count, file);
}

}  // namespace

void SetQtfWrite(QtfWrite write) { gWrite.store(write); }

bool FrameFitsAt(uint64_t fileSize, uint64_t position, uint64_t frameBytes) {
    // Positions come from the caller: a wrapped "size - position" must not pass.
    return position <= fileSize && fileSize - position >= frameBytes;
}

int AtEndOfStream(uint64_t fileSize, uint64_t frameBytes, uint64_t firstFrame, int loop, uint64_t& position) {
    if (fileSize < frameBytes) return IRF_END_OF_STREAM;  // not even one frame
    // Counted back from the file's end, so without loop a further read delivers the last frame
    // again. A file shorter than one frame leaves position as it was.
    position = fileSize - frameBytes;
    if (!loop) return IRF_END_OF_STREAM;
    position = firstFrame;
    return IRF_NO_ERROR;
}

bool FrameMatchesRecord(const IRF_IR_CAM_DATA_T* record, uint32_t pixelCount) {
    if (block::DataLevel(record->dataBlock) < 33) return true;
    // The smoothing follows the data block's model: the caller's pixel count must agree with it.
    uint32_t width, height;
    // When ModelSize returns false, && keeps the unset width and height from being read.
    return ModelSize(block::Model(record->dataBlock), width, height) && width * height == pixelCount;
}

}  // namespace qvlink

using namespace qvlink;

namespace {

// Lower-cases the caller's whole path in place, not just the ending; LoadIRImage then opens the
// file under that spelling.
bool EndsWithQtf(char* path) {
    const size_t length = std::strlen(path);
    for (size_t i = 0; i < length; ++i) path[i] = char(std::tolower(static_cast<unsigned char>(path[i])));
    return length >= 4 && std::strcmp(path + length - 4, ".qtf") == 0;
}

bool ReadAll(FILE* f, void* dest, size_t bytes) { return std::fread(dest, 1, bytes, f) == bytes; }

// A frame cut short (a full disk) would stay in the file: later frames would be appended after it and
// playback, which walks the file frame by frame, would stop at it. Whatever part of it reached the file
// goes again. The stream's buffer was dropped by the failed flush; the truncation removes what a late
// flush may still have written.
void UndoPartialFrame(FILE* file, int64_t length) {
    std::fflush(file);
    std::clearerr(file);
    _chsize_s(_fileno(file), length);
    _fseeki64(file, length, SEEK_SET);
    std::clearerr(file);
}

// The 17-byte file header layout of early recorders. Files of the known data levels (17, and 32 up)
// always carry the 21-byte header, whatever their model code looks like.
bool HasShortFileHeader(const IRF_IR_DATA_HEADER_T& d) {
    // The mask 0xDE ignores bits 0x01 and 0x20, so model codes 0x00, 0x01, 0x20 and 0x21 keep the
    // 21-byte header at every level.
    const uint8_t level = block::DataLevel(d.dataBlock), model = block::Model(d.dataBlock);
    return (model & 0xDE) != 0 && level != 17 && level < 32;
}

// On success position is the start of the first frame: 21 without a data header, 1022 with one, or
// 17 + 1001 = 1018 behind the short file header.
IRF_STATUS ReadHeaders(FILE* f, IRF_IR_FILE_HEADER_T* fh, IRF_IR_DATA_HEADER_T* dh, uint64_t* position) {
    if (_fseeki64(f, 0, SEEK_SET) != 0 || !ReadAll(f, fh, sizeof *fh)) return IRF_BUFFER_ERROR;
    if (fh->version <= 16) {
        reinterpret_cast<uint8_t*>(dh)[0] = 0;
        *position = kFirstFrameOld;
        return IRF_NO_ERROR;
    }
    bool complete = ReadAll(f, dh, sizeof *dh);
    if (complete && HasShortFileHeader(*dh)) {
        // The data header was read four bytes too late, so both are read again from the start.
        // Only the first 17 bytes of fh are replaced; its last four keep what the first pass read.
        complete = _fseeki64(f, 0, SEEK_SET) == 0 && ReadAll(f, fh, 17) && ReadAll(f, dh, sizeof *dh);
    }
    *position = uint64_t(_ftelli64(f));
    return complete ? IRF_NO_ERROR : IRF_BUFFER_ERROR;
}

// Releases the slot keyed by the record and unbinds the record when its own slot became free.
void ReleaseRecordSlot(IRF_IR_CAM_DATA_T* record) {
    SlotLockGuard lock;
    // Looked up before the release, so that the slot's key can be checked afterwards. If the key
    // is not 0, the record stays bound.
    IRCamDataSlot* bound = RecordSlot(record);
    ReleaseCamDataSlot(reinterpret_cast<uintptr_t>(record));
    if (bound && bound->key == 0) {
        record->slotIndex = -1;
        record->slot = nullptr;
        record->slotFrame = nullptr;
    }
}

}  // namespace

extern "C" {

// On success the caller owns the stream, which stands at the end of the file, so a reader must
// seek first. On failure neither output is changed.
IRF_STATUS LoadIRImage(FILE** file, char* path, uint64_t* fileSize) {
    if (!file || !path || !path[0] || !fileSize) return IRF_FILE_OPEN_ERROR;
    if (!EndsWithQtf(path)) return IRF_FILE_OPEN_ERROR;
    halvex::CrtFileOwner f(std::fopen(path, "rb"));
    if (!f || _fseeki64(f.get(), 0, SEEK_END) != 0) return IRF_FILE_OPEN_ERROR;
    *fileSize = uint64_t(_ftelli64(f.get()));
    *file = f.release();
    return IRF_NO_ERROR;
}

// The stream stays open right behind both headers, at byte 1022, where the first frame belongs.
IRF_STATUS SaveIRHeader(FILE** file, const char* path, const IRF_IR_FILE_HEADER_T* fh, const IRF_IR_DATA_HEADER_T* dh) {
    if (!file || !path || !fh || !dh) return IRF_FILE_OPEN_ERROR;
    halvex::CrtFileOwner f(std::fopen(path, "wb"));
    if (!f) return IRF_FILE_OPEN_ERROR;
    if (std::fwrite(fh, sizeof *fh, 1, f.get()) != 1 || std::fwrite(dh, sizeof *dh, 1, f.get()) != 1) {
        *file = nullptr;
        return IRF_FILE_OPEN_ERROR;
    }
    *file = f.release();
    return IRF_NO_ERROR;
}

IRF_STATUS QVAPI_CreateQTF(FILE** file, const char* path, const IRF_IR_FILE_HEADER_T* fh,
                           const IRF_IR_DATA_HEADER_T* dh) {
    return SaveIRHeader(file, path, fh, dh);
}

IRF_STATUS GetIRHeader(FILE* file, uint8_t* buffer, uint64_t* position) {
    if (!file || !buffer || !position) return IRF_ARGUMENT_ERROR;
    if (_fseeki64(file, 0, SEEK_SET) != 0) return IRF_BUFFER_ERROR;
    const bool complete = ReadAll(file, buffer, sizeof(IRF_IR_FILE_HEADER_T));
    *position = uint64_t(_ftelli64(file));
    return complete ? IRF_NO_ERROR : IRF_BUFFER_ERROR;
}

IRF_STATUS GetIRHeaders(FILE* file, IRF_IR_FILE_HEADER_T* fh, IRF_IR_DATA_HEADER_T* dh, uint64_t* position) {
    if (!file || !fh || !dh || !position) return IRF_ARGUMENT_ERROR;
    return ReadHeaders(file, fh, dh, position);
}

IRF_STATUS QVAPI_GetIRHeaders(FILE* file, IRF_IR_FILE_HEADER_T* fh, IRF_IR_DATA_HEADER_T* dh, uint64_t* position) {
    return GetIRHeaders(file, fh, dh, position);
}

IRF_STATUS QVAPI_OpenQTF(FILE** file, char* path, IRF_IR_FILE_HEADER_T* fh, IRF_IR_DATA_HEADER_T* dh,
                         IRF_IR_CAM_DATA_T* record, uint64_t* fileSize, uint64_t* position) {
    if (!file || !path || !fh || !dh || !record || !fileSize || !position) return IRF_ARGUMENT_ERROR;
    if (LoadIRImage(file, path, fileSize) != IRF_NO_ERROR) return IRF_FILE_OPEN_ERROR;
    // For version 16 or less ReadHeaders clears just the first byte of dh, yet the data level is
    // taken from dh below. Zeroing it keeps old contents of the caller's buffer from deciding.
    std::memset(dh, 0, sizeof *dh);
    IRF_STATUS st = ReadHeaders(*file, fh, dh, position);
    if (st == IRF_NO_ERROR) {
        if (block::DataLevel(dh->dataBlock) >= 32) {
            // CreateIRCamDataArbor gets nothing but the record, so the file's data block has to be
            // in it first.
            std::memcpy(record->dataBlock, dh->dataBlock, sizeof record->dataBlock);
            st = CreateIRCamDataArbor(record);
            if (st == IRF_NO_ERROR) return IRF_NO_ERROR;
        } else {
            st = IRF_DATA_LEVEL_ERROR;
        }
    }
    std::fclose(*file);
    *file = nullptr;
    return st;
}

IRF_STATUS QVAPI_CloseQTF(FILE** file, IRF_IR_CAM_DATA_T* record) {
    if (!file || !record) return IRF_ARGUMENT_ERROR;
    // Level 33 is also where FrameMatchesRecord starts to compare sizes. The slot is released even
    // when *file is already null.
    if (block::DataLevel(record->dataBlock) >= 33) ReleaseRecordSlot(record);
    IRF_STATUS st = IRF_NO_ERROR;
    // After fclose the stream is gone even if it reports an error, so the pointer is cleared in
    // both cases.
    if (*file && std::fclose(*file) != 0) st = IRF_FILE_CLOSE_ERROR;
    *file = nullptr;
    return st;
}

IRF_STATUS QVAPI_Write_v2(FILE* file, const uint16_t* frame, uint32_t pixelCount, uint32_t* frameCounter, uint8_t,
                          const IRF_WRITE_TEMPORARY_T* row, IRF_IR_FILE_SIZE_T sizeLimit) {
    if (!file || !frame || !frameCounter || !row) return IRF_ARGUMENT_ERROR;
    std::fflush(file);
    if (_fseeki64(file, 0, SEEK_END) != 0) return IRF_FILE_WRITE_ERROR;
    // This length is both the value held against the limit and the point to which a failed write
    // is cut back.
    const int64_t length = _ftelli64(file);
    uint64_t limit;
    if (length < 0 || !QtfSizeLimit(int(sizeLimit), limit)) return IRF_FILE_FULL;
    if (limit < uint64_t(length)) return IRF_FILE_FULL;  // the last frame may pass the limit
    const uint32_t w = QtfRowWidth(pixelCount);
    const size_t values = size_t(pixelCount) + w;
    // The flush belongs to the test, since a full disk may show only when the buffer is written
    // out. The counter below therefore counts whole frames only.
    if (WriteValues(row, w, file) != w || WriteValues(frame, values, file) != values || std::fflush(file) != 0) {
        UndoPartialFrame(file, length);
        return IRF_FILE_WRITE_ERROR;
    }
    ++*frameCounter;
    return IRF_NO_ERROR;
}

// frame needs room for pixelCount + W values, not just pixelCount, and row for W values.
IRF_STATUS GetIRImageFromStream_v3(FILE* file, uint16_t* frame, uint32_t pixelCount, uint64_t fileSize,
                                   uint64_t* position, IRF_WRITE_TEMPORARY_T* row, int loop, uint8_t version) {
    if (!frame || !position || !row) return IRF_BUFFER_ERROR;
    if (!file) return IRF_FILE_OPEN_ERROR;
    const uint32_t w = QtfRowWidth(pixelCount);
    const uint64_t frameBytes = QtfFrameBytes(pixelCount);
    if (FrameFitsAt(fileSize, *position, frameBytes)) {
        if (_fseeki64(file, int64_t(*position), SEEK_SET) != 0) return IRF_FILE_READ_ERROR;
        if (std::fread(row, 2, w, file) != w) return IRF_FILE_READ_ERROR;
        // The marker is checked before the larger read, so a wrong position leaves frame and
        // position untouched.
        if (row->marker != IRF_FRAME_MARKER) return IRF_NO_FRAME_MARKER;
        const size_t values = size_t(pixelCount) + w;
        if (std::fread(frame, 2, values, file) != values) return IRF_FILE_READ_ERROR;
        const uint64_t next = uint64_t(_ftelli64(file));
        *position = next;
        // The last frame has been read at this point. Without loop it is still reported as
        // IRF_END_OF_STREAM, with both buffers filled; with loop the position returns to the first
        // frame.
        if (next != fileSize) return IRF_NO_ERROR;
    }
    return IRF_STATUS(
        AtEndOfStream(fileSize, frameBytes, version <= 16 ? kFirstFrameOld : kFirstFrameV2, loop, *position));
}

IRF_STATUS QVAPI_ReadForward_v2(FILE* file, uint16_t* frame, uint32_t pixelCount, uint64_t fileSize, uint64_t* position,
                                IRF_WRITE_TEMPORARY_T* row, int loop, uint8_t version, IRF_IR_CAM_DATA_T* record) {
    if (!record) return IRF_ARGUMENT_ERROR;
    // Checked before reading, so a mismatch does not move the position.
    if (!FrameMatchesRecord(record, pixelCount)) return IRF_UNSUPPORTED_MODEL;
    const IRF_STATUS st = GetIRImageFromStream_v3(file, frame, pixelCount, fileSize, position, row, loop, version);
    if (st != IRF_NO_ERROR) return st;
    return LoadIRCamDataArbor(record, frame);
}

}  // extern "C"
