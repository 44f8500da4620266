/*
 * Collects small writes in memory and hands them to the Win32 file when the next piece would pass
 * 64 KB or the file closes. A failed write is only remembered, so a caller learns from Close
 * whether the file is whole.
 */
#include "app/camera/outputs/output_file.h"

namespace {
constexpr size_t kBufferBytes = 1 << 16;
}

bool OutputFile::Open(const CString& path, Mode mode) {
    Close();
    failed_ = false;
    HANDLE h = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, mode == kCreate ? CREATE_ALWAYS : OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    handle_.reset(h);
    if (mode == kAppend) SetFilePointer(h, 0, nullptr, FILE_END);
    buffer_.reserve(kBufferBytes);
    return true;
}

void OutputFile::Flush() {
    if (buffer_.empty() || !IsOpen()) return;
    const char* p = buffer_.data();
    size_t left = buffer_.size();
    while (left > 0) {
        DWORD written = 0;
        // WriteFile takes a 32-bit count and may write less than asked, so the loop advances by
        // what was written.
        const DWORD chunk = DWORD(left > (1u << 30) ? (1u << 30) : left);
        if (!WriteFile(handle_.get(), p, chunk, &written, nullptr) || written == 0) {
            failed_ = true;
            break;
        }
        p += written;
        left -= written;
    }
    // Emptied after a failure too: the unwritten rest is dropped, and failed_ keeps the loss known
    // until Close.
    buffer_.clear();
}

void OutputFile::Write(const char* data, size_t size) {
    if (!IsOpen()) return;
    if (buffer_.size() + size > kBufferBytes) Flush();
    // Older bytes were flushed just above, so a large piece still lands in order.
    if (size >= kBufferBytes) {
        buffer_.assign(data, data + size);
        Flush();
        return;
    }
    buffer_.insert(buffer_.end(), data, data + size);
}

bool OutputFile::Close() {
    if (!IsOpen()) return !failed_;
    Flush();
    handle_.reset();
    return !failed_;
}

bool WriteWholeFile(const CString& path, const void* data, size_t size) {
    OutputFile file;
    if (!file.Open(path, OutputFile::kCreate)) return false;
    file.Write(static_cast<const char*>(data), size);
    return file.Close();
}

uint64_t FileSize(const CString& path) {
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &a)) return 0;
    return (uint64_t(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
}

bool TruncateFile(const CString& path, uint64_t size) {
    halvex::HandleOwner file(
        CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(size);
    // SetEndOfFile cuts at the file pointer, so the move comes first; a size past the end
    // lengthens the file.
    return SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN) && SetEndOfFile(file.get());
}
