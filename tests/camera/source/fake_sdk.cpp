/*
 * Answers the connection calls from one process-wide script and forwards the engine calls to the
 * QVAPI functions, adding a text entry to the call log before the work is done. Connect2 copies
 * the scripted data block into the caller's record and hands out a loopback socket; GetIRImages
 * later takes the model from that record and waits on that socket once the scripted answers run
 * out. Reset has to come before a connect, since it fills the data block; a test then adjusts the
 * script, gives Table to the camera and reads the log.
 */
#include "fake_sdk.h"

#include "common/le_bytes.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <sstream>

namespace fakesdk {
namespace {

// Guards g_calls and the receive queue in g_script. The fakes read the other script fields without
// it, so those must not be changed while another thread may be inside a fake call.
std::mutex g_mutex;
std::vector<std::string> g_calls;
std::atomic<int> g_receives{0};
Script g_script;
SOCKET g_peer = INVALID_SOCKET;
// Disconnect clears a handle of this value without passing it to closesocket.
constexpr SOCKET kFakeSocket = 777;

// Writes the arguments in parentheses with commas between them: Record("MirrorFlip", 1, 0) logs
// "MirrorFlip(1,0)", and a call without arguments logs the bare name. Values are streamed by their
// own type, so an eight-bit integer would come out as a character. The text is built before the
// lock is taken, which keeps the lock short.
template <class... Args>
void Record(const char* name, const Args&... args) {
    std::ostringstream text;
    text << name;
    if constexpr (sizeof...(Args) > 0) {
        text << '(';
        const char* sep = "";
        ((text << sep << args, sep = ","), ...);
        text << ')';
    }
    std::lock_guard<std::mutex> guard(g_mutex);
    g_calls.push_back(text.str());
}

// A connected loopback pair: the camera gets one end, g_peer keeps the other open and silent.
SOCKET OpenSilentSocket() {
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(addr);
    bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    listen(listener, 1);
    // The bind asked for port 0, so the port the system picked is read back here for the client to
    // connect to.
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length);
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The connection completes against the listen backlog, so connect and accept can follow each
    // other on one thread.
    connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    // Only the latest peer is kept. Closing the previous one ends the earlier pair, which would
    // wake a receive still waiting on it.
    if (g_peer != INVALID_SOCKET) closesocket(g_peer);
    g_peer = accept(listener, nullptr, nullptr);
    closesocket(listener);
    return client;
}

// The gate comes first, then the waiting connect, which always fails, then the scripted status.
// Only a connect that passes all three fills the record; on the failing paths *sock ends as
// INVALID_SOCKET.
IRF_STATUS Connect2(SOCKET* sock, HANDLE* timer, const char* address, uint16_t port, IRF_IR_CAM_DATA_T* record) {
    Record("Connect2", address, port);
    *timer = nullptr;
    // The result of the wait is not looked at: after 10 s the connect goes on just as if the event
    // had been set.
    if (g_script.connectGate) WaitForSingleObject(g_script.connectGate, 10000);
    if (g_script.connectWaitsForReply) {
        *sock = OpenSilentSocket();
        // Logged after *sock is set, so a test that sees this entry knows the caller's socket is
        // already there to be shut down or closed.
        Record("Connect2 waiting");
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(*sock, &readable);
        timeval limit{5, 0};
        const int ready = select(0, &readable, nullptr, nullptr, &limit);
        // Only 0 means that the five seconds passed. A socket made readable by a shutdown gives 1
        // and one closed under the wait gives an error; both count as woken.
        Record(ready == 0 ? "Connect2 timed out" : "Connect2 woken");
        // As the SDK closes a failed connect: the caller's copy goes first.
        const SOCKET s = *sock;
        *sock = INVALID_SOCKET;
        closesocket(s);
        return ready == 0 ? IRF_RECEIVE_ERROR : IRF_HANDLE_ERROR;
    }
    if (g_script.connectStatus != IRF_NO_ERROR) {
        *sock = INVALID_SOCKET;
        return g_script.connectStatus;
    }
    std::memcpy(record->dataBlock, g_script.dataBlock, sizeof(record->dataBlock));
    record->lastKind = IRF_KIND_COREINFO;
    *sock = OpenSilentSocket();
    return IRF_NO_ERROR;
}

IRF_STATUS Disconnect(SOCKET* sock, HANDLE* timer) {
    Record("Disconnect");
    if (*sock != INVALID_SOCKET && *sock != kFakeSocket) closesocket(*sock);
    *sock = INVALID_SOCKET;
    *timer = nullptr;
    return IRF_NO_ERROR;
}

IRF_STATUS SendCommand(SOCKET, HANDLE*, eIR_COMMAND_TYPE command) {
    Record("SendCommand", int(command));
    return g_script.sendCommandStatus;
}

IRF_STATUS SendMessageToCamera(SOCKET, HANDLE*, int type, uint16_t v1, uint16_t v2, uint32_t v3, uint32_t v4,
                               uint32_t v5) {
    Record("SendMessageToCamera", type, v1, v2, v3, v4, v5);
    return IRF_NO_ERROR;
}

IRF_STATUS SendCameraConfig(SOCKET, HANDLE*, uint16_t item, uint16_t value, uint32_t v3, uint32_t v4, uint32_t v5) {
    Record("SendCameraConfig", item, value, v3, v4, v5);
    return IRF_NO_ERROR;
}

IRF_STATUS GetCamSysData(SOCKET, HANDLE*, IRF_CAM_SYS_DATA_T* sys) {
    Record("GetCamSysData");
    // On a scripted failure the caller's structure is left untouched, its kind included.
    if (g_script.sysDataStatus != IRF_NO_ERROR) return g_script.sysDataStatus;
    std::memcpy(sys->payload, g_script.sysPayload, sizeof(sys->payload));
    sys->kind = IRF_KIND_SYS_DATA;
    return IRF_NO_ERROR;
}

// Counted in g_receives instead of the call log, so the log does not depend on how often the
// stream thread polls.
IRF_STATUS GetIRImages(SOCKET sock, HANDLE*, IRF_IR_CAM_DATA_T* record) {
    ++g_receives;
    Receive next{0, 0};
    bool scripted = false;
    {
        // The lock covers only the taking of one answer. The wait below runs without it, so other
        // threads can still record calls or replace the script; new answers do not wake a receive
        // already waiting and go to the next call.
        std::lock_guard<std::mutex> guard(g_mutex);
        if (!g_script.receives.empty()) {
            next = g_script.receives.front();
            g_script.receives.pop_front();
            scripted = true;
        }
    }
    record->lastKind = IRF_KIND_NONE;
    if (!scripted) {
        char byte;
        // As the SDK waits: select without a time limit, then recv. Nothing is ever written to the peer, so
        // this returns only when the socket is shut down or closed.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(sock, &readable);
        if (select(0, &readable, nullptr, nullptr, nullptr) == 1) recv(sock, &byte, 1, 0);
        return IRF_RECEIVE_ERROR;
    }
    record->lastKind = next.kind;
    if (next.status == IRF_NO_ERROR && next.kind == IRF_KIND_IR_DATA) {
        // The size follows the model code that Connect2 put into this record, not the current
        // script. The frame number goes 146 elements into the row after the pixels: for 384 x 288
        // that is 110592 + 146 = 110738. With another code both sizes stay 0 and the number lands
        // at element 146. The pixels are not written.
        uint32_t w = 0, h = 0;
        switch (record->dataBlock[5]) {
            case 0x20: w = 384, h = 288; break;
            case 0x21: w = 640, h = 480; break;
            case 0x22: w = 1024, h = 768; break;
        }
        halvex::PutU32LE(reinterpret_cast<uint8_t*>(record->rawBuffer + size_t(w) * h + 146),
                         g_script.nextFrameNumber++);
    }
    return next.status;
}

IRF_STATUS GetTempRangeValue(IRF_IR_CAM_DATA_T*, IRF_DYNAMIC_RANGE_T range, float* tMin, float* tMax, uint16_t* rawMin,
                             uint16_t* rawMax) {
    Record("GetTempRangeValue", int(range));
    // The scripted limits have four entries, so an index outside 0 to 3 is refused before the
    // arrays are read, and the outputs stay as they were.
    if (int(range) < 0 || int(range) > 3) return IRF_HANDLE_ERROR;
    *tMin = g_script.rangeMin[range];
    *tMax = g_script.rangeMax[range];
    *rawMin = 2000;
    *rawMax = 14000;
    return IRF_NO_ERROR;
}

QVAPI_OBJECT CreateObject(const __thermal_camera_isp_initial_configuration__* config,
                          __thermal_camera_isp_sdk_error_code__* code) {
    // Logs the value the caller passed in, because the engine may overwrite it during the call.
    Record("CreateObject", *code);
    return QVAPI_CreateObject(config, code);
}

PXCORE_RESULT DeleteObject(QVAPI_OBJECT object) {
    Record("DeleteObject");
    return QVAPI_DeleteObject(object);
}

PXCORE_RESULT GetCLDeviceCounts(int* count) {
    Record("GetCLDeviceCounts");
    return QVAPI_GetCLDeviceCounts(count);
}

PXCORE_RESULT SetROI(QVAPI_OBJECT o, const __thermal_camera_isp_sdk_roi_config_param__* roi, int index) {
    Record("SetROI", index);
    return QVAPI_SetROI(o, roi, index);
}

PXCORE_RESULT SetIsotherm_v2(QVAPI_OBJECT o, const __thermal_camera_isp_sdk_isotherm_config_param_v2__* iso,
                             int index) {
    Record("SetIsotherm_v2", index);
    return QVAPI_SetIsotherm_v2(o, iso, index);
}

PXCORE_RESULT SetPalette(QVAPI_OBJECT o, const __thermal_camera_isp_sdk_palette_config_param__* p) {
    Record("SetPalette", p->palette, p->reverse);
    return QVAPI_SetPalette(o, p);
}

PXCORE_RESULT MirrorFlip(QVAPI_OBJECT o, uint16_t* raw, int mirror, int flip) {
    Record("MirrorFlip", mirror, flip);
    return QVAPI_MirrorFlip(o, raw, mirror, flip);
}

PXCORE_RESULT Raw2Temp(QVAPI_OBJECT o, float* t, const uint16_t* raw, int range) {
    Record("Raw2Temp", range);
    return QVAPI_Raw2Temp(o, t, raw, range);
}

PXCORE_RESULT TempCorr2(QVAPI_OBJECT o, const float* src, float* dst,
                        const __thermal_camera_isp_sdk_thermal_correction_information__* c, int range) {
    // This call carries no ROI index, so the script's callback derives one from the destination
    // buffer; TempCorrROI below gets its index as an argument.
    Record("TempCorr2", g_script.roiOfBuffer ? g_script.roiOfBuffer(dst) : -1);
    return QVAPI_TempCorr2(o, src, dst, c, range);
}

PXCORE_RESULT TempCorrROI(QVAPI_OBJECT o, const float* src, float* dst,
                          const __thermal_camera_isp_sdk_thermal_correction_information__* c, int range, int roi) {
    Record("TempCorrROI", roi);
    return QVAPI_TempCorrROI(o, src, dst, c, range, roi);
}

PXCORE_RESULT BoxBlur(QVAPI_OBJECT o, float* t, int radius) {
    Record("BoxBlur", radius);
    return QVAPI_BoxBlur(o, t, radius);
}

PXCORE_RESULT SharpeningFilter(QVAPI_OBJECT o, float* t) {
    Record("SharpeningFilter");
    return QVAPI_SharpeningFilter(o, t);
}

PXCORE_RESULT GetROIStats(QVAPI_OBJECT o, __thermal_camera_isp_sdk_roi_statistics__* s, const float* t, int i) {
    Record("GetROIStats", i);
    return QVAPI_GetROIStats(o, s, t, i);
}

PXCORE_RESULT GetHistogram(QVAPI_OBJECT o, int32_t* counts, float* edges, const float* t,
                           const __thermal_camera_isp_sdk_histogram_config__* c) {
    Record("GetHistogram", c->roiIndex);
    return QVAPI_GetHistogram(o, counts, edges, t, c);
}

PXCORE_RESULT GetGreyImage(QVAPI_OBJECT o, uint8_t* grey, float* levels, const float* t,
                           const __thermal_camera_isp_sdk_agc_config_param__* agc) {
    Record("GetGreyImage", agc->roiIndex);
    return QVAPI_GetGreyImage(o, grey, levels, t, agc);
}

PXCORE_RESULT GetPalettedImage(QVAPI_OBJECT o, uint8_t* image, const uint8_t* grey) {
    Record("GetPalettedImage");
    return QVAPI_GetPalettedImage(o, image, grey);
}

PXCORE_RESULT GetIsoImage_v2(QVAPI_OBJECT o, uint8_t* image, const uint8_t* source, const uint8_t* grey,
                             const float* levels, const float* t) {
    Record("GetIsoImage_v2");
    return QVAPI_GetIsoImage_v2(o, image, source, grey, levels, t);
}

PXCORE_RESULT GetProfilePlot(QVAPI_OBJECT o, float* values, int32_t* count, const float* t,
                             const __thermal_camera_isp_sdk_profile_plot_config__* c) {
    Record("GetProfilePlot", c->roiIndex);
    return QVAPI_GetProfilePlot(o, values, count, t, c);
}

PXCORE_RESULT GetROIMask(QVAPI_OBJECT o, int index, uint8_t* mask) {
    Record("GetROIMask", index);
    return QVAPI_GetROIMask(o, index, mask);
}

}  // namespace

// Takes effect at the next successful Connect2, which copies the block; a record filled earlier
// keeps its old model.
void SetModel(uint8_t code) { g_script.dataBlock[5] = code; }

void SetRangeMask(uint16_t mask) { halvex::PutU16LE(g_script.dataBlock + 339, mask); }

// Assigns the script in place, so references from S() stay valid, but a connectGate handle is
// dropped without being closed. The lock is released before ClearCalls, which takes the same
// non-recursive mutex and would deadlock inside the block.
void Reset() {
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        g_script = Script();
    }
    uint8_t* b = g_script.dataBlock;
    b[4] = 33;
    b[5] = 0x20;
    b[7] = 0;
    b[131] = 95;
    b[132] = 100;
    // Signed tenths, low byte first: 200 means 20.0.
    halvex::PutI16LE(b + 133, 200);
    SetRangeMask(0x0001);
    std::memcpy(b + 363, "NORMAL", 6);
    const uint8_t payload[14] = {0x00, 0x1B, 0x5A, 0x10, 0x20, 0x30, 10, 0, 168, 192, 0x45, 3, 2, 1};
    std::memcpy(g_script.sysPayload, payload, sizeof(payload));
    ClearCalls();
}

// Hands out the script without the lock. While a receive may be running, replace its answers
// through SetReceives instead.
Script& S() { return g_script; }

// Returns a copy, so a test can walk through the log while other threads go on recording.
std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> guard(g_mutex);
    return g_calls;
}

void ClearCalls() {
    std::lock_guard<std::mutex> guard(g_mutex);
    g_calls.clear();
    g_receives = 0;
}

// The prefix is compared as plain text: "Connect2" also finds "Connect2 waiting", while
// "Connect2(" finds only the calls themselves.
std::vector<std::string> CallsStartingWith(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : Calls())
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

int ReceiveCalls() { return g_receives; }

void SetReceives(std::deque<Receive> receives) {
    std::lock_guard<std::mutex> guard(g_mutex);
    g_script.receives = std::move(receives);
}

const CameraSdk& Table() {
    // The entries are matched to the members of CameraSdk by position, so their order must follow
    // that struct; two entries of the same signature could be swapped without a compile error. The
    // device list and the two OpenCL context entries point straight at the engine and leave no log
    // entry. A test that needs another behaviour copies the table and replaces single entries.
    static const CameraSdk table{
        &Connect2,
        &Disconnect,
        &SendCommand,
        &SendMessageToCamera,
        &SendCameraConfig,
        &GetCamSysData,
        &GetIRImages,
        &GetTempRangeValue,
        &CreateObject,
        &DeleteObject,
        &GetCLDeviceCounts,
        &QVAPI_GetCLDeviceInfoList,
        &QVAPI_InitOpenCLContext,
        &QVAPI_DestroyOpenCLContext,
        &SetROI,
        &SetIsotherm_v2,
        &SetPalette,
        &MirrorFlip,
        &Raw2Temp,
        &TempCorr2,
        &BoxBlur,
        &SharpeningFilter,
        &GetROIStats,
        &GetHistogram,
        &GetGreyImage,
        &GetPalettedImage,
        &GetIsoImage_v2,
        &GetProfilePlot,
        &GetROIMask,
        &TempCorrROI,
    };
    return table;
}

}  // namespace fakesdk
