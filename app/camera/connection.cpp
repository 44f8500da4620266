// Connect request and sequence, file open, the shared set-up, Close and Release.
#include "app/camera/thermal_camera.h"

#include "app/camera/camera_log.h"
#include "app/camera/camera_texts.h"
#include "app/foundation/debug_trace.h"
#include "common/pumping_wait.h"
#include "mfc/conversion.h"
#include "qvlink/data_block.h"

#include <cstring>
#include <optional>

namespace {

namespace block = qvlink::block;

constexpr int kMaxAddressChars = 31;
constexpr uint16_t kKnownRanges = 0x000F;

const wchar_t* RangeLogName(int index) {
    switch (index) {
        case 0: return L"NORMAL";
        case 1: return L"HIGH";
        case 2: return L"MEDICAL";
        default: return nullptr;
    }
}

// Cancels every wait on the socket: a select or receive blocked in another thread ends with an error. The
// socket itself stays open for whoever owns it.
void CancelSocketWaits(SOCKET sock) {
    if (sock == INVALID_SOCKET) return;
    CancelIoEx(reinterpret_cast<HANDLE>(sock), nullptr);
}

}  // namespace

const wchar_t* SourceStateName(SourceState state) {
    switch (state) {
        case SourceState::Idle: return L"idle";
        case SourceState::Connecting: return L"connecting";
        case SourceState::Open: return L"open";
        case SourceState::Closing: return L"closing";
    }
    return L"?";
}

bool ThermalCamera::RequestConnect(const CString& address, int port) {
    int idle = int(SourceState::Idle);
    if (!m_state.compare_exchange_strong(idle, int(SourceState::Connecting))) {
        CameraLog(L"< ThermalCamera > connect request ignored: the source is %s.", SourceStateName(SourceState(idle)));
        return false;
    }
    {
        ScopedLock guard(m_textLock);
        m_connectAddress = address;
        m_port = port;
    }
    m_fileMode = 0;
    m_requestCloses = m_closeCount.load();
    SetEvent(m_streamConnect.get());
    return true;
}

bool ThermalCamera::RequestOpenFile(const CString& path) {
    int idle = int(SourceState::Idle);
    if (!m_state.compare_exchange_strong(idle, int(SourceState::Connecting))) {
        CameraLog(L"< ThermalCamera > file open request ignored: the source is %s.",
                  SourceStateName(SourceState(idle)));
        return false;
    }
    {
        ScopedLock guard(m_textLock);
        m_filePath = path;
    }
    m_fileMode = 1;
    m_requestCloses = m_closeCount.load();
    SetEvent(m_streamOpen.get());
    return true;
}

void ThermalCamera::Disconnect() {
    ScopedLock guard(m_connectionLock);
    m_liveSocket = INVALID_SOCKET;
    m_sdk->Disconnect(&m_handle, &m_context);
    m_handle = INVALID_SOCKET;
    m_context = nullptr;
}

void ThermalCamera::ConnectSequence() {
    const uint32_t closes = m_requestCloses;
    if (m_closeCount != closes) {
        CameraLog(L"< ThermalCamera > connect request ended by close, dropped.");
        return;
    }
    CString address;
    int port;
    {
        ScopedLock guard(m_textLock);
        address = m_connectAddress;
        port = m_port;
    }
    std::string narrow = WideToMultiByte(address, CP_ACP);
    if (narrow.size() > size_t(kMaxAddressChars)) narrow.resize(kMaxAddressChars);
    CameraLog(L"< ThermalCamera > ip(%s), port(%d) connect try.", address.GetString(), port);

    // A connection left by a failed set-up that the owner did not close: its socket and keep-alive would leak.
    if (m_handle != INVALID_SOCKET) Disconnect();
    if (QVAPI_OBJECT stale = m_engine.exchange(nullptr)) {
        ScopedLock guard(m_configLock);
        m_sdk->DeleteObject(stale);
    }

    // The SDK writes the socket here as soon as it exists, so that Close can wake a connect that waits for a
    // camera's answer.
    m_connectingSocket = INVALID_SOCKET;
    HANDLE timer = nullptr;
    IRF_STATUS status = m_sdk->Connect2(&m_connectingSocket, &timer, narrow.c_str(), uint16_t(port), &m_cameraData);
    SOCKET sock = INVALID_SOCKET;
    {
        ScopedLock guard(m_connectionLock);
        sock = m_connectingSocket;
        if (status == IRF_NO_ERROR) {
            m_handle = sock;
            m_context = timer;
            m_liveSocket = sock;
        }
        m_connectingSocket = INVALID_SOCKET;
    }
    if (m_closeCount != closes) {
        // A close came during the connect: the owner no longer expects its result.
        CameraLog(L"< ThermalCamera > connect ended by close, dropped.");
        if (status == IRF_NO_ERROR) Disconnect();
        return;
    }
    if (status != IRF_NO_ERROR) {
        CameraLog(L">> [E] < ThermalCamera > connect error. err: %d, msg: %s", int(status), ::SdkStatusText(status));
        int connecting = int(SourceState::Connecting);
        m_state.compare_exchange_strong(connecting, int(SourceState::Idle));
        Post(kCameraConnectResult, LPARAM(short(status)));
        return;
    }
    int result = SetUp();
    if (m_closeCount != closes) {
        CameraLog(L"< ThermalCamera > set-up ended by close, dropped.");
        return;
    }
    // Open before the post: the owner answers success with SendCommand, which needs it. The recorders too are
    // ready before it, so that a recording the owner asks for at once is not refused. A failed set-up keeps
    // its connection open until the owner closes it.
    m_sourceOpen = result == 1 ? 1 : 0;
    int connecting = int(SourceState::Connecting);
    m_state.compare_exchange_strong(connecting, int(SourceState::Open));
    m_hooks->PrepareRecorders();
    Post(kCameraConnectResult, LPARAM(short(result)));
}

void ThermalCamera::OpenSequence() {
    if (m_closeCount != m_requestCloses) {
        CameraLog(L"< ThermalCamera > file open request ended by close, dropped.");
        return;
    }
    CString path;
    {
        ScopedLock guard(m_textLock);
        path = m_filePath;
    }
    int status = m_fileSource->Open(path, m_cameraData);
    if (status != IRF_NO_ERROR) {
        CameraLog(L">> [E] < ThermalCamera > irfile open fail. err: %d, msg: %s", status, ::SdkStatusText(status));
        int opening = int(SourceState::Connecting);
        m_state.compare_exchange_strong(opening, int(SourceState::Idle));
        Post(kCameraFileOpenResult, LPARAM(short(status)));
        return;
    }
    int result = SetUp();
    m_sourceOpen = result == 1 ? 1 : 0;
    // A failed set-up keeps the file open until the owner closes it.
    int opening = int(SourceState::Connecting);
    m_state.compare_exchange_strong(opening, int(SourceState::Open));
    Post(kCameraFileOpenResult, LPARAM(short(result)));
}

// The set-up of a connected camera or an opened recording, in the stages it logs. A stage that ends it early
// returns the result the set-up ends with; none goes on to the next stage.
int ThermalCamera::SetUp() {
    if (!m_fileMode) {
        if (const std::optional<int> ended = ReadIdentity()) return *ended;
    }
    if (const std::optional<int> ended = CheckDataBlock()) return *ended;
    SendStartConfiguration();
    if (const std::optional<int> ended = SetUpRanges()) return *ended;
    if (const std::optional<int> ended = CreateEngine()) return *ended;
    SetUpDefaultROI();
    return 1;
}

std::optional<int> ThermalCamera::ReadIdentity() {
    IRF_CAM_SYS_DATA_T sys{};
    IRF_STATUS status = IRF_HANDLE_ERROR;
    Send([&] {
        m_sdk->SendMessageToCamera(m_handle, &m_context, _IRF_REQ_SYS_DATA, 0, 0, 0, 0, 0);
        status = m_sdk->GetCamSysData(m_handle, &m_context, &sys);
    });
    // The MAC address is the key of the camera's settings: without it every such camera would share one
    // section and write into it.
    if (status != IRF_NO_ERROR) {
        CameraLog(L">> [E] < ThermalCamera > system data fail. err: %d, msg: %s", int(status),
                  ::SdkStatusText(status));
        return int(status);
    }
    const uint8_t* p = sys.payload;
    ScopedLock guard(m_textLock);
    m_macAddress.Format(L"%02X:%02X:%02X:%02X:%02X:%02X", p[0], p[1], p[2], p[3], p[4], p[5]);
    m_firmwareVersion.Format(L"%d.%d.%d-%d-%d", p[13], p[12], p[11], p[10] >> 4, p[10] & 15);
    m_ipAddress.Format(L"%d.%d.%d.%d", p[9], p[8], p[7], p[6]);
    return std::nullopt;
}

std::optional<int> ThermalCamera::CheckDataBlock() {
    const uint8_t* data = m_cameraData.dataBlock;
    const int version = block::DataLevel(data);
    if (version <= 32) {
        CameraLog(L">> [E] < ThermalCamera > unknown model(%d). not supported", version);
        return int(IRF_DATA_LEVEL_ERROR);
    }
    CameraLog(L"< ThermalCamera > data ver(%d) is Verify OK!", version);

    const int model = block::Model(data);
    if (!SensorSizeOfModel(model, m_width, m_height)) {
        CameraLog(L">> [E] < ThermalCamera > unknown sensor(%d). invalid sensor type", model);
        return int(IRF_UNSUPPORTED_MODEL);
    }
    m_initConfig.width = int32_t(m_width);
    m_initConfig.height = int32_t(m_height);
    CameraLog(L"< ThermalCamera > Sensor(%d) is Verify OK! Resolution %d*%d", model, int(m_width), int(m_height));
    return std::nullopt;
}

void ThermalCamera::SendStartConfiguration() {
    for (uint16_t b = 0; b < 2; ++b)
        Send([&] {
            m_sdk->SendMessageToCamera(m_handle, &m_context, _IRF_MSG_CAM_CONFIG, IRF_CONFIG_SETUP, b, 262400, 0, 0);
        });
    DebugTrace(L"< ThermalCamera > Digital Alarm[ %d ] %s", 1, L"OFF");
    Send([&] { m_sdk->SendCameraConfig(m_handle, &m_context, IRF_CONFIG_DIGITAL_OUT_1, 0, 0, 0, 0); });
    DebugTrace(L"< ThermalCamera > Digital Alarm[ %d ] %s", 2, L"OFF");
    Send([&] { m_sdk->SendCameraConfig(m_handle, &m_context, IRF_CONFIG_DIGITAL_OUT_2, 0, 0, 0, 0); });
}

std::optional<int> ThermalCamera::SetUpRanges() {
    const uint8_t* data = m_cameraData.dataBlock;
    const uint16_t mask = block::RangeMask(data);
    if (mask == 0) {
        CameraLog(L"< ThermalCamera > Support Security mode.");
        m_securityMode = 1;
        return 1;
    }
    m_securityMode = 0;
    // The engine and the SDK hold four ranges; bits above them would index past both.
    const uint16_t known = mask & kKnownRanges;
    if (known != mask)
        CameraLog(L">> [E] < ThermalCamera > range mask(0x%04X) names unknown ranges, ignored.", int(mask));
    if (known == 0) {
        CameraLog(L">> [E] < ThermalCamera > no known temperature range. not supported");
        return int(IRF_DATA_LEVEL_ERROR);
    }
    const int rangeIndex = block::RangeIndex(data);
    if (rangeIndex > 3) {
        CameraLog(L">> [E] < ThermalCamera > unknown temperature mode(%d). not supported", rangeIndex);
        return int(IRF_DATA_LEVEL_ERROR);
    }
    ReadRanges(known, rangeIndex);
    return std::nullopt;
}

void ThermalCamera::ReadRanges(uint16_t known, int rangeIndex) {
    m_initConfig.rangeMask = known;
    int named = 0;
    for (int i = 0; i < 4; ++i) {
        if (!(known & (1u << i))) continue;
        float tMin = 0.0f, tMax = 0.0f;
        uint16_t rawMin = 0, rawMax = 0;
        m_sdk->GetTempRangeValue(&m_cameraData, IRF_DYNAMIC_RANGE_T(i), &tMin, &tMax, &rawMin, &rawMax);
        m_initConfig.ranges[i] = {tMin, tMax, rawMin, rawMax};
        // The name field carries no terminator of its own.
        char name[block::kRangeNameSize + 1] = {};
        std::memcpy(name, m_cameraData.dataBlock + block::RangeName(named), block::kRangeNameSize);
        ++named;
        CameraLog(L"< ThermalCamera > Support Temperature mode. [%S], [%.1f ~ %.1f], [%d ~ %d]", name, double(tMin),
                  double(tMax), int(rawMin), int(rawMax));
    }
    if (const wchar_t* rangeName = RangeLogName(rangeIndex))
        CameraLog(L"< ThermalCamera > Current Temperature mode [%s]", rangeName);
    if (!(known & (1u << rangeIndex)))
        CameraLog(L">> [E] < ThermalCamera > temperature mode(%d) is not among the supported ranges.", rangeIndex);
    ScopedLock guard(m_configLock);
    const auto& r = m_initConfig.ranges[rangeIndex];
    m_image.rangeIndex = rangeIndex;
    m_image.range = CurrentRange{r.tempMax, r.tempMin, r.rawMin, r.rawMax};
}

std::optional<int> ThermalCamera::CreateEngine() {
    std::memset(&m_initConfig, 0, 13);
    __thermal_camera_isp_sdk_error_code__ code = SUCCESS;
    QVAPI_OBJECT engine = m_sdk->CreateObject(&m_initConfig, &code);
    // A half-made object is still deleted by Close.
    m_engine = engine;
    if (!engine || code != SUCCESS) {
        CameraLog(L">> [E] < ThermalCamera > ISP CreateObject fail. err: %d, msg: %s", int(code),
                  ::EngineErrorName(code));
        return -1;
    }
    CameraLog(L"< ThermalCamera > ISP CreateObject Success.");
    return std::nullopt;
}

void ThermalCamera::SetUpDefaultROI() {
    CameraROISlot& whole = m_image.rois[0];
    {
        ScopedLock guard(m_configLock);
        ScopedLock names(m_roiCopyLock);
        whole.Reset(0);
        EngineROIConfig& c = whole.record.config;
        c.enabled = 1;
        c.type = 2;
        c.x = 0;
        c.y = 0;
        c.width = int32_t(m_width);
        c.height = int32_t(m_height);
        whole.record.name = L"Image";
        whole.record.color = 11518582;
        whole.record.rect = ROIRect{0, 0, int32_t(m_width) - 1, int32_t(m_height) - 1};
    }
    ApplyROI(0, 0);
    CameraLog(L"< ThermalCamera > set Default ROI config.");

    ApplyPalette(1, 0, 0);
    CameraLog(L"< ThermalCamera > set Grey palette.");

    if (m_fileMode) {
        const uint8_t* data = m_cameraData.dataBlock;
        ScopedLock guard(m_configLock);
        ScopedLock names(m_roiCopyLock);
        whole.correction.emissivity = float(block::EmissivityX100(data)) / 100.0f;
        whole.correction.atmosphereTemp = float(block::AtmosphereX10(data)) / 10.0f;
        whole.correction.transmission = float(block::TransmissionX100(data)) / 100.0f;
        whole.correction.zeroOffset = 0.0f;
    }
    CameraLog(L"< ThermalCamera > -- Camera correction --");
    CameraLog(L"< ThermalCamear > -- Emissivity[ %.2f ]", double(whole.correction.emissivity));
    CameraLog(L"< ThermalCamera > -- Atmosphere[ %.2f ]", double(whole.correction.atmosphereTemp));
    CameraLog(L"< ThermalCamera > -- Transmission[ %.2f ]", double(whole.correction.transmission));
    CameraLog(L"< ThermalCamera > -- Zerooffset [ %.2f ]", double(whole.correction.zeroOffset));
    CameraLog(L"< ThermalCamera > -----------------------");

    whole.histogramConfig.binCount = kHistogramBins;
    whole.histogramConfig.roiIndex = 0;
    whole.HoldDockedCharts();
    MarkConfigurationChanged();
    CameraLog(L"< ThermalCamear > set Default histogram config.");
}

void ThermalCamera::WakeConnect(bool settingUp) {
    // Read as the SDK writes it, on the stream thread; the SDK sets it to none before it closes the socket.
    const SOCKET connecting = *static_cast<volatile SOCKET*>(&m_connectingSocket);
    CancelSocketWaits(connecting);
    // The set-up after the connect waits for the camera's answers on the live socket.
    if (settingUp) CancelSocketWaits(m_liveSocket.load());
}

bool ThermalCamera::WaitThreadReset(HANDLE done, const wchar_t* name) {
    // Messages sent to the owner's windows meanwhile are served; nothing posted runs in the middle of a close.
    if (halvex::WaitServingSentMessages(done, m_services.threadAnswerMs)) return true;
    CameraLog(L">> [E] < ThermalCamera > %s did not answer its reset in %lu ms, close goes on.", name,
              static_cast<unsigned long>(m_services.threadAnswerMs));
    return false;
}

void ThermalCamera::SwitchOutputsOff() {
    if (m_digitalOut1) {
        DebugTrace(L"< ThermalCamera > Digital Alarm[ %d ] %s", 1, L"OFF");
        Send([&] { m_sdk->SendCameraConfig(m_handle, &m_context, IRF_CONFIG_DIGITAL_OUT_1, 0, 0, 0, 0); });
        DebugTrace(L"Digital 1 Off");
        m_digitalOut1 = 0;
    }
    if (m_digitalOut2) {
        DebugTrace(L"< ThermalCamera > Digital Alarm[ %d ] %s", 2, L"OFF");
        Send([&] { m_sdk->SendCameraConfig(m_handle, &m_context, IRF_CONFIG_DIGITAL_OUT_2, 0, 0, 0, 0); });
        DebugTrace(L"Digital 2 Off");
        m_digitalOut2 = 0;
    }
}

void ThermalCamera::Close() {
    if (BeginClose()) FinishClose();
}

bool ThermalCamera::CloseInBackground() {
    if (!BeginClose()) return false;
    // The worker of the last close is a step from its end once that close is over.
    if (m_closeThread.IsRunning()) m_closeThread.Wait(m_services.threadAnswerMs);
    if (!m_closeThread.Run(this, &ThermalCamera::closeThreadProc)) {
        FinishClose();
        Post(kCameraClosed, 0);
    }
    return true;
}

int ThermalCamera::closeThreadProc(void*) {
    FinishClose();
    Post(kCameraClosed, 0);
    return 0;
}

bool ThermalCamera::BeginClose() {
    if (State() == SourceState::Closing && m_closing) {
        CameraLog(L"< ThermalCamera > close ignored: a close is in progress.");
        return false;
    }
    m_closeConnecting = State() == SourceState::Connecting;
    ++m_closeCount;
    m_closing = 1;
    m_state = int(SourceState::Closing);
    CameraLog(L"< ThermalCmaera > thermal camera Close.");
    // A request the stream thread has not taken yet is void.
    ResetEvent(m_streamConnect.get());
    ResetEvent(m_streamOpen.get());
    // A connect or set-up waiting for a camera that does not answer would hold the stream thread for seconds.
    WakeConnect(m_closeConnecting);
    return true;
}

void ThermalCamera::FinishClose() {
    const bool connecting = m_closeConnecting;
    m_hooks->StopRecorders();

    bool streamAnswered = true;
    if (m_streamThread.IsRunning()) {
        // An answer to an earlier reset that came too late must not stand for this one.
        ResetEvent(m_streamResetDone.get());
        SetEvent(m_streamReset.get());
        WakeConnect(connecting);
        streamAnswered = WaitThreadReset(m_streamResetDone.get(), L"stream thread");
        if (streamAnswered) CameraLog(L"< ThermalCamera > streamThreadProc wait Ok.");
    }

    bool receiveAnswered = true;
    if (m_recvThread.IsRunning()) {
        if (!m_fileMode && m_sourceOpen && m_streaming) SendCommand(_IRF_STREAM_START);
        ResetEvent(m_recvResetDone.get());
        SetEvent(m_recvReset.get());
        // A camera that fell silent leaves the receive blocked without end: its wait is cancelled first (the
        // connection stays usable for the sends below), and again while the thread has not answered, in case
        // the receive began just after a cancel.
        const ULONGLONG start = GetTickCount64();
        for (;;) {
            CancelSocketWaits(m_liveSocket.load());
            if (halvex::WaitServingSentMessages(m_recvResetDone.get(), 50)) break;
            if (GetTickCount64() - start >= m_services.threadAnswerMs) {
                receiveAnswered = false;
                CameraLog(L">> [E] < ThermalCamera > %s did not answer its reset in %lu ms, close goes on.",
                          L"receive thread", static_cast<unsigned long>(m_services.threadAnswerMs));
                break;
            }
        }
        if (receiveAnswered) CameraLog(L"< ThermalCamera > recvThreadPrc wait Ok.");
        m_digitalRequest = 0;
        SwitchOutputsOff();
    }

    if (QVAPI_OBJECT engine = m_engine.exchange(nullptr)) {
        CameraLog(L"< ThermalCamera > ISPObject delete.");
        ScopedLock guard(m_configLock);
        m_sdk->DeleteObject(engine);
    }
    if (m_handle != INVALID_SOCKET) {
        CameraLog(L"< ThermalCamera > camera connect disconnect.");
        Disconnect();
    }
    {
        ScopedLock guard(m_lateLock);
        // The stream thread reads the file: a thread that has not answered closes it when it does.
        if (m_fileMode) {
            if (streamAnswered)
                m_fileSource->Close(m_cameraData);
            else
                m_fileClosePending = true;
        }
    }
    m_hooks->StopOutputJobs();
    m_sourceOpen = 0;
    m_streaming = 0;
    m_hooks->ResetAlarms();
    {
        ScopedLock guard(m_chartLock);
        m_charts.clear();
    }
    CameraLog(L"< ThermalCmaera > thermal camera close Finsih!");
    m_closing = 0;
    {
        ScopedLock guard(m_lateLock);
        if (m_streamParked && m_recvParked)
            m_state = int(SourceState::Idle);
        else
            CameraLog(L">> [E] < ThermalCamera > the source stays closing until its threads answer.");
    }
}

void ThermalCamera::ThreadParked(std::atomic<bool>& parked) {
    ScopedLock guard(m_lateLock);
    parked = true;
    if (!m_streamParked || !m_recvParked) return;
    if (m_fileClosePending) {
        m_fileClosePending = false;
        m_fileSource->Close(m_cameraData);
        CameraLog(L"< ThermalCamera > irfile closed after its late thread answered.");
    }
    if (m_dataResetPending) {
        m_dataResetPending = false;
        ResetThreadData();
        CameraLog(L"< ThermalCamera > thermal data reset after its late thread answered.");
    }
    if (!m_closing && State() == SourceState::Closing) {
        // A late pass may have marked the source open again after the close.
        m_sourceOpen = 0;
        m_streaming = 0;
        m_state = int(SourceState::Idle);
    }
}

void ThermalCamera::QuitThread(CThreadEx<ThermalCamera>& thread, HANDLE quit, const wchar_t* name, bool answered) {
    if (!thread.IsRunning()) return;
    SetEvent(quit);
    // Close has cancelled every blocking call of the thread, so this normally ends at once. A thread that did not
    // even answer Close's reset is given a fifth of that time more: the program's exit waits on this.
    const DWORD limit = answered ? m_services.threadAnswerMs : m_services.threadAnswerMs / 5;
    if (!WaitThreadPumpingMessages(&thread, limit))
        CameraLog(L">> [E] < ThermalCamera > %s did not end in %lu ms.", name, static_cast<unsigned long>(limit));
}

void ThermalCamera::Release() {
    CameraLog(L"< ThermalCamera > thermal release.");
    // A close on its worker ends first; its waits have ends of their own, which this one covers.
    if (m_closeThread.IsRunning()) {
        const DWORD limit = 2 * m_services.threadAnswerMs;
        if (!halvex::WaitServingSentMessages(m_closeThread.GetThreadHandle(), limit))
            CameraLog(L">> [E] < ThermalCamera > %s did not end in %lu ms.", L"close thread",
                      static_cast<unsigned long>(limit));
    }
    Close();
    QuitThread(m_streamThread, m_streamQuit.get(), L"stream thread", m_streamParked);
    QuitThread(m_recvThread, m_recvQuit.get(), L"receive thread", m_recvParked);
    CameraLog(L"< ThermalCamera > thermal release finish!.");
}
