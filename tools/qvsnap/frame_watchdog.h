// The library's frame reads wait without a time limit; closing the socket is what ends them. The watchdog
// shuts the socket down when no frame came for too long, so the sample never hangs on a silent camera.
#pragma once

#include <winsock2.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qvsnap {

class FrameWatchdog {
public:
    FrameWatchdog(SOCKET sock, std::chrono::milliseconds limit)
        : sock_(sock), limit_(limit), deadline_(Clock::now() + limit), thread_([this] { Watch(); }) {}
    ~FrameWatchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    FrameWatchdog(const FrameWatchdog&) = delete;
    FrameWatchdog& operator=(const FrameWatchdog&) = delete;

    void Kick() {
        std::lock_guard lock(mutex_);
        deadline_ = Clock::now() + limit_;
    }
    bool Fired() const {
        std::lock_guard lock(mutex_);
        return fired_;
    }

private:
    using Clock = std::chrono::steady_clock;

    void Watch() {
        std::unique_lock lock(mutex_);
        while (!done_) {
            if (Clock::now() >= deadline_) {
                fired_ = true;
                ::shutdown(sock_, SD_BOTH);
                return;
            }
            wake_.wait_until(lock, deadline_);
        }
    }

    SOCKET sock_;
    std::chrono::milliseconds limit_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    Clock::time_point deadline_;
    bool done_ = false;
    bool fired_ = false;
    std::thread thread_;  // last: starts once everything it reads is set
};

}  // namespace qvsnap
