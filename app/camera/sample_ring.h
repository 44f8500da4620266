#pragma once
// A live time plot's samples: the newest `capacity`, oldest first, indexable, so that a chart copies the few it
// shows without walking every older one under the lock the stream thread needs. Storage comes in fixed blocks
// that never move: an element keeps its address until the ring drops it, and once the ring is full the slot of
// the oldest takes the newest without any allocation. Pure: no lock of its own (the feed's lock guards it).
#include <cstddef>
#include <vector>

template <class T, size_t kBlock = 1024>
class SampleRing {
public:
    explicit SampleRing(size_t capacity) : capacity_(capacity ? capacity : 1) {}

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    size_t capacity() const { return capacity_; }

    void push_back(const T& value) {
        if (count_ < capacity_) {
            const size_t at = Physical(count_);
            if (at / kBlock == blocks_.size()) blocks_.emplace_back(kBlock);
            Slot(at) = value;
            ++count_;
            return;
        }
        Slot(head_) = value;
        head_ = (head_ + 1) % capacity_;
    }
    void clear() {
        blocks_.clear();
        head_ = count_ = 0;
    }

    // 0 is the oldest; i must be below size().
    T& operator[](size_t i) { return Slot(Physical(i)); }
    const T& operator[](size_t i) const { return const_cast<SampleRing&>(*this)[i]; }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    T& back() { return (*this)[count_ - 1]; }
    const T& back() const { return (*this)[count_ - 1]; }

    class const_iterator {
    public:
        const_iterator(const SampleRing* ring, size_t i) : ring_(ring), i_(i) {}
        const T& operator*() const { return (*ring_)[i_]; }
        const T* operator->() const { return &(*ring_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return i_ == other.i_; }
        bool operator!=(const const_iterator& other) const { return i_ != other.i_; }

    private:
        const SampleRing* ring_;
        size_t i_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count_}; }

private:
    size_t Physical(size_t i) const { return (head_ + i) % capacity_; }
    T& Slot(size_t at) { return blocks_[at / kBlock][at % kBlock]; }

    size_t capacity_;
    size_t head_ = 0;  // where the oldest is, once the ring is full
    size_t count_ = 0;
    std::vector<std::vector<T>> blocks_;  // each exactly kBlock long, made as the ring first reaches it
};
