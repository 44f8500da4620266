#pragma once
// One alarm's looping sound. The stream thread starts and stops it; the owner window's handler of
// WM_ALARM_SOUND_EVENT (WM_APP + 1 + n) calls OnNotify on the UI thread, which restarts the sound when it
// has played to its end. An implementation guards its own state, since the two threads meet in it.
#include "mfc/cstring.h"

#include <windows.h>

#include <functional>
#include <memory>

class IAlarmSound {
public:
    virtual ~IAlarmSound() = default;
    // Stops a sound that plays, then plays the file, notifying window with message.
    virtual void Start(const CString& path, HWND window, UINT message) = 0;
    virtual void Stop() = 0;
    // One pending event of the sound; at its end the sound starts again from the beginning.
    virtual void OnNotify() = 0;
    virtual bool IsPlaying() const = 0;
};

// Makes the sound of alarm n (0..3).
using AlarmSoundFactory = std::function<std::unique_ptr<IAlarmSound>(int alarm)>;

// The real one: a DirectShow filter graph (CLSID_FilterGraph) with its media control, event and position
// interfaces, all four behind one lock. COM must be initialised on the threads that call it.
std::unique_ptr<IAlarmSound> MakeDirectShowSound();
