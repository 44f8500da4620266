/*
 * Keeps samples in a sparse map of fixed-size pages: index 1500 is entry 476 of page 1. Reads and
 * stores both go through Find, which remembers its last lookup, including a miss.
 */
#include "app/camera/frame_samples.h"

namespace {

size_t Distance(size_t a, size_t b) { return a > b ? a - b : b - a; }

}  // namespace

FrameSamples::Page* FrameSamples::Find(size_t page) const {
    if (page != lastPage_) {
        auto it = pages_.find(page);
        lastPage_ = page;
        lastFound_ = it == pages_.end() ? nullptr : it->second.get();
    }
    return lastFound_;
}

const FrameSamples::Entry& FrameSamples::operator[](size_t index) const {
    static const Entry kNone;
    const Page* page = Find(index / kPageSize);
    return page ? page->entries[index % kPageSize] : kNone;
}

void FrameSamples::Store(size_t index, const TimePlotSample& sample) {
    const size_t number = index / kPageSize;
    Page* page = Find(number);
    if (!page) {
        if (pages_.size() >= kMaxPages) {
            auto farthest = pages_.begin();
            for (auto it = pages_.begin(); it != pages_.end(); ++it)
                if (Distance(it->first, number) > Distance(farthest->first, number)) farthest = it;
            // The page's samples must leave the count before the page is destroyed. The remembered
            // lookup cannot point at it, because Find has just recorded a miss for number.
            held_ -= farthest->second->filled;
            pages_.erase(farthest);
        }
        page = pages_.emplace(number, std::make_unique<Page>()).first->second.get();
        // Replaces that miss, or the next Find would still report the new page as absent.
        lastPage_ = number;
        lastFound_ = page;
    }
    Entry& entry = page->entries[index % kPageSize];
    if (!entry) {
        ++page->filled;
        ++held_;
    }
    entry = sample;
    if (index >= size_) size_ = index + 1;
}
