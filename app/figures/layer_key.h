#pragma once
// What a kept layer shows, as bytes to compare: a layer is drawn again when the key of what it shows changes.
#include <cstddef>
#include <cwchar>
#include <string>

class LayerKey {
public:
    template <class T>
    LayerKey& Add(const T& value) {
        bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
        return *this;
    }
    LayerKey& AddText(const wchar_t* text) {
        const size_t length = text ? std::wcslen(text) : 0;
        Add(length);
        bytes_.append(reinterpret_cast<const char*>(text ? text : L""), length * sizeof(wchar_t));
        return *this;
    }
    // size bytes from data, as they are.
    LayerKey& AddBytes(const void* data, size_t size) {
        bytes_.append(static_cast<const char*>(data), size);
        return *this;
    }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};
