#pragma once
// What the camera's two recorders (raw .qtf and AVI) share as the job list and the owner see them: a
// requester mask (bit 0 the operator's command, bit k alarm k - 1's) and a thread of their own that alone
// opens and closes the files.
#include <functional>

class IRecorder {
public:
    virtual ~IRecorder() = default;
    // After each connect: the camera's output folder and history list; the thread starts when not running.
    virtual void Prepare() = 0;
    // Close step 2: the thread ends (a recording closes with its report); waits while pumping messages.
    virtual void Stop() = 0;
    // Refused (false) while the thread does not run.
    virtual bool RecordOn(int bit) = 0;
    virtual void RecordOff(int bit) = 0;
    virtual int GetMask() const = 0;
    // Called on the recorder's thread when a recording ends by itself (its file could not be created or
    // written, the disk is full) with the requesters it still had; their bits are gone from the mask by then.
    // Set before the thread first runs.
    virtual void SetEndedHandler(std::function<void(int mask)> handler) = 0;
};
