#pragma once
// The writers' own small file: a wide path (no ANSI truncation), binary mode with the writer's own "\r\n",
// others may read it while it is written, and a buffer so that a line is not a system call.
#include "common/owned.h"
#include "mfc/cstring.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class OutputFile {
public:
    enum Mode {
        kCreate,  // an existing file is emptied
        kAppend,  // created when missing, written at its end
    };
    OutputFile() = default;
    ~OutputFile() { Close(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool Open(const CString& path, Mode mode);
    bool IsOpen() const { return bool(handle_); }
    void Write(const char* data, size_t size);
    void Write(const std::string& text) { Write(text.data(), text.size()); }
    // Flushes and closes; false when any write failed.
    bool Close();

private:
    void Flush();

    halvex::HandleOwner handle_;
    std::vector<char> buffer_;
    bool failed_ = false;
};

// The size of a file in bytes; 0 when it cannot be read.
uint64_t FileSize(const CString& path);
// Cuts a file back to size bytes; false on any failure.
bool TruncateFile(const CString& path, uint64_t size);

// Writes a whole file in one go (created or emptied); false on any failure.
bool WriteWholeFile(const CString& path, const void* data, size_t size);
