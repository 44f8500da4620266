#pragma once
// A label sprite and where its layout box goes on a picture composed on the CPU.
#include "app/figures/label_sprite_cache.h"
#include "app/figures/pixel_blend.h"

struct PlacedSprite {
    LabelSpriteCache::Sprite sprite;
    int left = 0, top = 0;  // the layout box's top-left corner
};

// The sprite over the picture (nothing without one).
void BlendSprite(const PixelRows& picture, const PlacedSprite& placed);
