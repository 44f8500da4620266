#pragma once
// What the camera's two recorders (raw .qtf and AVI) share as the job list and the owner see them: a
// requester mask (bit 0 the operator's command, bit k alarm k - 1's) and a thread of their own that alone
// opens and closes the files.
#include <functional>
#include <initializer_list>

class IRecorder {
public:
    virtual ~IRecorder() = default;
    // After each connect: the camera's output folder and history list; the thread starts when not running.
    virtual void Prepare() = 0;
    // Close step 2: the thread ends (a recording closes with its report). The wait has an end and serves only
    // the messages other threads send meanwhile; a thread that does not answer in time is left to end by
    // itself, and the log says so. Stop asks and waits; AskToStop only asks, and WaitStopped waits until limitMs
    // after askedAt (GetTickCount64), so that several recorders asked together end side by side.
    virtual void Stop() = 0;
    virtual void AskToStop() = 0;
    virtual bool WaitStopped(unsigned long long askedAt, unsigned long limitMs) = 0;
    // Refused (false) while the thread does not run.
    virtual bool RecordOn(int bit) = 0;
    virtual void RecordOff(int bit) = 0;
    virtual int GetMask() const = 0;
    // Called on the recorder's thread when a recording ends by itself (its file could not be created or
    // written, the disk is full) with the requesters it still had; their bits are gone from the mask by then.
    // Set before the thread first runs.
    virtual void SetEndedHandler(std::function<void(int mask)> handler) = 0;
    // Asked before the history row that says why a recording could not start or ended by itself, with the
    // row's text and the requesters it had (0 when unknown); false leaves the row out. Set before the thread
    // first runs; without one every such row is added.
    virtual void SetFailureFilter(std::function<bool(int textId, int mask)> filter) = 0;
};

// The recorders asked to stop all at once and then waited for within one limit, counted from the asking: one
// that does not end holds the others' ends up not at all, and the whole wait no longer than limitMs.
void StopRecordersTogether(std::initializer_list<IRecorder*> recorders, unsigned long limitMs);
