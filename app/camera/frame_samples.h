#pragma once
// A playback series' samples by frame index. A recording may claim tens of millions of frames, and the
// operator may jump anywhere in it: entries exist only for frames that were fed, in pages of kPageSize, and
// at most kMaxPages pages are held (about as many samples as the live list keeps). Past that, the held page
// farthest from the frame being stored is dropped, and its frames read as never fed.
//
// Not thread-safe: the feed's lock guards it, for the stream thread's stores and the chart's reads alike.
#include "app/camera/time_plot_sample.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

class FrameSamples {
public:
    static constexpr size_t kPageSize = 1024;
    static constexpr size_t kMaxPages = 49;

    using Entry = std::optional<TimePlotSample>;

    // One past the highest frame index stored so far.
    size_t size() const { return size_; }
    // The sample of a frame, empty when it was not fed (or its page was dropped); any index may be asked.
    const Entry& operator[](size_t index) const;
    // Stores or overwrites the sample of a frame.
    void Store(size_t index, const TimePlotSample& sample);
    // The samples held.
    int32_t Held() const { return held_; }
    size_t HeldPages() const { return pages_.size(); }

private:
    struct Page {
        std::array<Entry, kPageSize> entries;
        int32_t filled = 0;
    };
    Page* Find(size_t page) const;

    std::map<size_t, std::unique_ptr<Page>> pages_;
    size_t size_ = 0;
    int32_t held_ = 0;
    // The page looked up last: a chart reads runs of neighbouring frames, most of them on one page.
    mutable size_t lastPage_ = SIZE_MAX;
    mutable Page* lastFound_ = nullptr;
};
