#pragma once
// An SDK table for tests: the camera's connection calls are answered by a script, the engine calls go to the
// real engine; every call except the receive is recorded by name and arguments.
#include <winsock2.h>

#include "app/camera/camera_sdk.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace fakesdk {

struct Receive {
    IRF_STATUS status;
    int kind;  // lastKind of the record; a frame (5) gets the next frame number
};

struct Script {
    IRF_STATUS connectStatus = IRF_NO_ERROR;
    uint8_t dataBlock[IRF_DATA_BLOCK_SIZE] = {};
    uint8_t sysPayload[64] = {};
    IRF_STATUS sendCommandStatus = IRF_NO_ERROR;
    // Answers of the receive in order; once they are used up the receive blocks on a real loopback socket
    // that nothing writes to, until the socket is shut down or closed (then -11).
    std::deque<Receive> receives;
    uint32_t nextFrameNumber = 1;
    float rangeMin[4] = {-20.0f, 0.0f, 30.0f, -40.0f};
    float rangeMax[4] = {120.0f, 650.0f, 45.0f, 20.0f};
    // Which ROI a temperature buffer belongs to, for the TempCorr2 record (-1 unknown).
    std::function<int(const float*)> roiOfBuffer;
    // Connect2 first waits for this event to be set (up to 10 s), when there is one.
    HANDLE connectGate = nullptr;
    // Connect2 hands out its socket at once and waits up to 5 s for the camera's first answer, as the SDK does,
    // on a peer that never answers; it records "Connect2 woken" when the wait ended early, else "Connect2 timed
    // out", and fails.
    bool connectWaitsForReply = false;
    IRF_STATUS sysDataStatus = IRF_NO_ERROR;
};

// Script defaults: data version 33, model 0x20 (384 x 288), range index 0, mask 0b0001, range name "NORMAL",
// correction 95/100/20.0, MAC 00:1B:5A:10:20:30, IP 192.168.0.10, firmware 1.2.3-4-5.
void Reset();
Script& S();
std::vector<std::string> Calls();
void ClearCalls();
// Calls whose text starts with prefix, in order.
std::vector<std::string> CallsStartingWith(const std::string& prefix);
int ReceiveCalls();
// Replaces the receive script (the receive thread may be reading it).
void SetReceives(std::deque<Receive> receives);
const CameraSdk& Table();
// Sets the model code (byte 5) and the range mask (bytes 339..340) of the scripted data block.
void SetModel(uint8_t code);
void SetRangeMask(uint16_t mask);

}  // namespace fakesdk
