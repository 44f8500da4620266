/*
 * Blends a sprite at its layout box's corner plus the sprite's own offset.
 */
#include "app/figures/placed_sprite.h"

void BlendSprite(const PixelRows& picture, const PlacedSprite& placed) {
    if (!placed.sprite) return;
    BlendOver(picture, placed.sprite->Rows(), placed.left + placed.sprite->left, placed.top + placed.sprite->top);
}
