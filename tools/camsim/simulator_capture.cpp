// The simulator's settings and capture side: what tests read and wait for while the I/O thread runs.
#include <algorithm>
#include <thread>

#include "camsim.h"
#include "protocol.h"

namespace camsim {

using std::chrono::milliseconds;

// Reads past the end give 0 instead of failing: in a packet of 5 bytes U16(3) takes bytes 3 and 4,
// while U16(4) answers 0. A test that must tell a real zero from a short packet has to look at
// bytes.size() too.
uint16_t ReceivedPacket::U16(size_t offset) const {
    return offset + 2 <= bytes.size() ? GetU16LE(bytes.data() + offset) : 0;
}

uint32_t ReceivedPacket::U32(size_t offset) const {
    return offset + 4 <= bytes.size() ? GetU32LE(bytes.data() + offset) : 0;
}

// The change runs under the lock, so the I/O thread cannot see it half made.
void CameraSimulator::Update(const std::function<void(Settings&)>& change) {
    std::unique_lock lock(mutex_);
    change(settings_);
    // The pass under way took the old settings: once the next one has begun, it has ended.
    const uint64_t taken = passes_ + 1;
    // On the I/O thread itself the wait is skipped, because the pass it would wait for cannot
    // begin until this call returns. From other threads, with passes_ at 7, the wait ends at 8,
    // when running_ drops, or after five seconds.
    if (running_ && std::this_thread::get_id() != thread_.get_id())
        changed_.wait_for(lock, std::chrono::seconds(5), [&] { return passes_ >= taken || !running_; });
}

Settings CameraSimulator::Current() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

// Returns a copy, which the caller can walk while the I/O thread goes on adding packets.
std::vector<ReceivedPacket> CameraSimulator::Packets() const {
    std::lock_guard lock(mutex_);
    return packets_;
}

std::vector<ConnectionEvent> CameraSimulator::Connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

// Frame and connection totals are kept; just the packet list starts again.
void CameraSimulator::ClearPackets() {
    std::lock_guard lock(mutex_);
    packets_.clear();
}

size_t CameraSimulator::Count(uint16_t packetId) const {
    std::lock_guard lock(mutex_);
    return size_t(
        std::count_if(packets_.begin(), packets_.end(), [&](const ReceivedPacket& p) { return p.id == packetId; }));
}

uint64_t CameraSimulator::FramesSent() const {
    std::lock_guard lock(mutex_);
    return framesSent_;
}

bool CameraSimulator::ClientConnected() const {
    std::lock_guard lock(mutex_);
    return connected_;
}

size_t CameraSimulator::FramingErrors() const {
    std::lock_guard lock(mutex_);
    return framingErrors_;
}

void CameraSimulator::OnPacket(std::function<void(const ReceivedPacket&)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

// The predicate runs with the mutex held, so it reads the members directly. It is tested before
// the first wait, so a condition that already holds returns true at once; after a timeout the
// answer is its last value.
template <class Pred>
bool CameraSimulator::WaitUntil(Pred pred, milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, pred);
}

bool CameraSimulator::WaitFor(const std::function<bool(const std::vector<ReceivedPacket>&)>& done,
                              milliseconds timeout) const {
    return WaitUntil([&] { return done(packets_); }, timeout);
}

// Packets already in the list count as well.
bool CameraSimulator::WaitForPacket(uint16_t packetId, size_t count, milliseconds timeout) const {
    return WaitUntil(
        [&] {
            return size_t(std::count_if(packets_.begin(), packets_.end(),
                                        [&](const ReceivedPacket& p) { return p.id == packetId; })) >= count;
        },
        timeout);
}

bool CameraSimulator::WaitForFrames(uint64_t count, milliseconds timeout) const {
    return WaitUntil([&] { return framesSent_ >= count; }, timeout);
}

bool CameraSimulator::WaitForConnections(size_t connects, size_t disconnects, milliseconds timeout) const {
    return WaitUntil(
        [&] {
            // Counts the whole history, not the present state: connect, disconnect, connect gives
            // up = 2 and one disconnect.
            const size_t up = size_t(std::count_if(connections_.begin(), connections_.end(),
                                                   [](const ConnectionEvent& e) { return e.connected; }));
            return up >= connects && connections_.size() - up >= disconnects;
        },
        timeout);
}

}  // namespace camsim
