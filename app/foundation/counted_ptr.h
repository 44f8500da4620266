#pragma once
// Reference-counted pointer with a plain (not atomic) counter: all copies of
// one pointer are made and released on one thread or under their owner's lock.
#include <cstdint>
#include <utility>

template <class T>
class CountedPtr {
public:
    CountedPtr() = default;
    // A null object makes an empty pointer: no counter is allocated.
    explicit CountedPtr(T* object) : count_(object ? new int32_t(1) : nullptr), object_(object) {}
    CountedPtr(const CountedPtr& other) : count_(other.count_), object_(other.object_) {
        if (object_) ++*count_;
    }
    CountedPtr(CountedPtr&& other) noexcept
        : count_(std::exchange(other.count_, nullptr)), object_(std::exchange(other.object_, nullptr)) {}
    ~CountedPtr() { Release(); }

    // The source is counted before the old target is released, so that
    // self-assignment and a source living inside the old target stay sound.
    CountedPtr& operator=(const CountedPtr& other) {
        CountedPtr keep(other);
        Swap(keep);
        return *this;
    }
    CountedPtr& operator=(CountedPtr&& other) noexcept {
        CountedPtr keep(std::move(other));
        Swap(keep);
        return *this;
    }

    void Release() {
        if (!object_) return;
        T* object = std::exchange(object_, nullptr);
        int32_t* count = std::exchange(count_, nullptr);
        // GCC cannot see that another copy still holds the counter.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
        if (--*count == 0) {
            delete object;
            delete count;
        }
#pragma GCC diagnostic pop
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    int32_t use_count() const { return count_ ? *count_ : 0; }

private:
    void Swap(CountedPtr& other) {
        std::swap(count_, other.count_);
        std::swap(object_, other.object_);
    }

    int32_t* count_ = nullptr;
    T* object_ = nullptr;
};
