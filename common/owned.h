// Move-only owners of system resources: a function that returns early never leaks one.
#pragma once

#include <windows.h>

#include <cstdio>
#include <utility>

namespace halvex {

// Traits give the empty value(s) and the close call of one kind of resource.
template <class Traits>
class Owned {
public:
    using Value = typename Traits::Value;

    Owned() = default;
    explicit Owned(Value value) : value_(value) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned(Owned&& other) noexcept : value_(other.release()) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~Owned() { reset(); }

    Value get() const { return value_; }
    explicit operator bool() const { return !Traits::IsEmpty(value_); }
    Value release() { return std::exchange(value_, Traits::Empty()); }
    void reset(Value value = Traits::Empty()) {
        Value old = std::exchange(value_, value);
        if (!Traits::IsEmpty(old)) Traits::Close(old);
    }
    // For APIs that fill a handle through a pointer: the old value is closed first.
    Value* receive() {
        reset();
        return &value_;
    }

private:
    Value value_ = Traits::Empty();
};

// Files and pipes say "none" with INVALID_HANDLE_VALUE, events, threads and processes with null;
// the owner treats both as empty.
struct KernelHandleTraits {
    using Value = HANDLE;
    static Value Empty() { return nullptr; }
    static bool IsEmpty(Value v) { return v == nullptr || v == INVALID_HANDLE_VALUE; }
    static void Close(Value v) { ::CloseHandle(v); }
};
using HandleOwner = Owned<KernelHandleTraits>;

struct ServiceHandleTraits {
    using Value = SC_HANDLE;
    static Value Empty() { return nullptr; }
    static bool IsEmpty(Value v) { return v == nullptr; }
    static void Close(Value v) { ::CloseServiceHandle(v); }
};
using ServiceHandleOwner = Owned<ServiceHandleTraits>;

struct FindHandleTraits {
    using Value = HANDLE;
    static Value Empty() { return INVALID_HANDLE_VALUE; }
    static bool IsEmpty(Value v) { return v == nullptr || v == INVALID_HANDLE_VALUE; }
    static void Close(Value v) { ::FindClose(v); }
};
using FindHandleOwner = Owned<FindHandleTraits>;

struct ModuleTraits {
    using Value = HMODULE;
    static Value Empty() { return nullptr; }
    static bool IsEmpty(Value v) { return v == nullptr; }
    static void Close(Value v) { ::FreeLibrary(v); }
};
using ModuleOwner = Owned<ModuleTraits>;

struct CrtFileTraits {
    using Value = FILE*;
    static Value Empty() { return nullptr; }
    static bool IsEmpty(Value v) { return v == nullptr; }
    static void Close(Value v) { std::fclose(v); }
};
using CrtFileOwner = Owned<CrtFileTraits>;

}  // namespace halvex
