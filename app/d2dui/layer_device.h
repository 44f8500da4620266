#pragma once
// The one Direct2D device context on which every kept layer is drawn, one layer at a time, each into a target
// bitmap of its own and read back through a bitmap the CPU can map. Under Wine each new render target builds its
// own shaders, buffers and states at its first drawing (10 to 20 ms, and a maximise gives every kept layer a new
// size); a new target bitmap on a device context that is kept costs a millisecond or two. The context is of the
// device the factory's off-screen targets share, so that the layers draw what the panes made on theirs.
// Used only under the drawing lock, held alone.
#include "common/com_ptr.h"

#include <d2d1_1.h>

#include <functional>

class LayerDevice {
public:
    // The process's device context, made at the first call (and again after a loss); null when it cannot be made,
    // which is logged, and then for two seconds without trying again.
    static LayerDevice* Get();
    // After a drawing ended in D2DERR_RECREATE_TARGET: the next Get makes a new device. Bitmaps made on the lost
    // one are let go by those who hold them.
    static void Lost();

    ID2D1DeviceContext* Context() const { return context_.get(); }
    // A brush for the layers' drawings, its opacity and colour set by each.
    ID2D1SolidColorBrush* Brush() const { return brush_.get(); }
    // Counts the devices made: a bitmap of an earlier device is not drawn on.
    unsigned Generation() const { return generation_; }

    // A bitmap to draw on (opaque: alpha ignored), and one of the same size that the CPU can map; false, logged,
    // when either cannot be made.
    bool MakeBitmaps(int width, int height, bool opaque, halvex::ComPtr<ID2D1Bitmap1>& target,
                     halvex::ComPtr<ID2D1Bitmap1>& readback);
    // Draws on target (draw is called between BeginDraw and EndDraw, on the context and its brush), copies it into
    // readback and hands read the mapped pixels. False, logged, when the drawing or the copy fails; a drawing that
    // ends in D2DERR_RECREATE_TARGET makes the next Get make a new device (this one is then gone).
    bool DrawAndRead(ID2D1Bitmap1* target, ID2D1Bitmap1* readback,
                     const std::function<void(ID2D1DeviceContext* context, ID2D1SolidColorBrush* brush)>& draw,
                     const std::function<void(const D2D1_MAPPED_RECT& mapped)>& read);

private:
    LayerDevice() = default;
    bool Make(unsigned generation);

    halvex::ComPtr<ID2D1Device> device_;
    halvex::ComPtr<ID2D1DeviceContext> context_;
    halvex::ComPtr<ID2D1SolidColorBrush> brush_;
    unsigned generation_ = 0;
};
