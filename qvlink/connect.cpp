// The connect sequence and the connection exports.
#include <cstdio>

#include "connection.h"
#include "netlog.h"
#include "qvlink/data_block.h"
#include "qvlink/qvlink.h"
#include "reception.h"

using namespace qvlink;

namespace {

// Fills the %s in each format given to Log; OpenConnect logs its own steps under its own name.
const char* const kConnect2 = "QVAPI_Connect2";

// Stands for no keep-alive in the caller's timer variable. It is not null, so testing for null
// alone does not tell whether a timer exists.
HANDLE const kNoTimer = INVALID_HANDLE_VALUE;

// Reads the data block of the record, so it has a meaning only after ReceivePacket has succeeded
// on that record.
bool IsSupportModel(const IRF_IR_CAM_DATA_T* r) {
    const uint8_t level = block::DataLevel(r->dataBlock), model = block::Model(r->dataBlock);
    return level >= 32 && model >= IRF_MODEL_ALDER && model <= IRF_MODEL_CEDAR;
}

// The format must hold exactly one %s, since the name is the sole argument passed on.
void Log(const char* format) { WriteNetLogF(format, kConnect2); }

// Way out for failures after OpenConnect has succeeded: the socket and its keep-alive exist by
// then and both must go.
IRF_STATUS FailConnected(SOCKET* sock, HANDLE* timer, int status) {
    // The timer is passed by value, so the caller's variable still has to be reset afterwards.
    CloseConnection(sock, *timer);
    *sock = INVALID_SOCKET;
    *timer = kNoTimer;
    Log(">>> [E] [ %s ] Connect Fail...\n");
    Log("===== [ %s ] End. =====\n");
    return IRF_STATUS(status);
}

}  // namespace

extern "C" {

// Opens the connection, then makes two exchanges, camera data and core info, each a request
// followed by a wait for its reply. Both replies are received into the same record. Success leaves
// the socket open and the keep-alive running until QVAPI_Disconnect.
IRF_STATUS QVAPI_Connect2(SOCKET* sock, HANDLE* timer, const char* address, uint16_t port, IRF_IR_CAM_DATA_T* record) {
    if (!sock || !timer || !address || !record) return IRF_ARGUMENT_ERROR;
    Log("===== [ %s ] Start. =====\n");
    *sock = INVALID_SOCKET;
    *timer = kNoTimer;
    // A 16-bit port has at most five digits, 65535, so the text fits.
    char portText[16];
    std::snprintf(portText, sizeof portText, "%d", int(port));

    const IRF_STATUS opened = OpenConnect(sock, timer, address, portText, AF_INET, SOCK_STREAM);
    if (opened != IRF_NO_ERROR) {
        *sock = INVALID_SOCKET;
        *timer = kNoTimer;
        Log(">>> [E] [ %s ] Fail.\n");
        return opened;
    }
    Log("06. [ %s ] OpenConnect OK\n");
    SendCameraMessage(*sock, timer, _IRF_REQ_CAM_DATA, 0, 0);
    Log("07. [ %s ] _IRF_REQ_CAM_DATA -> SendCameraMessage OK\n");

    int st = ReceivePacket(*sock, timer, record, kReplyWaitMs);
    if (st != IRF_NO_ERROR) {
        Log(">>> [E] [ %s ] GetIRImages2() Fail.\n");
        return FailConnected(sock, timer, st);
    }
    Log("08. [ %s ] GetIRImages2() OK\n");
    // An unsupported model is only noted: the caller decides what it accepts.
    Log(IsSupportModel(record) ? "09. [ %s ] IsSupportModel OK\n" : ">>> [E] [ %s ] IsSupportModel() Fail.\n");

    SendCameraMessage(*sock, timer, _IRF_COREINFO, 0, 0);
    Log("10. [ %s ] _IRF_COREINFO -> SendCameraMessage OK\n");
    st = ReceivePacket(*sock, timer, record, kReplyWaitMs);
    if (st != IRF_NO_ERROR) {
        Log(">>> [E] [ %s ] GetIRImages2() Fail.\n");
        return FailConnected(sock, timer, st);
    }
    Log("11. [ %s ] GetIRImages2() OK\n");
    Log("12. [ %s ] Connect success. -> Finish.\n");
    Log("===== [ %s ] End. =====\n");
    return IRF_NO_ERROR;
}

// Shorter variant with a fixed port and no core info exchange. Unlike QVAPI_Connect2, it refuses
// an unsupported model and closes the connection.
IRF_STATUS QVAPI_Connect(SOCKET* sock, HANDLE* timer, const char* address, IRF_IR_CAM_DATA_T* record) {
    if (!sock || !timer || !address || !record) return IRF_ARGUMENT_ERROR;
    *sock = INVALID_SOCKET;
    *timer = kNoTimer;
    const IRF_STATUS opened = OpenConnect(sock, timer, address, "15001", AF_INET, SOCK_STREAM);
    if (opened != IRF_NO_ERROR) {
        *sock = INVALID_SOCKET;
        *timer = kNoTimer;
        return opened;
    }
    SendCameraMessage(*sock, timer, _IRF_REQ_CAM_DATA, 0, 0);
    int st = ReceivePacket(*sock, timer, record, kReplyWaitMs);
    // The model is looked at only after a good reception, so a receive error keeps its own status.
    if (st == IRF_NO_ERROR && !IsSupportModel(record)) st = IRF_UNSUPPORTED_MODEL;
    if (st == IRF_NO_ERROR) return IRF_NO_ERROR;
    CloseConnection(sock, *timer);
    *sock = INVALID_SOCKET;
    *timer = kNoTimer;
    return IRF_STATUS(st);
}

// A repeated call finds INVALID_SOCKET and closes nothing; the result is IRF_NO_ERROR either way.
IRF_STATUS QVAPI_Disconnect(SOCKET* sock, HANDLE* timer) {
    // The socket is closed whenever there is one, also when no keep-alive timer could be made.
    if (sock && *sock != INVALID_SOCKET) CloseConnection(sock, timer ? *timer : nullptr);
    if (sock) *sock = INVALID_SOCKET;
    if (timer) *timer = kNoTimer;
    return IRF_NO_ERROR;
}

}  // extern "C"
