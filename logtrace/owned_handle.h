// Move-only owner of a Win32 kernel handle: a function that returns early never leaks one.
#pragma once

#include <windows.h>

#include <utility>

namespace logtrace {

// Files and pipes say "none" with INVALID_HANDLE_VALUE, events and processes with null;
// the owner treats both as empty.
class ScopedHandle {
public:
    ScopedHandle() = default;
    explicit ScopedHandle(HANDLE value) : value_(value) {}
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ScopedHandle(ScopedHandle&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept {
        if (this != &other) reset(std::exchange(other.value_, nullptr));
        return *this;
    }
    ~ScopedHandle() { reset(); }

    HANDLE get() const { return value_; }
    explicit operator bool() const { return value_ != nullptr && value_ != INVALID_HANDLE_VALUE; }
    void reset(HANDLE value = nullptr) {
        if (*this) ::CloseHandle(value_);
        value_ = value;
    }

private:
    HANDLE value_ = nullptr;
};

using FileHandle = ScopedHandle;
using KernelHandle = ScopedHandle;

}  // namespace logtrace
