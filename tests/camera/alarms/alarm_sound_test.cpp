// The real alarm sound: a DirectShow graph over a small WAV file of our own, driven the way the stream thread and
// the owner window drive it. The tests run with an audio device that plays nowhere (null_audio.conf) and Wine's
// media readers (scripts/setup), so the sound plays to its end and loops on any machine; start, loop, stop and late
// notifications must neither crash nor hang.
#include "app/camera/alarm_sound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// 0.2 s of a 440 Hz tone, 8 kHz mono 16-bit PCM.
void WriteTone(const wchar_t* path) {
    const uint32_t rate = 8000, samples = rate / 5;
    std::vector<int16_t> pcm(samples);
    for (uint32_t i = 0; i < samples; ++i)
        pcm[i] = static_cast<int16_t>(8000 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / rate));
    FILE* f = _wfopen(path, L"wb");
    ASSERT_NE(f, nullptr);
    auto u32 = [f](uint32_t v) { fwrite(&v, 4, 1, f); };
    auto u16 = [f](uint16_t v) { fwrite(&v, 2, 1, f); };
    const uint32_t data = samples * 2;
    fwrite("RIFF", 1, 4, f);
    u32(36 + data);
    fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    fwrite("data", 1, 4, f);
    u32(data);
    fwrite(pcm.data(), 2, samples, f);
    fclose(f);
}

constexpr UINT kSoundMessage = WM_APP + 1;
// Events of a sound that played to its end and was started again several times over.
constexpr int kLoopedEvents = 8;

TEST(AlarmSoundDirectShow, PlaysLoopsAndStopsWithoutHanging) {
    // The test program may have joined an apartment already; only a call that succeeded is undone.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    WriteTone(L"tone.wav");
    HWND window = CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);

    std::unique_ptr<IAlarmSound> sound = MakeDirectShowSound();
    sound->Start(L"tone.wav", window, kSoundMessage);
    EXPECT_TRUE(sound->IsPlaying());
    // The owner's handler: every notification goes to the sound, which restarts it at its end. The tone lasts
    // 0.2 s; a sound that did not start again at its end would go quiet after its first few events.
    int notifications = 0;
    const ULONGLONG deadline = GetTickCount64() + 20000;
    while (notifications < kLoopedEvents && GetTickCount64() < deadline) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == kSoundMessage) {
                ++notifications;
                sound->OnNotify();
            } else {
                DispatchMessageW(&m);
            }
        }
        Sleep(10);
    }
    EXPECT_GE(notifications, kLoopedEvents) << "the sound played to its end and started again, time after time";
    EXPECT_TRUE(sound->IsPlaying());

    sound->Stop();
    EXPECT_FALSE(sound->IsPlaying());
    // A completion queued before the stop finds nothing to restart.
    PostMessageW(window, kSoundMessage, 0, 0);
    sound->OnNotify();
    EXPECT_FALSE(sound->IsPlaying());

    // Starting again replaces the graph; a missing file plays nothing and stops cleanly.
    sound->Start(L"no such file.wav", window, kSoundMessage);
    sound->Stop();
    EXPECT_FALSE(sound->IsPlaying());
    sound.reset();
    DestroyWindow(window);
    if (SUCCEEDED(com)) CoUninitialize();
}

TEST(AlarmSoundDirectShow, TheStreamAndTheUIThreadMeetInItWithoutHarm) {
    // The stream thread starts and stops the sound while the owner's UI thread handles its notifications and
    // asks whether it plays: each side must find the graph whole or gone, never half built or half released,
    // and neither waits for the other's graph building.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    WriteTone(L"tone_threads.wav");
    HWND window = CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    std::unique_ptr<IAlarmSound> sound = MakeDirectShowSound();
    std::atomic<bool> done{false};
    std::atomic<int> starts{0};
    std::thread stream([&] {
        const HRESULT streamCom = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        for (int i = 0; i < 10; ++i) {
            sound->Start(i % 3 == 2 ? L"no such file.wav" : L"tone_threads.wav", window, kSoundMessage);
            ++starts;
            Sleep(20);
            if (i % 2) sound->Stop();
        }
        sound->Stop();
        if (SUCCEEDED(streamCom)) CoUninitialize();
        done = true;
    });
    int notifications = 0, polls = 0;
    const ULONGLONG deadline = GetTickCount64() + 60000;
    while (!done && GetTickCount64() < deadline) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == kSoundMessage) ++notifications;
            DispatchMessageW(&m);
        }
        // The owner's handler, also when no notification came: an event queue that is empty or gone is no harm.
        sound->OnNotify();
        sound->IsPlaying();
        ++polls;
        Sleep(1);
    }
    stream.join();
    EXPECT_TRUE(done) << "the stream thread's starts and stops did not end";
    EXPECT_EQ(starts, 10);
    EXPECT_GT(polls, 0);
    EXPECT_FALSE(sound->IsPlaying()) << "stopped last";
    sound->OnNotify();
    EXPECT_FALSE(sound->IsPlaying());
    sound.reset();
    DestroyWindow(window);
    if (SUCCEEDED(com)) CoUninitialize();
}

}  // namespace
