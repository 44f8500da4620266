/*
 * Keeps rasterised labels under a byte-string key, the most recently used first. Get looks the key
 * up under the lock, rasterises without it on a miss, then locks again to insert the sprite and
 * drop the entries at the back beyond the capacity. The list holds keys and sprites, and the index
 * holds iterators into it, so both must change together under the lock.
 */
#include "app/figures/label_sprite_cache.h"

#include "app/d2dui/d2d_manager.h"
#include "common/com_ptr.h"

#include <vector>

namespace {

// Appends the value's bytes as they lie in memory, so T must be a plain type without padding,
// whose stray bytes could make equal values differ.
template <class T>
void Put(std::string& key, const T& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}
// The length goes first, so that a text can't run into the bytes after it and match another key.
void PutText(std::string& key, const wchar_t* text, size_t length) {
    Put(key, length);
    key.append(reinterpret_cast<const char*>(text), length * sizeof(wchar_t));
}

}  // namespace

// The format must not be null; Get checks that first. A new ImageLabel field that affects the
// pixels has to be added here too, or labels differing only in it would share a sprite.
std::string LabelSpriteKey(IDWriteTextFormat* format, const ImageLabel& label, int width, int height) {
    std::string key;
    const UINT32 familyLength = format->GetFontFamilyNameLength();
    std::vector<wchar_t> family(familyLength + 1, L'\0');
    if (SUCCEEDED(format->GetFontFamilyName(family.data(), familyLength + 1))) PutText(key, family.data(), familyLength);
    halvex::ComPtr<IDWriteFontCollection> collection;
    format->GetFontCollection(collection.receive());
    // Collections live as long as the fonts they were loaded from; their address tells them apart.
    Put(key, reinterpret_cast<uintptr_t>(collection.get()));
    Put(key, format->GetFontSize()), Put(key, format->GetFontWeight()), Put(key, format->GetFontStyle());
    Put(key, format->GetFontStretch()), Put(key, format->GetTextAlignment()), Put(key, format->GetParagraphAlignment());
    Put(key, format->GetReadingDirection()), Put(key, format->GetFlowDirection());
    Put(key, width), Put(key, height);
    Put(key, label.outline.r), Put(key, label.outline.g), Put(key, label.outline.b);
    Put(key, label.outlineWidth), Put(key, label.colouredMarks);
    Put(key, label.fill.r), Put(key, label.fill.g), Put(key, label.fill.b), Put(key, label.plain);
    Put(key, label.onPane);
    Put(key, label.offsetX), Put(key, label.offsetY);
    PutText(key, label.text.GetString(), size_t(label.text.GetLength()));
    return key;
}

// At a capacity of 0, Get would evict each entry it had just inserted.
LabelSpriteCache::LabelSpriteCache(size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {}

LabelSpriteCache& LabelSpriteCache::Shared() {
    // A few hundred texts cover the live view's readings and an export's; at a few kilobytes a sprite.
    static LabelSpriteCache cache(512);
    return cache;
}

size_t LabelSpriteCache::Size() const {
    std::lock_guard<std::mutex> guard(lock_);
    return entries_.size();
}

LabelSpriteCache::Sprite LabelSpriteCache::Get(IDWriteTextFormat* format, const ImageLabel& label, int width,
                                               int height) {
    if (!format) return nullptr;
    std::string key = LabelSpriteKey(format, label, width, height);
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (auto found = index_.find(key); found != index_.end()) {
            // Splicing moves the entry to the front without invalidating the iterator kept in the
            // index.
            entries_.splice(entries_.begin(), entries_, found->second);
            return found->second->second;
        }
    }
    // Rasterised outside the lock: another thread's labels need not wait for this one.
    Sprite made = std::make_shared<const LabelSprite>(
        RasteriseLabel(D2DManager::GetInstance().writeFactory.get(), format, label, width, height));
    std::lock_guard<std::mutex> guard(lock_);
    // Another thread may have inserted the same key in the meantime; its sprite is returned and
    // this one dropped, so that the key keeps a single entry.
    if (auto found = index_.find(key); found != index_.end()) {
        entries_.splice(entries_.begin(), entries_, found->second);
        return found->second->second;
    }
    entries_.emplace_front(std::move(key), made);
    index_.emplace(entries_.front().first, entries_.begin());
    // With room for 512, the 513th entry pushes out the last one. The index entry is erased first,
    // while the key it is found by still exists; callers holding the evicted sprite keep it alive.
    while (entries_.size() > capacity_) {
        index_.erase(entries_.back().first);
        entries_.pop_back();
    }
    return made;
}
