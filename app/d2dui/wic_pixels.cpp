/*
 * Locks the top-left part of a WIC bitmap for reading, checks its row length and hands the memory
 * to the caller's function while the lock lasts.
 */
#include "app/d2dui/wic_pixels.h"

#include "app/d2dui/d2d_manager.h"
#include "common/com_ptr.h"

bool ReadWicPixels(IWICBitmap* bitmap, int width, int height,
                   const std::function<bool(const uint8_t* pixels, UINT stride)>& use) {
    if (!bitmap || width <= 0 || height <= 0) return false;
    const WICRect all{0, 0, width, height};
    halvex::ComPtr<IWICBitmapLock> lock;
    const HRESULT hr = bitmap->Lock(&all, WICBitmapLockRead, lock.receive());
    if (FAILED(hr)) {
        LogD2DFailure(L"IWICBitmap Lock", hr);
        return false;
    }
    UINT stride = 0, size = 0;
    BYTE* pixels = nullptr;
    // Rows shorter than four bytes a pixel would send the caller past their end: a width of 100
    // needs a stride of at least 400.
    if (FAILED(lock->GetStride(&stride)) || FAILED(lock->GetDataPointer(&size, &pixels)) || !pixels ||
        stride < UINT(width) * 4)
        return false;
    // The lock is held until use returns: the pixels are the bitmap's own memory.
    return use(pixels, stride);
}
