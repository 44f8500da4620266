#pragma once
// Rasterised labels kept by what they show (text, font, box, colours, outline, offset), the least recently used dropped
// once the cache is full. A live view's labels change with the readings, but most texts come back: the cache
// makes each text once and hands the same sprite to every later drawing of it, on screen and in exports.
#include "app/figures/label_raster.h"

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

class LabelSpriteCache {
public:
    using Sprite = std::shared_ptr<const LabelSprite>;

    explicit LabelSpriteCache(size_t capacity);
    LabelSpriteCache(const LabelSpriteCache&) = delete;
    LabelSpriteCache& operator=(const LabelSpriteCache&) = delete;

    // The label in a width x height box of the format, rasterised when nothing it shows is cached yet; null
    // without a format. Sprites stay valid for their holders after they leave the cache. Any thread.
    Sprite Get(IDWriteTextFormat* format, const ImageLabel& label, int width, int height);

    size_t Size() const;
    size_t Capacity() const { return capacity_; }

    // The program's one cache, shared by the view and the output writers.
    static LabelSpriteCache& Shared();

private:
    using Entry = std::pair<std::string, Sprite>;
    const size_t capacity_;
    mutable std::mutex lock_;
    std::list<Entry> entries_;  // the most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

// What a sprite depends on, as bytes: the format's font (family, size, weight, style, stretch, collection) and
// alignment, the box size and the label's text, look and offset within its pixel.
std::string LabelSpriteKey(IDWriteTextFormat* format, const ImageLabel& label, int width, int height);
