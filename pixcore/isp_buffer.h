// One per-pixel image or table of an engine object: allocated zero-filled at creation, released with
// the object, never reallocated in between (operations may run while settings change).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "diagnostics.h"
#include "pixcore/pixcore.h"

namespace pixcore {

template <class T>
struct BufferTypeName;
template <>
struct BufferTypeName<uint8_t> {
    static constexpr const wchar_t* text = L"unsigned char";
};
template <>
struct BufferTypeName<uint16_t> {
    static constexpr const wchar_t* text = L"unsigned short";
};
template <>
struct BufferTypeName<uint32_t> {
    static constexpr const wchar_t* text = L"unsigned int";
};
template <>
struct BufferTypeName<int32_t> {
    static constexpr const wchar_t* text = L"int";
};
template <>
struct BufferTypeName<float> {
    static constexpr const wchar_t* text = L"float";
};
template <>
struct BufferTypeName<double> {
    static constexpr const wchar_t* text = L"double";
};

template <class T>
class __image_signal_processing_buffer__ {
public:
    __image_signal_processing_buffer__() = default;
    __image_signal_processing_buffer__(const __image_signal_processing_buffer__&) = delete;
    __image_signal_processing_buffer__& operator=(const __image_signal_processing_buffer__&) = delete;
    ~__image_signal_processing_buffer__() { Release(); }

    // Callers bound width x height x sizeof(T) below 2^31 before allocating.
    bool Allocate(int32_t width, int32_t height) {
        Release();
        const int64_t count = static_cast<int64_t>(width) * height;
        if (count < 0 || count * static_cast<int64_t>(sizeof(T)) > INT32_MAX) return false;
        if (count > 0) {
            data_ = static_cast<T*>(std::calloc(static_cast<size_t>(count), sizeof(T)));
            if (!data_) return false;
        }
        width_ = width;
        height_ = height;
        elements_ = static_cast<int32_t>(count);
        bytes_ = static_cast<int32_t>(count * static_cast<int64_t>(sizeof(T)));
        return true;
    }

    void Release() {
        std::free(data_);
        data_ = nullptr;
        width_ = height_ = elements_ = bytes_ = 0;
    }

    T* Data() { return data_; }
    const T* Data() const { return data_; }
    int32_t Elements() const { return elements_; }
    int32_t Bytes() const { return bytes_; }

    // Copies every element to the caller; SUCCESS, or COPY_FAILURE after the diagnostic line.
    int32_t GetData(void* out) const {
        if (bytes_ == 0) return SUCCESS;
        if (!out || memcpy_s(out, static_cast<size_t>(bytes_), data_, static_cast<size_t>(bytes_)) != 0) {
            LogCopyFailure(BufferTypeName<T>::text, L"GetData", 97);
            return COPY_FAILURE;
        }
        return SUCCESS;
    }

    // Copies every element from the caller; SUCCESS, or COPY_FAILURE after the diagnostic line.
    int32_t SetData(const void* in) {
        if (bytes_ == 0) return SUCCESS;
        if (!in || memcpy_s(data_, static_cast<size_t>(bytes_), in, static_cast<size_t>(bytes_)) != 0) {
            LogCopyFailure(BufferTypeName<T>::text, L"SetData", 118);
            return COPY_FAILURE;
        }
        return SUCCESS;
    }

private:
    T* data_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t elements_ = 0;
    int32_t bytes_ = 0;
};

template <class T>
using IspBuffer = __image_signal_processing_buffer__<T>;

}  // namespace pixcore
