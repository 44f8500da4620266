/*
 * Callers change a requester mask under m_lock and signal auto-reset events, while one worker
 * thread waits on those events. At each wake the worker takes the mask and its generation
 * together, compares them with the recording it has open, and calls the derived class's
 * StartRecording, WriteFrame or EndRecording. The events only wake it; the mask and generation
 * decide what happens. Prepare has to start the thread before RecordOn is accepted.
 */
#include <winsock2.h>

#include "app/camera/outputs/recorder_base.h"

#include "app/camera/camera_log.h"
#include "app/camera/outputs/output_base.h"
#include "app/camera/thermal_camera.h"
#include "common/pumping_wait.h"

#include <objbase.h>

namespace {
// Auto-reset and not signalled at first: one wait uses up the signal, and several sets before it
// count as one, which loses nothing because the thread reads the mask afresh.
HANDLE NewAutoResetEvent() { return CreateEventW(nullptr, FALSE, FALSE, nullptr); }
}  // namespace

RecorderBase::RecorderBase(ThermalCamera& camera, const wchar_t* tag, const wchar_t* arrow)
    : m_camera(camera),
      m_tag(tag),
      m_arrow(arrow),
      m_quit(NewAutoResetEvent()),
      m_finish(NewAutoResetEvent()),
      m_start(NewAutoResetEvent()) {}

// Finds the thread gone when the derived destructor has called StopForGood. It cannot replace that
// call, since the overrides the thread uses no longer exist here.
RecorderBase::~RecorderBase() { StopForGood(); }

CString RecorderBase::MaskBits(int mask) {
    CString bits;
    // Mask 5 gives 00000101.
    for (int b = 7; b >= 0; --b) bits += (mask >> b) & 1 ? L'1' : L'0';
    return bits;
}

void RecorderBase::Prepare() {
    {
        ScopedLock guard(m_lock);
        m_history = m_camera.History();
    }
    // Named, so that a forced end's list of threads left running says which recorder it was.
    if (!m_thread.IsRunning())
        m_thread.Run(this, &RecorderBase::RecordThreadProc, FormatString(L"*** %s recorder thread ***", m_tag));
}

void RecorderBase::Stop() {
    const ULONGLONG asked = GetTickCount64();
    AskToStop();
    WaitStopped(asked, m_stopWaitMs);
}

void RecorderBase::AskToStop() {
    // Set only for a running thread: a signal left over would end the next thread at its first
    // wait.
    if (m_thread.IsRunning()) SetEvent(m_quit.get());
}

bool RecorderBase::WaitStopped(unsigned long long askedAt, unsigned long limitMs) {
    if (!m_thread.IsRunning()) return true;
    HANDLE thread = m_thread.GetThreadHandle();
    const ULONGLONG spent = GetTickCount64() - askedAt;
    // With a limit of 2500 and 900 ms spent, 1600 remain; from 2500 on it is 0, so the unsigned
    // subtraction cannot wrap and the wait merely looks.
    const DWORD left = spent >= limitMs ? 0 : static_cast<DWORD>(limitMs - spent);
    // Nothing posted runs in the middle of a close: only what other threads send is served meanwhile.
    if (!thread || halvex::WaitServingSentMessages(thread, left)) return true;
    CameraLog(L">> [E] < Output%s > the recorder's thread did not end in %lu ms, close goes on.", m_tag, limitMs);
    return false;
}

void StopRecordersTogether(std::initializer_list<IRecorder*> recorders, unsigned long limitMs) {
    const ULONGLONG asked = GetTickCount64();
    // Every recorder is asked before the first wait: two that need 2 s each are then done after
    // about 2 s, not 4.
    for (IRecorder* recorder : recorders)
        if (recorder) recorder->AskToStop();
    for (IRecorder* recorder : recorders)
        if (recorder) recorder->WaitStopped(asked, limitMs);
}

void RecorderBase::StopForGood() {
    Stop();
    if (!m_thread.IsRunning()) return;
    CameraLog(L">> [E] < Output%s > waiting for the recorder's thread before its recorder goes.", m_tag);
    m_thread.Wait(INFINITE);
}

bool RecorderBase::RecordOn(int bit) {
    ScopedLock guard(m_lock);
    if (!m_thread.IsRunning()) {
        DebugTrace(L"[ %s ON ] refused: the recorder does not run.", m_tag);
        return false;
    }
    // Only the first requester opens a new generation; a later one joins the recording. From 0,
    // bit value 1 and then 4 give mask 5 and one file.
    if (m_mask == 0) {
        ++m_generation;
        m_mask = bit;
        SetEvent(m_start.get());
    } else {
        m_mask |= bit;
    }
    DebugTrace(L"[ %s ON ] mask %s %s", m_tag, m_arrow, MaskBits(m_mask).GetString());
    return true;
}

void RecorderBase::RecordOff(int bit) {
    ScopedLock guard(m_lock);
    const int before = m_mask;
    // Mask 5 without 4 leaves 1, and the recording goes on.
    m_mask &= ~bit;
    // Only the last requester's leaving ends the recording; a mask already 0 reports nothing again.
    if (before != 0 && m_mask == 0) SetEvent(m_finish.get());
    DebugTrace(L"[ %s OFF ] mask %s %s", m_tag, m_arrow, MaskBits(m_mask).GetString());
}

int RecorderBase::GetMask() const {
    ScopedLock guard(m_lock);
    return m_mask;
}

int RecorderBase::CurrentMask() const { return GetMask(); }

// Only the mask is touched under the lock; the history row, the closing of the file and the
// handler come after it, so RecordOn and RecordOff need not wait for them. If a newer generation
// exists, its mask stays and the handler is not called.
void RecorderBase::EndedByItself(uint32_t generation, bool open) {
    int ended = 0;
    bool current;
    {
        ScopedLock guard(m_lock);
        // A newer 0 -> non-zero change has requesters of its own, which the next pass serves.
        current = m_generation == generation;
        if (current) {
            ended = m_mask;
            m_mask = 0;
        }
    }
    // Why, before the row that names the file written so far.
    if (m_failText && m_history && (!m_failureFilter || m_failureFilter(m_failText, ended)))
        m_history->AddReport(m_failText, kFailureRowColor, CString());
    m_failText = 0;
    if (open) EndRecording();
    if (!current) return;
    DebugTrace(L"[ %s END ] mask %s %s", m_tag, m_arrow, MaskBits(0).GetString());
    if (ended && m_onEnded) m_onEnded(ended);
}

int RecorderBase::RecordThreadProc(void*) {
    // The AVI frames are composed with Direct2D and WIC on this thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    HANDLE events[4] = {m_quit.get(), m_finish.get(), m_start.get(), FrameEvent()};
    // A null handle would make the whole wait fail, so a recorder without a frame event waits on
    // three.
    const DWORD eventCount = events[3] ? 4 : 3;
    DWORD timeout = INFINITE;
    bool recording = false;
    uint32_t recordingGeneration = 0;
    for (;;) {
        const DWORD result = WaitForMultipleObjects(eventCount, events, FALSE, timeout);
        // The lowest signalled index is reported, so quit goes before any other pending event.
        if (result == WAIT_OBJECT_0) {
            if (recording) EndRecording();
            ScopedLock guard(m_lock);
            m_mask = 0;
            break;
        }
        if (result == WAIT_FAILED) {
            // Keeps a wait that fails repeatedly from spinning.
            Sleep(10);
            continue;
        }
        int mask;
        uint32_t generation;
        {
            // Read under one lock, so that a mask is never paired with another generation's
            // number.
            ScopedLock guard(m_lock);
            mask = m_mask;
            generation = m_generation;
        }
        // Served in request order: a recording whose requesters all left, or that a newer 0 -> non-zero
        // change replaced, ends before the next one starts.
        if (recording && (mask == 0 || generation != recordingGeneration)) {
            EndRecording();
            recording = false;
        }
        // The generation test lets each request start at most once; it is noted before
        // StartRecording, so a failed start is not tried again until a new 0 -> non-zero change.
        if (!recording && mask != 0 && generation != recordingGeneration) {
            recordingGeneration = generation;
            m_basePath = m_camera.GetOutputPath();
            m_failText = 0;
            recording = StartRecording();
            if (!recording) EndedByItself(recordingGeneration, false);
        }
        if (recording) ++m_passes;
        // Also reached in the pass that started the recording, so the first WriteFrame waits for
        // no timeout.
        if (recording && !WriteFrame()) {
            recording = false;
            EndedByItself(recordingGeneration, true);
        }
        timeout = recording ? NextFrameWait() : INFINITE;
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}
