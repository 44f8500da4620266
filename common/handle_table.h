// Objects behind opaque 64-bit handles given to a library's clients.
//
// A handle is proposed by the caller (a tick count, so handles look alike across runs), but a
// handle that was ever issued is never issued again: a client still holding a deleted handle
// must be told "unknown handle", never reach a newer object. Objects are shared: a call that
// found one keeps it alive after it has been removed from the table, so a concurrent delete
// never frees an object under a running call.
//
// The table takes no lock of its own: each library guards it with the lock that also covers
// its other shared state, held only for the table operation.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace halvex {

template <class T>
class HandleTable {
public:
    explicit HandleTable(uint64_t limit = 0xFFFFFFFFull) : limit_(limit) {}

    // Lists the object and returns its handle: the candidate when it is free and above every
    // handle issued before, else one more than the largest handle listed or issued; past the
    // limit, the smallest free value.
    uint64_t Add(std::shared_ptr<T> object, uint64_t candidate) {
        uint64_t handle = candidate & limit_;
        bool collision = handle == 0 || handle <= lastIssued_ || Contains(handle);
        if (collision) {
            uint64_t largest = lastIssued_;
            for (const Entry& e : entries_) largest = std::max(largest, e.handle);
            handle = largest + 1;
            if (handle > limit_) {
                for (handle = 1; Contains(handle); ++handle) {}
            }
        }
        lastIssued_ = std::max(lastIssued_, handle);
        entries_.push_back({handle, std::move(object)});
        return handle;
    }

    std::shared_ptr<T> Find(uint64_t handle) const {
        for (const Entry& e : entries_)
            if (e.handle == handle) return e.object;
        return nullptr;
    }

    // Unlinks the object; the caller (or the last call still using it) frees it.
    std::shared_ptr<T> Remove(uint64_t handle) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.handle == handle; });
        if (it == entries_.end()) return nullptr;
        std::shared_ptr<T> object = std::move(it->object);
        entries_.erase(it);
        return object;
    }

    std::vector<std::shared_ptr<T>> RemoveAll() {
        std::vector<std::shared_ptr<T>> all;
        all.reserve(entries_.size());
        for (Entry& e : entries_) all.push_back(std::move(e.object));
        entries_.clear();
        return all;
    }

    // Visits the listed objects in order of creation: f(handle, T&).
    template <class F>
    void ForEach(F&& f) const {
        for (const Entry& e : entries_) f(e.handle, *e.object);
    }

    bool Contains(uint64_t handle) const {
        return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.handle == handle; });
    }
    size_t Size() const { return entries_.size(); }
    uint64_t LastIssued() const { return lastIssued_; }

private:
    struct Entry {
        uint64_t handle;
        std::shared_ptr<T> object;
    };
    std::vector<Entry> entries_;
    uint64_t lastIssued_ = 0;
    uint64_t limit_;
};

}  // namespace halvex
