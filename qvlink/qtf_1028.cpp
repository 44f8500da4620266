// The file kind with a 1028-byte header: frames of a 260-byte frame header and a data part, at a fixed
// stride, navigated by frame number.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "qvlink/qvlink.h"

namespace {

constexpr uint64_t kHeaderBytes = sizeof(IRF_QTF_HEADER_T);
constexpr uint64_t kFrameHeaderBytes = sizeof(IRF_QTF_FRAME_HEADER_T);
constexpr uint32_t kMaxFrameNumber = 9600;  // the last frame that may be appended is number 9601
constexpr long kCountOffset = 48;           // count stored at 48 (for older readers) and 52

// width is widened first, so the product is formed in 64 bits. A 640 x 480 file has a stride of
// 614400 + 260 = 614660 bytes.
uint64_t FrameStride(const IRF_QTF_HEADER_T& h) { return uint64_t(h.width) * h.height * 2 + kFrameHeaderBytes; }

// Changes the caller's header, but not its size, its frame count or a positive rate. If the local
// time is not available, the date becomes 0 and the time -1, as 0 would be a valid hour.
void StampCreation(IRF_QTF_HEADER_T& h) {
    std::memcpy(h.tag, "QTF", 3);
    h.headerSize = 1024;
    h.kind = 20;
    if (h.rate <= 0) h.rate = 30;
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    h.year = local ? local->tm_year + 1900 : 0;
    h.month = local ? local->tm_mon + 1 : 0;
    h.day = local ? local->tm_mday : 0;
    h.hour = local ? local->tm_hour : -1;
    h.minute = local ? local->tm_min : -1;
    h.second = local ? local->tm_sec : -1;
}

// The header is stamped before it is written, so the caller's copy equals the one in the file.
// *file is set only on success, and the "wb" stream cannot be read from.
IRF_STATUS CreateFile1028(FILE** file, const char* path, IRF_QTF_HEADER_T* header) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return IRF_FILE_OPEN_ERROR;
    StampCreation(*header);
    if (std::fwrite(header, sizeof *header, 1, f) != 1) {
        std::fclose(f);
        return IRF_FILE_OPEN_ERROR;
    }
    *file = f;
    return IRF_NO_ERROR;
}

IRF_STATUS OpenFile1028(FILE** file, char* path, IRF_QTF_HEADER_T* header) {
    FILE* f = nullptr;
    uint64_t size = 0;
    if (LoadIRImage(&f, path, &size) != IRF_NO_ERROR) return IRF_FILE_OPEN_ERROR;
    // Read into a local, so that a short or foreign file leaves the caller's header and *file
    // unchanged.
    IRF_QTF_HEADER_T read;
    if (std::fseek(f, 0, SEEK_SET) != 0 || std::fread(&read, sizeof read, 1, f) != 1) {
        std::fclose(f);
        return IRF_BUFFER_ERROR;
    }
    if (std::memcmp(read.tag, "QTF", 3) != 0) {
        std::fclose(f);
        return IRF_NOT_QTF_FILE;
    }
    *header = read;
    *file = f;
    return IRF_NO_ERROR;
}

// Where the frame asked for lies; false with the status when there is none to read.
bool QueryPosition(const IRF_QTF_HEADER_T& h, uint32_t& number, int kind, int loop, uint64_t& at, IRF_STATUS& st) {
    const uint64_t stride = FrameStride(h);
    switch (kind) {
        case IRF_QUERY_NEXT:
            if (number >= h.frameCount) {
                if (!loop) {
                    st = IRF_END_OF_STREAM;
                    return false;
                }
                // Changes the caller's number too, which QueryFrame keeps in a local.
                number = 0;
            }
            at = number * stride;
            break;
        case IRF_QUERY_PREVIOUS:
            // The record holds frame `number` (index number - 1): the one before it is at number - 2.
            if (number < 2) {
                st = IRF_BEGIN_OF_STREAM;
                return false;
            }
            at = (number - 2) * stride;
            break;
        // The frame count is not consulted here; in a file without frames the read in QueryFrame
        // fails instead.
        case IRF_QUERY_FIRST: at = 0; break;
        // Every other kind asks for the last frame. The check for 0 keeps frameCount - 1 from
        // wrapping.
        default:
            if (h.frameCount == 0) {
                st = IRF_END_OF_STREAM;
                return false;
            }
            at = (h.frameCount - 1) * stride;
            break;
    }
    at += kHeaderBytes;
    return true;
}

}  // namespace

extern "C" {

IRF_STATUS QTFFileOpen(FILE** file, char* path, int mode, IRF_QTF_HEADER_T* header) {
    if (!file || !path) return IRF_FILE_OPEN_ERROR;
    if (!header) return IRF_BUFFER_ERROR;
    // Any mode other than IRF_QTF_CREATE opens an existing file.
    return mode == IRF_QTF_CREATE ? CreateFile1028(file, path, header) : OpenFile1028(file, path, header);
}

IRF_STATUS AppendNewFrame(FILE* file, void* frame, int flag) {
    if (flag == 0 || !frame) return IRF_BUFFER_ERROR;
    auto* fh = static_cast<IRF_QTF_FRAME_HEADER_T*>(frame);
    if (fh->frameNumber > kMaxFrameNumber) return IRF_FILE_FULL;
    if (!file) return IRF_FILE_OPEN_ERROR;
    fh->tag = 'X';
    // The caller's record carries the running number, so the same record has to be passed again
    // for the next frame.
    ++fh->frameNumber;
    fh->zero = 0;
    fh->time = uint64_t(std::time(nullptr));
    const uint32_t counts[2] = {fh->frameNumber, fh->frameNumber};
    if (std::fseek(file, kCountOffset, SEEK_SET) != 0 || std::fwrite(counts, sizeof counts, 1, file) != 1 ||
        _fseeki64(file, 0, SEEK_END) != 0)
        return IRF_FILE_WRITE_ERROR;
    // QueryFrame finds frames by the fixed stride, which holds only if valueCount equals width *
    // height of the header.
    const size_t dataBytes = size_t(fh->valueCount) * 2;
    if (std::fwrite(fh, kFrameHeaderBytes, 1, file) != 1) return IRF_FILE_WRITE_ERROR;
    if (std::fwrite(frame, 1, dataBytes, file) != dataBytes) return IRF_FILE_WRITE_ERROR;
    std::fflush(file);
    return IRF_NO_ERROR;
}

IRF_STATUS QueryFrame(FILE* file, const IRF_QTF_HEADER_T* header, void* frame, int, int kind, int loop) {
    if (!frame || !header) return IRF_BUFFER_ERROR;
    if (!file) return IRF_FILE_OPEN_ERROR;
    auto* record = static_cast<IRF_QTF_FRAME_HEADER_T*>(frame);
    uint32_t number = record->frameNumber;
    uint64_t at = 0;
    IRF_STATUS st = IRF_NO_ERROR;
    if (!QueryPosition(*header, number, kind, loop, at, st)) return st;

    // The record's frameNumber is the starting point of the next query, so it is replaced only
    // after the new header was read and its count accepted.
    IRF_QTF_FRAME_HEADER_T read;
    if (_fseeki64(file, int64_t(at), SEEK_SET) != 0 || std::fread(&read, sizeof read, 1, file) != 1)
        return IRF_BUFFER_ERROR;
    // The count comes from the file: it must fit the record, which holds one frame of the header's size.
    const uint64_t dataBytes = uint64_t(read.valueCount) * 2;
    if (dataBytes > FrameStride(*header)) return IRF_BUFFER_ERROR;
    *record = read;
    if (std::fread(frame, 1, size_t(dataBytes), file) != dataBytes) return IRF_BUFFER_ERROR;
    return IRF_NO_ERROR;
}

// A null stream counts as closed. The pointer comes by value, so the caller's copy stays set and
// must not be used again.
IRF_STATUS CloseIRStream(FILE* file) {
    if (file && std::fclose(file) != 0) return IRF_FILE_CLOSE_ERROR;
    return IRF_NO_ERROR;
}

}  // extern "C"
