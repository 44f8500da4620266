// Owner of one COM interface reference.
#pragma once

#include <unknwn.h>

#include <utility>

namespace halvex {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    // Takes over a reference the caller already holds (as returned by a Create call).
    explicit ComPtr(T* p) : p_(p) {}
    ComPtr(const ComPtr& other) : p_(other.p_) {
        if (p_) p_->AddRef();
    }
    ComPtr& operator=(const ComPtr& other) {
        if (other.p_) other.p_->AddRef();
        reset(other.p_);
        return *this;
    }
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) reset(std::exchange(other.p_, nullptr));
        return *this;
    }
    ~ComPtr() { reset(); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset(T* p = nullptr) {
        T* old = std::exchange(p_, p);
        if (old) old->Release();
    }
    T* detach() { return std::exchange(p_, nullptr); }
    // For factory calls that return a new reference through T**: the old one is released first.
    T** receive() {
        reset();
        return &p_;
    }
    void** receive_void() { return reinterpret_cast<void**>(receive()); }

private:
    T* p_ = nullptr;
};

}  // namespace halvex
