#include "app/camera/thermal_camera.h"

#include "app/camera/camera_log.h"
#include "app/camera/camera_texts.h"
#include "app/foundation/data_loader.h"
#include "app/foundation/environment.h"

#include <cstring>

namespace {

HANDLE NewAutoResetEvent() { return CreateEventW(nullptr, FALSE, FALSE, nullptr); }

COleDateTime LocalNow() { return COleDateTime::GetCurrentTime(); }

uint64_t SteadyMs() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return uint64_t(now.QuadPart / frequency.QuadPart * 1000 + now.QuadPart % frequency.QuadPart * 1000 / frequency.QuadPart);
}

// While the picture stands (no frame comes, a recording is paused), the stream thread looks this often whether a
// window wrote a setting the pipeline reads directly (a chart opened, a filter), lets the automatic levels
// settle on the picture, keeps the alarms' clocks running and watches for a camera that stopped sending; a pass
// that finds nothing changed computes nothing.
constexpr DWORD kStillPictureLookMs = 100;
// A raised alarm's look over a standing picture changes with its blink, every 500 ms at a paint that finds the
// phase over: the image view is asked to paint a little more often than twice a phase, so that every second
// paint lands past a phase's end, never at every look (ten whole paints a second for two changes).
constexpr uint64_t kAlarmLookPaintMs = 260;

}  // namespace

int FrameRateDivider(int choice) {
    static const int kDividers[9] = {0, 1, 2, 3, 29, 59, 89, 119, 149};
    return choice >= 1 && choice <= 9 ? kDividers[choice - 1] : 0;
}

uint64_t FrameRateIntervalMs(int choice) {
    constexpr uint64_t kFullRateFps = 30;
    return (uint64_t(FrameRateDivider(choice)) + 1) * 1000 / kFullRateFps;
}

bool SensorSizeOfModel(int modelCode, uint32_t& width, uint32_t& height) {
    switch (modelCode) {
        case IRF_MODEL_ALDER: width = 384, height = 288; return true;
        case IRF_MODEL_BIRCH: width = 640, height = 480; return true;
        case IRF_MODEL_CEDAR: width = 1024, height = 768; return true;
        default: return false;
    }
}

ThermalCamera::ThermalCamera(CameraServices services)
    : m_services(std::move(services)),
      m_sdk(m_services.sdk ? m_services.sdk : &RealCameraSdk()),
      m_settings(m_services.settings),
      m_environment(m_services.environment ? m_services.environment : &EnvironmentMan::GetInstance()),
      m_streamThread(L"*** ThermalCameraThread ***"),
      m_recvThread(L"*** ThermalCameraRecvThread ***") {
    if (!m_services.now) m_services.now = &LocalNow;
    m_fileSource = m_services.fileSource ? std::move(m_services.fileSource) : MakeFileSource();
    for (int i = 0; i < kAlarmCount; ++i) m_alarms[i].index = i;

    for (int k = 0; k < 3; ++k) {
        m_slots[k] = std::make_unique<FrameSlot>();
        m_raw[k] = std::make_unique<uint16_t[]>(kRawCapacity);
    }
    for (halvex::HandleOwner* e : {&m_streamQuit, &m_streamConnect, &m_streamOpen, &m_streamProcess, &m_streamReset,
                                   &m_streamResetDone, &m_streamFrame, &m_streamPlay, &m_streamConfig, &m_recvQuit,
                                   &m_recvStart, &m_recvReset, &m_recvResetDone, &m_framePublished})
        e->reset(NewAutoResetEvent());
    m_fileSource->SetCommandSignal(m_streamPlay.get());

    ResetThermalData();
    LoadPalettes();
    InitISPConfig();

    m_streamThread.Run(this, &ThermalCamera::streamThreadProc);
    m_recvThread.Run(this, &ThermalCamera::recvThreadProc);
}

ThermalCamera::~ThermalCamera() {
    // The owner calls Release first; a camera destroyed without it must still not leave its threads waiting
    // on events that are about to close.
    if (m_streamThread.IsRunning() || m_recvThread.IsRunning() || m_closeThread.IsRunning()) Release();
    if (m_contextsReady) DestroyISPConfig();
}

void ThermalCamera::SetLinks(IROISelection* roiMan, ICameraImageView* screenView, ICameraImageView* minimap,
                             IHistoryList* history) {
    m_roiMan = roiMan;
    m_screenView = screenView;
    m_minimap = minimap;
    m_history = history;
}

void ThermalCamera::LoadPalettes() {
    if (m_services.noPaletteModule) return;
    HMODULE module = m_services.paletteModule ? m_services.paletteModule : GetModuleHandleW(nullptr);
    if (LoadPaletteTable(module, m_image)) CameraLog(L"< ThermalCamera > read Palette data OK.");
}

void ThermalCamera::InitISPConfig() {
    // The engine's count export may leave its argument alone: an unset count would be taken as a device list
    // of any size.
    int count = 0;
    PXCORE_RESULT result = m_sdk->GetCLDeviceCounts(&count);
    if (result != SUCCESS || count <= 0) {
        CameraLog(L"< ThermalCamera > DeviceCount[%d] InitISPConfig End.", 0);
        return;
    }
    m_devices = std::make_unique<__thermal_camera_isp_cl_device_information__[]>(size_t(count));
    int listed = count;
    m_sdk->GetCLDeviceInfoList(m_devices.get(), &listed);
    m_deviceCount = count;
    for (int i = 0; i < count; ++i) {
        __thermal_camera_isp_cl_context_configuration__ context{};
        context.platformType = m_devices[i].platformType;
        context.deviceType = m_devices[i].deviceType;
        const wchar_t* platform = PlatformTypeName(context.platformType);
        const wchar_t* device = DeviceTypeName(context.deviceType);
        if (m_sdk->InitOpenCLContext(&context) == SUCCESS)
            CameraLog(L"< ThermalCamera > QVAPI_InitOpenCLConText OK. PlatformType[ %s ], DeviceType[ %s ]", platform,
                      device);
        else
            CameraLog(L">> [E] < ThermalCamera > QVAPI_InitOpenCLConText Fail. PlatformType[ %s ], DeviceType[ %s ]",
                      platform, device);
    }
    m_contextsReady = 1;
}

void ThermalCamera::DestroyISPConfig() {
    CameraLog(L"< ThermalCamera > DestroyISPConfig Start.");
    int count = 0;
    m_sdk->GetCLDeviceCounts(&count);
    if (count > m_deviceCount) count = m_deviceCount;
    for (int i = 0; i < count; ++i) {
        __thermal_camera_isp_cl_context_configuration__ context{};
        context.platformType = m_devices[i].platformType;
        context.deviceType = m_devices[i].deviceType;
        const wchar_t* platform = PlatformTypeName(context.platformType);
        const wchar_t* device = DeviceTypeName(context.deviceType);
        if (m_sdk->DestroyOpenCLContext(&context) == SUCCESS)
            CameraLog(L"< ThermalCamera > QVAPI_DestroyOpenCLContext Success. PlatformType[ %s ], DevciceType[ %s ]",
                      platform, device);
        else
            CameraLog(L">> [E] < ThermalCamera > QVAPI_DetroyOpenCLContext Fail. PlatformType[ %s ], DevciceType[ %s ]",
                      platform, device);
    }
    CameraLog(L"< ThermalCamera > DestroyISPConfig End.");
}

void ThermalCamera::ResetThermalData() {
    CameraLog(L"< ThermalCamera > thermal data reset.");
    {
        // A thread that a close gave up on may still be inside a receive or a file read that writes the camera
        // data and the raw buffers: they are reset when it answers.
        ScopedLock guard(m_lateLock);
        if (m_streamParked && m_recvParked) {
            ResetThreadData();
        } else {
            m_dataResetPending = true;
            CameraLog(L">> [E] < ThermalCamera > thermal data reset waits for the camera threads.");
        }
    }
    ScopedLock guard(m_configLock);
    ScopedLock names(m_roiCopyLock);
    m_image.Reset();
    MarkConfigurationChanged();
}

void ThermalCamera::ResetThreadData() {
    m_slotIndex = 0;
    m_rawIndex = 0;
    if (!m_staging) m_staging = std::make_unique<uint8_t[]>(IRF_STAGING_BUFFER_SIZE);
    std::memset(&m_cameraData, 0, sizeof(m_cameraData));
    m_cameraData.stagingBuffer = m_staging.get();
    m_cameraData.rawCapacity = kRawCapacity;
    m_cameraData.rawBuffer = m_raw[0].get();
    m_cameraData.slotIndex = -1;
    m_securityMode = 0;
    m_fileMode = 0;
    m_published.store(nullptr);
    m_latestRaw.store(nullptr);
    m_reuse.Forget();
    for (auto& slot : m_slots) slot->Reset();
    for (auto& raw : m_raw) std::memset(raw.get(), 0, kRawCapacity * sizeof(uint16_t));
}

CString ThermalCamera::LockedCopy(const CString& text) const {
    ScopedLock guard(m_textLock);
    return text;
}

CString ThermalCamera::GetConnectAddress() const { return LockedCopy(m_connectAddress); }
CString ThermalCamera::GetOutputPath() const { return m_environment->GetOutputPath(); }
CString ThermalCamera::GetSourceFilePath() const { return LockedCopy(m_filePath); }
CString ThermalCamera::GetMacAddress() const { return LockedCopy(m_macAddress); }
CString ThermalCamera::GetFirmwareVersion() const { return LockedCopy(m_firmwareVersion); }
CString ThermalCamera::GetIPAddress() const { return LockedCopy(m_ipAddress); }

int ThermalCamera::FindROIByName(const CString& name) const {
    ScopedLock guard(m_roiCopyLock);
    for (int i = 0; i < kROISlotCount; ++i)
        if (m_image.rois[i].record.name == name) return i;
    return 0;
}

int ThermalCamera::RawIndexOf(const uint16_t* frame) const {
    for (int i = 0; i < 3; ++i)
        if (m_raw[i].get() == frame) return i;
    return -1;
}

bool ThermalCamera::SendCameraConfig(uint16_t item, uint16_t value) {
    return Send([&] { m_sdk->SendCameraConfig(m_handle, &m_context, item, value, 0, 0, 0); });
}

int ThermalCamera::SendCommand(int command) {
    if (!m_sourceOpen) return 0;
    IRF_STATUS status = IRF_HANDLE_ERROR;
    bool sent = Send([&] { status = m_sdk->SendCommand(m_handle, &m_context, eIR_COMMAND_TYPE(command)); });
    if (sent && status == IRF_NO_ERROR) {
        if (command == _IRF_STREAM_START || command == _IRF_STREAM_STOP)
            m_framesAsked.store(command == _IRF_STREAM_START, std::memory_order_relaxed);
        CameraLog(L"< ThermalCamera > send command to camera OK. COMMAND[%d]", command);
        return 1;
    }
    CameraLog(L">> [E] < ThermalCamera > send command to camera fail. COMMAND[%d]", command);
    return 0;
}

void ThermalCamera::StartStreaming() {
    if (!m_sourceOpen) return;
    if (!m_fileMode) {
        SendCommand(_IRF_STREAM_START);
        SetEvent(m_recvStart.get());
    }
    SetEvent(m_streamProcess.get());
}

void ThermalCamera::SetFrameRate(int choice) {
    if (!m_sourceOpen) return;
    StartStreaming();
    if (!m_fileMode) m_askedFrameMs.store(FrameRateIntervalMs(choice), std::memory_order_relaxed);
    const uint16_t divider = uint16_t(FrameRateDivider(choice));
    Send([&] {
        m_sdk->SendMessageToCamera(m_handle, &m_context, _IRF_MSG_CAM_CONFIG, IRF_CONFIG_FRAME_DIVIDER, divider, 0, 0,
                                   0);
    });
}

void ThermalCamera::Post(int event, LPARAM lParam) {
    // With no owner a post would go to this thread's own queue, which the camera threads never read.
    HWND owner = m_owner.load();
    if (!owner) return;
    PostMessageW(owner, WM_CAMERA_EVENT, WPARAM(INT_PTR(event)), lParam);
}

int ThermalCamera::streamThreadProc(void*) {
    // The alarm sounds create their DirectShow graphs on this thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    struct ComScope {
        HRESULT hr;
        ~ComScope() {
            if (SUCCEEDED(hr)) CoUninitialize();
        }
    } comScope{com};
    HANDLE events[8] = {m_streamQuit.get(),   m_streamConnect.get(), m_streamOpen.get(), m_streamProcess.get(),
                        m_streamReset.get(),  m_streamFrame.get(),   m_streamPlay.get(), m_streamConfig.get()};
    // Until the process event starts the passes (and again after a reset, a connect or an open), frames,
    // commands and edits wait for it: they are taken up by its first pass.
    bool started = false;
    PlayClock clock;
    for (;;) {
        const DWORD timeout = started ? StreamWaitMs(clock) : INFINITE;
        const DWORD result = WaitForMultipleObjects(8, events, FALSE, timeout);
        switch (result) {
            case WAIT_OBJECT_0:
                m_passesStarted.store(false, std::memory_order_release);
                return 0;
            case WAIT_OBJECT_0 + 1:
            case WAIT_OBJECT_0 + 2:
                m_streamParked = false;
                started = false;
                m_passesStarted.store(false, std::memory_order_release);
                clock.Stop();
                m_frameWatch.Stop();
                m_frameReceivedAt.store(0, std::memory_order_relaxed);
                m_framesAsked.store(false, std::memory_order_relaxed);
                m_askedFrameMs.store(0, std::memory_order_relaxed);
                if (result == WAIT_OBJECT_0 + 1)
                    ConnectSequence();
                else
                    OpenSequence();
                break;
            case WAIT_OBJECT_0 + 3:
                started = true;
                m_passesStarted.store(true, std::memory_order_release);
                StreamPass(true, clock);
                break;
            case WAIT_OBJECT_0 + 4:
                CameraLog(L"< ThermalCamera > streamThreadProc reset.");
                started = false;
                m_passesStarted.store(false, std::memory_order_release);
                clock.Stop();
                m_frameWatch.Stop();
                ThreadParked(m_streamParked);
                SetEvent(m_streamResetDone.get());
                break;
            // After a failed read or receive only the process event starts the passes again.
            case WAIT_OBJECT_0 + 5:
            case WAIT_OBJECT_0 + 6:
                if (started && m_sourceOpen) StreamPass(true, clock);
                break;
            case WAIT_OBJECT_0 + 7:
                if (started && m_sourceOpen) StreamPass(false, clock);
                break;
            case WAIT_TIMEOUT: StreamPass(clock.Due(NowMs()), clock); break;
            default:
                // A failed wait would return at once again and again.
                Sleep(10);
                break;
        }
    }
}

uint32_t ThermalCamera::StreamWaitMs(const PlayClock& clock) const {
    // A failed read or receive stops the passes until the next process event.
    if (!m_sourceOpen) return INFINITE;
    return m_fileMode ? clock.WaitMs(NowMs(), kStillPictureLookMs) : kStillPictureLookMs;
}

uint64_t ThermalCamera::NowMs() const { return m_services.steadyMs ? m_services.steadyMs() : SteadyMs(); }

void ThermalCamera::StreamPass(bool advancePlayback, PlayClock& clock) {
    m_streamParked = false;
    const bool shown = RunPass(advancePlayback);
    if (m_fileMode && advancePlayback)
        clock.Shown(NowMs(), m_sourceOpen ? m_fileSource->PlayIntervalMs() : PlayClock::kNotPlaying);
    // A raised alarm's look blinks in the image view, also over a picture that stands still; the minimap shows
    // no alarm.
    if (!shown && !advancePlayback && m_hooks->AlarmRaised()) {
        const uint64_t now = NowMs();
        if (now - m_alarmLookPaintAt >= kAlarmLookPaintMs) {
            m_alarmLookPaintAt = now;
            if (HWND window = m_screenView ? m_screenView->GetViewWindow() : nullptr)
                InvalidateRect(window, nullptr, FALSE);
        }
    }
    if (!m_fileMode) WatchFrames();
}

void ThermalCamera::WatchFrames() {
    // A stream the operator stopped sends nothing on purpose.
    if (!m_framesAsked.load(std::memory_order_relaxed)) {
        m_frameWatch.Stop();
        return;
    }
    const uint64_t now = NowMs();
    m_frameWatch.Start(now);
    switch (m_frameWatch.Look(now, m_frameReceivedAt.load(std::memory_order_relaxed),
                              m_askedFrameMs.load(std::memory_order_relaxed))) {
        case FrameWatch::Change::Stopped:
            CameraLog(L">> [E] < ThermalCamera > camera sends no frames.");
            Post(kCameraFramesStopped, 0);
            break;
        case FrameWatch::Change::Resumed:
            CameraLog(L"< ThermalCamera > camera sends frames again.");
            Post(kCameraFramesResumed, 0);
            break;
        case FrameWatch::Change::None: break;
    }
}

int ThermalCamera::recvThreadProc(void*) {
    HANDLE events[3] = {m_recvQuit.get(), m_recvStart.get(), m_recvReset.get()};
    DWORD timeout = INFINITE;
    for (;;) {
        DWORD result = WaitForMultipleObjects(3, events, FALSE, timeout);
        switch (result) {
            case WAIT_OBJECT_0: return 0;
            case WAIT_OBJECT_0 + 2:
                CameraLog(L"< ThermalCamera > recvThreadProc reset.");
                ThreadParked(m_recvParked);
                SetEvent(m_recvResetDone.get());
                timeout = INFINITE;
                break;
            case WAIT_OBJECT_0 + 1: timeout = 10; [[fallthrough]];
            case WAIT_TIMEOUT:
                m_recvParked = false;
                if (!ReceivePass()) timeout = INFINITE;
                break;
            default: Sleep(10); break;
        }
    }
}

bool ThermalCamera::ReceivePass() {
    bool ok = true;
    if (!m_fileMode) {
        uint16_t* buffer = m_raw[m_rawIndex].get();
        m_cameraData.rawBuffer = buffer;
        const uint32_t closes = m_closeCount;
        std::atomic<uint32_t>& sequence = m_rawSequence[m_rawIndex];
        sequence.fetch_add(1, std::memory_order_acq_rel);
        IRF_STATUS status = m_sdk->GetIRImages(m_handle, &m_context, &m_cameraData);
        sequence.fetch_add(1, std::memory_order_release);
        if (status == IRF_NO_ERROR) {
            // Answers to the commands sent while streaming (ACK, data block, system data) arrive here too; only
            // a frame fills the buffer, and only a frame counts for the received rate.
            if (m_cameraData.lastKind == IRF_KIND_IR_DATA) {
                m_rawIndex = (m_rawIndex + 1) % 3;
                m_latestRaw.store(buffer, std::memory_order_release);
                m_receivedRate.Tick();
                m_frameReceivedAt.store(NowMs(), std::memory_order_relaxed);
                SetEvent(m_streamFrame.get());
            }
        } else {
            // Close cancels a blocked receive: that failure is its own doing.
            const bool closing = m_closing || closes != m_closeCount;
            if (!closing) {
                CameraLog(L">> [E] < ThermalCamera > getIRImages fail. CODE[%d], MSG[%s]", int(status),
                          ::SdkStatusText(status));
                Post(kCameraReceiveFailed, 0);
            }
            m_sourceOpen = 0;
            ok = false;
        }
    }
    ++m_receivePasses;
    return ok;
}
