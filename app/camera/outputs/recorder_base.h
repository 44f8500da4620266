#pragma once
// The requester logic and thread that the raw and AVI recorders share. One lock guards the requester mask;
// RecordOn and RecordOff only change it and signal; the recorder's own thread alone opens and closes files, in the order of the requests.
// Each 0 -> non-zero change of the mask starts a new recording (a new file), even when the thread has not yet
// served the finish of the one before; RecordOn is refused while the thread does not run. A recording that
// cannot start or ends by itself clears the mask, adds a history row that says why (before the row that names
// the file written so far) and tells the owner's handler, so that no control keeps showing a recording that is
// not made.
#include "app/camera/outputs/recorder.h"
#include "app/foundation/lock.h"
#include "app/foundation/thread_ex.h"
#include "common/owned.h"
#include "mfc/cstring.h"

#include <atomic>
#include <cstdint>

class ThermalCamera;
class IHistoryList;

class RecorderBase : public IRecorder {
public:
    // tag: "RAW" or "AVI" for the debug traces; arrow: "=>" or ":" between "mask" and the bits.
    RecorderBase(ThermalCamera& camera, const wchar_t* tag, const wchar_t* arrow);
    ~RecorderBase() override;

    void Prepare() override;
    void Stop() override;
    void AskToStop() override;
    bool WaitStopped(unsigned long long askedAt, unsigned long limitMs) override;
    bool RecordOn(int bit) override;
    void RecordOff(int bit) override;
    int GetMask() const override;
    void SetEndedHandler(std::function<void(int mask)> handler) override { m_onEnded = std::move(handler); }
    void SetFailureFilter(std::function<bool(int textId, int mask)> filter) override {
        m_failureFilter = std::move(filter);
    }
    bool IsRunning() const { return m_thread.IsRunning() != 0; }
    // How long Stop waits for the thread (tests: a shorter one).
    void SetStopWait(DWORD ms) { m_stopWaitMs = ms; }
    // Times the thread looked at its recording (a frame due or not), for tests and the benchmark.
    uint64_t Passes() const { return m_passes.load(); }

    // The low 8 bits of a mask as '0'/'1', most significant first.
    static CString MaskBits(int mask);

protected:
    // On the recorder's thread. A recording starts (its first file, its start row; false when it cannot, after
    // Fail and with nothing left open); a frame is due (false ends the recording, after Fail); the recording
    // ends (its file closed, its finish row).
    virtual bool StartRecording() = 0;
    virtual bool WriteFrame() = 0;
    virtual void EndRecording() = 0;
    // Milliseconds until the next frame is due while recording, at most; FrameEvent, when not null, wakes the
    // thread earlier (a new frame came). A recorder that writes each frame the camera hands over sleeps until one
    // comes: the bound is only a safety look.
    virtual DWORD NextFrameWait() { return 1000; }
    virtual HANDLE FrameEvent() { return nullptr; }
    // The derived destructor's stop: the thread must be gone before the members it uses, however long that
    // takes (a close has already given up on it where it had to).
    void StopForGood();
    // The mask now, for the frame rows.
    int CurrentMask() const;
    // The text of the history row that says why the recording could not start or ended by itself.
    void Fail(int textId) { m_failText = textId; }

    ThermalCamera& m_camera;
    // The output folder, read as each recording starts: a folder changed meanwhile takes effect with the
    // next recording.
    CString m_basePath;
    IHistoryList* m_history = nullptr;

private:
    int RecordThreadProc(void* param);
    // The recording of this generation ended by itself: its requesters dropped, its failure row, the file
    // written so far closed and reported (open), the requesters told.
    void EndedByItself(uint32_t generation, bool open);

    const wchar_t* m_tag;
    const wchar_t* m_arrow;
    mutable CSection m_lock;
    int m_mask = 0;
    // Counts the 0 -> non-zero changes of the mask: a recording belongs to one of them.
    uint32_t m_generation = 0;
    int m_failText = 0;
    std::function<void(int mask)> m_onEnded;
    std::function<bool(int textId, int mask)> m_failureFilter;
    DWORD m_stopWaitMs = 2500;
    std::atomic<uint64_t> m_passes{0};
    halvex::HandleOwner m_quit, m_finish, m_start;
    CThreadEx<RecorderBase> m_thread;
};
