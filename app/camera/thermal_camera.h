#pragma once
// ThermalCamera: the application's one camera source, a live camera or a recorded .qtf file. It owns
// everything a frame passes through from the camera to the views, runs two threads of its own (the receive
// thread pulls raw frames, the stream thread connects, opens files and runs the frame pipeline) and reports
// to its owner window only by posted messages.
//
// The families live one a file:
//   thermal_camera.cpp   construction, threads, receive pass, reset, commands, frame rate, compute contexts
//   connection.cpp       connect request and sequence, file open, set-up, Close and Release
//   frame_pipeline.cpp   ProcessFrame and the automatic levels
//   roi_apply.cpp        ApplyROI, ApplyIsotherm, unit conversions, the settings store's view of the camera
//   chart_feeds.cpp      the time-plot feeds
//   frame_records.cpp    frame slots, ROI slots, image settings, palette loading
//   published_frame.cpp  the one way to read a frame: copies and paint pins under the slots' sequence numbers
//   configuration.cpp    the configuration door: consistent copies and locked edits of the image settings,
//                        ROI slots, isotherms and alarms
//   camera_texts.cpp     status and error texts
//   camera_sdk.cpp       the table of SDK exports
//   alarms.cpp           the four alarms, their actions and the digital outputs (alarm_rules.cpp: the pure
//                        rules; alarm_sound_dshow.cpp: the looping sound); the camera calls them through
//                        CameraHooks, which app/camera/outputs (CameraOutputs) implements with the output jobs
//                        and the two recorders
// Winsock before windows.h.
#include <winsock2.h>

#include "app/camera/camera_links.h"
#include "app/camera/camera_sdk.h"
#include "app/camera/chart_feeds.h"
#include "app/camera/file_source.h"
#include "app/camera/frame_bell.h"
#include "app/camera/frame_records.h"
#include "app/camera/frame_reuse.h"
#include "app/camera/frame_watch.h"
#include "app/camera/playback/play_pace.h"
#include "app/camera/raw_frame_latch.h"
#include "app/foundation/fps_calc.h"
#include "app/foundation/thread_ex.h"
#include "common/owned.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class DataLoader;
class EnvironmentMan;
class PublishedFrame;
namespace Json {
class Value;
}

// Messages to the owner window.
constexpr UINT WM_CAMERA_EVENT = WM_USER + 1;
constexpr UINT WM_ROI_COMMAND = WM_USER + 2;
constexpr UINT WM_ALARM_SOUND_EVENT = WM_APP + 1;  // + alarm index

// wParam of WM_CAMERA_EVENT.
enum CameraEvent : int {
    kCameraFramePublished = 3,
    kCameraAlarmRaised = 4,     // lParam alarm index
    kCameraAlarmCleared = 5,    // lParam alarm index
    kCameraConnectResult = 6,   // lParam 1 or the failing status
    kCameraFileOpenResult = 7,  // lParam 1 or the failing status
    kCameraFileReadFailed = 8,
    kCameraClosed = 9,  // a close begun with CloseInBackground is over
    kCameraRecordingEnded = 20,  // lParam the OutputType: a recording could not start or ended by itself
    kCameraFramesStopped = 21,   // a live camera has sent no frame for a while (FrameWatch)
    kCameraFramesResumed = 22,   // and sends again
    kCameraReceiveFailed = -100,
};

// The divider of camera message 10 / 2561 for a frame-rate choice 1..9; 0 for any other.
int FrameRateDivider(int choice);
// The interval between frames, in ms, of a camera at its full 30 fps divided by that choice's divider.
uint64_t FrameRateIntervalMs(int choice);

// The sensor size of a model code; false for an unknown code.
bool SensorSizeOfModel(int modelCode, uint32_t& width, uint32_t& height);

// Where the source is in its life. A connect or a file open in progress is a state of its own: requests are
// taken only while idle, and a close that gave up waiting for a thread stays closing until the thread answered.
enum class SourceState : int { Idle, Connecting, Open, Closing };
const wchar_t* SourceStateName(SourceState state);

// What a camera is built with; every member left empty means the real thing.
struct CameraServices {
    const CameraSdk* sdk = nullptr;
    DataLoader* settings = nullptr;         // DataLoader::GetInstance()
    EnvironmentMan* environment = nullptr;  // EnvironmentMan::GetInstance()
    // The module carrying the palette table resource; the executable when null.
    HMODULE paletteModule = nullptr;
    bool noPaletteModule = false;  // load no palettes at all
    // Local time now, for the live chart samples.
    std::function<COleDateTime()> now;
    std::unique_ptr<FileSource> fileSource;  // MakeFileSource()
    // How long Close waits for each thread's answer, and Release for each thread's end, before it goes on
    // (and says so in the log).
    DWORD threadAnswerMs = 2500;
    // Milliseconds of a steady clock, for what the stream thread does in time (playback pace, the automatic
    // levels, a camera's silence); the system's unless a test gives its own.
    uint64_t (*steadyMs)() = nullptr;
};

class ThermalCamera : public CameraSettingsTarget {
public:
    explicit ThermalCamera(CameraServices services = {});
    ~ThermalCamera() override;
    ThermalCamera(const ThermalCamera&) = delete;
    ThermalCamera& operator=(const ThermalCamera&) = delete;

    // ---- Links, set by the owner after construction.
    void SetOwner(HWND owner) { m_owner = owner; }
    HWND GetOwner() const { return m_owner; }
    void SetLinks(IROISelection* roiMan, ICameraImageView* screenView, ICameraImageView* minimap,
                  IHistoryList* history);
    void SetHooks(CameraHooks* hooks) { m_hooks = hooks ? hooks : &m_noHooks; }
    // Swaps the SDK table (tests); never while a source is open.
    void SetSdk(const CameraSdk* sdk) { m_sdk = sdk ? sdk : &RealCameraSdk(); }
    const CameraSdk& Sdk() const { return *m_sdk; }

    // ---- Owner operations.
    void ResetThermalData();
    CString GetConnectAddress() const;
    // The environment's output folder now: every output reads it as it starts.
    CString GetOutputPath() const;
    // The recorded file of file mode (the last one asked for).
    CString GetSourceFilePath() const;
    CString GetMacAddress() const;
    CString GetFirmwareVersion() const;
    CString GetIPAddress() const;
    int FindROIByName(const CString& name) const;
    int SendCommand(int command);
    // A configuration item (digital outputs 1025 and 1028) through the connection; false without one.
    bool SendCameraConfig(uint16_t item, uint16_t value);
    void SetFrameRate(int choice);
    // The owner's start of streaming after a successful connect or open: SetFrameRate without its message.
    void StartStreaming();

    // ---- Connect, open, close (connection.cpp).
    // Both are taken only while the source is idle (false and a log line otherwise).
    bool RequestConnect(const CString& address, int port);
    // The owner's file-dialog worker: file mode 1, the path, the open-file event.
    bool RequestOpenFile(const CString& path);
    SourceState State() const { return SourceState(m_state.load()); }
    void Close();
    // Close for the owner's window: the source is closing on return and takes no request, and the waits for the
    // camera's threads run on a worker of their own, so that the window keeps painting and answering;
    // kCameraClosed is posted when the close is over. False (nothing done) while a close is in progress.
    bool CloseInBackground();
    // Waits for a close in the background first.
    void Release();
    // After Release: whether a thread it gave up on still runs (and may still reach the camera, its hooks and
    // its owner's objects, which must then outlive it).
    bool ThreadsLeftRunning() const {
        return m_streamThread.IsRunning() || m_recvThread.IsRunning() || m_closeThread.IsRunning();
    }

    // ---- ROIs and isotherms (roi_apply.cpp). Indexes outside 0..19 and 0..3 are ignored.
    void ApplyROI(int n, int save);
    void ApplyIsotherm(int n, int save);
    // Palette p (0..12) and direction to the engine; for a live camera also GENERAL / PALETTE.
    void ApplyPalette(int palette, int reversed, int save);
    float ConvertTemperature(float value, int toDisplay) const;
    float ConvertTemperatureDelta(float value, int toDisplay) const;
    // Every change of what the pipeline computes with counts here: a pass over the same raw frame computes
    // again only when the count (or a setting it reads) moved. The stream thread, which otherwise waits for the
    // next frame, computes the frame on show again at once.
    void MarkConfigurationChanged() {
        m_configGeneration.fetch_add(1, std::memory_order_release);
        SetEvent(m_streamConfig.get());
    }
    uint32_t ConfigurationGeneration() const { return m_configGeneration.load(std::memory_order_acquire); }

    // ---- Chart feeds (chart_feeds.cpp).
    void AddChartFeed(HWND chart, const std::vector<int>& rois);
    ChartFeedPtr FindChartFeed(HWND chart);
    void DisableChartFeed(HWND chart);
    size_t ChartFeedCount();

    // ---- Steps of the two threads, callable directly by tests.
    // false when reception failed and stopped.
    bool ReceivePass();
    // A pass over the latest raw frame (in file mode the play mode applied once and the frame under the cursor
    // read): every step runs when there is something new to show, a new frame or a changed configuration, and
    // nothing runs otherwise.
    void ProcessFrame();
    void FeedCharts();
    // For the views' thread, after an edit whose effect the operator waits to see (a correction applied): waits
    // up to waitMs for the first frame computed with the configuration as it stands now, then paints the image
    // view and the minimap with it at once, ahead of whatever else waits to be painted. False, with nothing
    // painted, when no such frame came: no source, no raw frame yet, or the passes not started.
    bool ShowCurrentConfiguration(DWORD waitMs);

    // ---- CameraSettingsTarget: what the settings store reads into (the slots themselves are private below).
    void LockConfiguration() override;
    void UnlockConfiguration() override;
    int GetGeneral(GeneralKey key) const override;
    void SetGeneral(GeneralKey key, int value) override;

    // ---- The source as the owner and the views see it.
    bool FileMode() const { return m_fileMode.load() != 0; }
    bool SourceOpen() const { return m_sourceOpen.load() != 0; }
    bool Streaming() const { return m_streaming.load() != 0; }
    bool SecurityMode() const { return m_securityMode.load() != 0; }
    bool ContextsReady() const { return m_contextsReady.load() != 0; }
    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    // The one way to read the processed frame and the latest raw frame (published_frame.h).
    PublishedFrame Frame() const;

    // ---- The configuration door (configuration.cpp). A read takes a consistent copy without waiting for a frame
    // in the engine; an edit takes the configuration lock for its own few writes (never while waiting for
    // another thread) and counts as a configuration change.
    ImageSnapshot ImageCopy() const;
    // The user's levels: level mode 0 with low and high, in one step.
    void SetLevelSpan(float low, float high);
    void SetLevelMode(int mode);
    void SetMappingMode(int mode);
    void SetMappingPlateau(int plateau);
    void SetMappingDetailGain(float gain);
    // Indexes outside 0..3 are ignored.
    void EditIsotherm(int i, const std::function<void(IsothermRecord&)>& edit);
    // Alarm n (0..3): a whole copy, whether it is enabled (with its look), whether it is configured, an edit.
    AlarmSlot AlarmCopy(int n) const;
    bool AlarmShown(int n, AlarmEffect& effect) const;
    bool AlarmConfigured(int n) const;
    void EditAlarm(int n, const std::function<void(AlarmSlot&)>& edit);
    // Isotherm i (0..3; an index outside reads isotherm 0).
    IsothermRecord IsothermCopy(int i) const;
    // ROI slot n (0..19): a whole copy, the record alone into a record of the caller's (a painter keeps one and
    // its change event stays its own), whether it is enabled. An index outside reads slot 0.
    ROISlotCopy ROICopy(int n) const;
    void CopyROIRecord(int n, ROIValues& into) const;
    bool ROIEnabled(int n) const;
    // What reads the mask of ROI n (0..19) besides the engine: the consumer bits, under the slot's own lock and
    // not a configuration change. Indexes outside are ignored.
    void SetROIConsumer(int n, uint8_t bit, bool on);
    // The edit gets the slot under the configuration lock and counts as one change: the stream thread sees the
    // slot before it or after it, never half of it. Indexes outside 0..19 are ignored.
    void EditROI(int n, const std::function<void(CameraROISlot&)>& edit);
    // Signalled (auto-reset) when the ROI of slot n is deleted; null for an index outside 0..19.
    HANDLE ROIChangeEvent(int n) const;
    // The ROI and isotherm commands between the windows name a slot by its place in the camera, as the output
    // jobs' notices do; nobody reads through it: the owner turns it back into the index (-1 for none).
    LPARAM ROIToken(int n) const;
    int ROIOfToken(LPARAM token) const;
    LPARAM IsothermToken(int i) const;
    int IsothermOfToken(LPARAM token) const;
    // The whole-image histogram and profile configurations the docked charts show and set.
    EngineHistogramConfig ImageHistogramConfig() const;
    void SetImageHistogramConfig(const EngineHistogramConfig& config);
    EngineProfileConfig ImageProfileConfig() const;
    void SetImageProfileConfig(const EngineProfileConfig& config);
    // The camera's data block as the last connect or file open read it (read-only while a source is open).
    const uint8_t* DataBlock() const { return m_cameraData.dataBlock; }
    // The camera's model code (data block byte 5) and its frame filter.
    int SensorModelCode() const;
    int FrameFilter() const;
    // The palette tables, loaded once at construction; null for a palette outside 0..12 or none loaded.
    const GradientStop* PaletteStops(int palette, int reversed) const;
    const uint8_t* PaletteColours(int palette, int reversed) const;

    // ---- Fields the owner, views and writers read.
    EngineInitialConfig m_initConfig{};
    std::atomic<QVAPI_OBJECT> m_engine{nullptr};
    FPSCalc m_receivedRate;
    FPSCalc m_processedRate;
    // Digital outputs: bit 2n alarm n asks for output 1, bit 2n + 1 for output 2.
    std::atomic<uint32_t> m_digitalRequest{0};
    std::atomic<int> m_digitalOut1{0};
    std::atomic<int> m_digitalOut2{0};
    // Passes of each kind, for tests and the benchmark.
    std::atomic<uint64_t> m_receivePasses{0};
    std::atomic<uint64_t> m_processedFrames{0};
    // The passes among them that ran the engine (the others published the last computed slot again).
    std::atomic<uint64_t> m_computedFrames{0};

    SOCKET ConnectionHandle() const { return m_handle; }
    FileSource& File() { return *m_fileSource; }
    // The playback bar's way to the file's play mode, loop, range and cursor; null when the file source has no
    // loader.
    IRFileLoader* FileLoader() { return m_fileSource->Loader(); }
    IROISelection* RoiSelection() const { return m_roiMan; }
    IHistoryList* History() const { return m_history; }
    // Whether the thread has answered the last reset and waits for new work (the late thread of a close has not).
    bool StreamThreadParked() const { return m_streamParked.load(); }
    bool ReceiveThreadParked() const { return m_recvParked.load(); }
    CThreadEx<ThermalCamera>& StreamThread() { return m_streamThread; }
    CThreadEx<ThermalCamera>& ReceiveThread() { return m_recvThread; }
    // Signals of the two threads (owner-side starts of streaming and tests).
    void SignalReceiveStart() { SetEvent(m_recvStart.get()); }
    void SignalProcess() { SetEvent(m_streamProcess.get()); }

private:
    friend class ThermalCameraTestAccess;
    friend class PublishedFrame;
    // The alarms are a family of the camera's own (alarms.cpp), on the stream thread and under their locks.
    friend class CameraAlarms;

    // Held by the stream thread around the engine work of a frame and by every change of the engine's ROIs,
    // isotherms and palette, so that a frame never mixes two configurations.
    CSection& ConfigLock() { return m_configLock; }
    CameraROISlot& ROI(int n) { return m_image.rois[n]; }
    // The settings store's way to the records (through CameraSettingsTarget) under LockConfiguration; windows
    // read copies and edit through the door.
    IsothermRecord& GetIsotherm(int index) override;
    ROISlot& GetROISlot(int index) override;
    AlarmSlot& GetAlarmSlot(int index) override;

    std::atomic<int> m_fileMode{0};
    std::atomic<int> m_sourceOpen{0};
    std::atomic<int> m_streaming{0};
    std::atomic<int> m_securityMode{0};
    std::atomic<int> m_contextsReady{0};
    IRF_IR_CAM_DATA_T m_cameraData{};
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    ImageSettings m_image;
    AlarmSlot m_alarms[kAlarmCount];

    // The buffer index of a raw frame pointer, -1 when it is none of the three.
    int RawIndexOf(const uint16_t* frame) const;
    // The slot the next frame goes into: the one after the last, or the other one when a paint holds it
    // (published_frame.h); false when a paint holds both.
    bool ClaimSlot(int& k);

    int streamThreadProc(void* param);
    int recvThreadProc(void* param);
    void InitISPConfig();
    void DestroyISPConfig();
    void LoadPalettes();

    // connection.cpp
    // Close's first steps, which never wait (false when a close is in progress), and the rest.
    bool BeginClose();
    void FinishClose();
    int closeThreadProc(void* param);
    void ConnectSequence();
    void Disconnect();
    void OpenSequence();
    // The set-up and its stages, in their order; a stage's result ends the set-up with it, none goes on.
    int SetUp();
    std::optional<int> ReadIdentity();
    std::optional<int> CheckDataBlock();
    void SendStartConfiguration();
    std::optional<int> SetUpRanges();
    void ReadRanges(uint16_t known, int rangeIndex);
    std::optional<int> CreateEngine();
    void SetUpDefaultROI();
    // A connect or set-up that waits in the network for a camera is woken by cancelling its socket's waits.
    void WakeConnect(bool settingUp);
    bool WaitThreadReset(HANDLE done, const wchar_t* name);
    void SwitchOutputsOff();
    void QuitThread(CThreadEx<ThermalCamera>& thread, HANDLE quit, const wchar_t* name, bool answered);
    // On a camera thread that answers its reset: once no thread is late any more, the work a close or a reset
    // left for them (closing the file, the data reset) is done, and the source becomes idle.
    void ThreadParked(std::atomic<bool>& parked);
    void ResetThreadData();

    // configuration.cpp; the callers hold the configuration lock.
    void BeginConfigWrite();
    void EndConfigWrite();
    template <class Edit>
    void EditConfiguration(Edit&& edit);
    template <class Read>
    void ReadConfiguration(Read&& read) const;

    // The stream thread's wait between passes: the frame it waits for in camera mode, the next frame of a
    // playing recording, or a look at what windows write directly into the settings while the picture stands.
    uint32_t StreamWaitMs(const PlayClock& clock) const;
    // A pass of the stream thread; a pass that does not advance the playback shows the frame on show again
    // when the configuration changed.
    void StreamPass(bool advancePlayback, PlayClock& clock);
    // On each pass of a live camera: says once that it sends no frames, and once that it sends again.
    void WatchFrames();
    uint64_t NowMs() const;

    // frame_pipeline.cpp
    // true when the pass showed a frame.
    bool RunPass(bool advancePlayback);
    void InvalidateViews();
    bool TakeRawFrame(bool advancePlayback);
    // A pass over the inputs of the last computed one: the automatic levels move on; true when the frame is to
    // be drawn again with them.
    bool RepeatLevels(FrameSlot& published, uint64_t now);
    // A pass with nothing new to show: the alarms still judge the frame on show, their clocks running on.
    void JudgeStillPicture();
    void RunEngine(FrameSlot& slot, uint64_t now);
    void UpdateLevels(FrameSlot& slot, uint64_t now);

    // SDK sends of one connection go through here, one at a time; false (nothing sent) without a socket or in
    // file mode.
    template <class Call>
    bool Send(Call call);
    void Post(int event, LPARAM lParam);
    // The identity texts are written by the stream thread while the owner reads them.
    CString LockedCopy(const CString& text) const;
    void WriteCameraSettings(const std::function<void(Json::Value& camera)>& write);
    const float* ROITemperatures(FrameSlot& slot, int i);

    CameraServices m_services;
    const CameraSdk* m_sdk;
    DataLoader* m_settings;
    EnvironmentMan* m_environment;
    CameraHooks m_noHooks;
    CameraHooks* m_hooks = &m_noHooks;

    std::atomic<HWND> m_owner{nullptr};
    // The stream thread's record of its last computed pass.
    // When the pass counts were last traced for a debugger; the stream thread's own.
    uint32_t m_countsTick = 0;
    FrameReuse m_reuse;
    // When the automatic levels last took the picture on show (the stream thread's).
    uint64_t m_levelsTakenAt = 0;
    // When the image view was last asked to paint a raised alarm's look over a standing picture (the stream
    // thread's).
    uint64_t m_alarmLookPaintAt = 0;
    // When the receive thread took a frame last; the stream thread's watch over it.
    std::atomic<uint64_t> m_frameReceivedAt{0};
    FrameWatch m_frameWatch;
    // Whether the camera was last told to stream (and not to stop): only then is its silence said.
    std::atomic<bool> m_framesAsked{false};
    // The interval between frames of the rate the operator chose last for this camera; 0 until one is chosen
    // (the camera sends at whatever rate it was left at).
    std::atomic<uint64_t> m_askedFrameMs{0};
    IROISelection* m_roiMan = nullptr;
    ICameraImageView* m_screenView = nullptr;
    ICameraImageView* m_minimap = nullptr;
    IHistoryList* m_history = nullptr;

    mutable CSection m_textLock;
    CString m_connectAddress;
    CString m_filePath;
    int m_port = 0;
    CString m_macAddress;
    CString m_firmwareVersion;
    CString m_ipAddress;
    std::unique_ptr<__thermal_camera_isp_cl_device_information__[]> m_devices;
    int m_deviceCount = 0;

    // The connection. Sends hold m_connectionLock; the blocking receive does not.
    CSection m_connectionLock;
    SOCKET m_handle = INVALID_SOCKET;
    HANDLE m_context = nullptr;
    // The socket as other threads may cancel its waits to end a blocked receive.
    std::atomic<SOCKET> m_liveSocket{INVALID_SOCKET};
    // Written by the SDK's connect as soon as its socket exists (and cleared by it when it closes it), so that
    // Close can wake a connect that waits for a camera's answer; read through a volatile access.
    SOCKET m_connectingSocket = INVALID_SOCKET;
    std::atomic<int> m_state{int(SourceState::Idle)};
    // The close count when the pending request was made: a close after it voids the request.
    std::atomic<uint32_t> m_requestCloses{0};
    std::atomic<int> m_closing{0};
    // Counts Close calls: a connect that Close gave up waiting for is dropped when it ends.
    std::atomic<uint32_t> m_closeCount{0};
    // Whether the close in progress began during a connect.
    std::atomic<bool> m_closeConnecting{false};

    mutable CSection m_configLock;
    // ROI names are strings: a copy of a ROI slot is taken under this short lock, which every writer of the
    // slots holds too (inside the configuration lock), so a window's copy never waits for a frame in the engine
    // and never reads a name being replaced.
    mutable CSection m_roiCopyLock;
    std::atomic<uint32_t> m_configGeneration{0};
    // Odd while an edit under the configuration lock writes (configuration.cpp).
    std::atomic<uint32_t> m_configSequence{0};

    // What the camera threads may still touch after a close gave up waiting for them.
    CSection m_lateLock;
    std::atomic<bool> m_streamParked{true};
    std::atomic<bool> m_recvParked{true};
    bool m_fileClosePending = false;
    bool m_dataResetPending = false;

    // The frame hand-off (published_frame.h). Each raw buffer's sequence is odd while a receive or a file read
    // writes it.
    FrameBuffer<uint16_t> m_raw[3];
    std::atomic<uint32_t> m_rawSequence[3] = {};
    RawFrameLatch m_latestRaw;
    int m_rawIndex = 0;
    std::unique_ptr<FrameSlot> m_slots[3];
    std::atomic<FrameSlot*> m_published{nullptr};
    // The configuration generation the published frame was computed with; the signal (auto-reset) of each
    // publication; whether the stream thread runs its passes (from the process event to a reset, connect or open).
    std::atomic<uint32_t> m_publishedGeneration{0};
    halvex::HandleOwner m_framePublished;
    // Rung with every published frame, for the threads that wait for the next one (PublishedFrame::Listen).
    mutable FrameBell m_frameBell;
    std::atomic<bool> m_passesStarted{false};
    int m_slotIndex = 0;
    FrameBuffer<uint8_t> m_staging;

    std::unique_ptr<FileSource> m_fileSource;

    CSection m_chartLock;
    ChartFeedMap m_charts;

    halvex::HandleOwner m_streamQuit, m_streamConnect, m_streamOpen, m_streamProcess, m_streamReset, m_streamResetDone;
    // What wakes a started stream thread: a received frame, a command of the playback bar, a configuration change.
    halvex::HandleOwner m_streamFrame, m_streamPlay, m_streamConfig;
    halvex::HandleOwner m_recvQuit, m_recvStart, m_recvReset, m_recvResetDone;
    CThreadEx<ThermalCamera> m_streamThread;
    CThreadEx<ThermalCamera> m_recvThread;
    // Last: it uses everything above, and its end is waited for before they go.
    CThreadEx<ThermalCamera> m_closeThread{L"*** ThermalCameraCloseThread ***"};
};

template <class Call>
bool ThermalCamera::Send(Call call) {
    // A recording is no camera: a session a failed set-up left open must not be sent to while a file plays.
    if (m_fileMode) return false;
    ScopedLock guard(m_connectionLock);
    // Without a socket nothing would reach the wire, and the sender would still start a keep-alive timer
    // that no disconnect ever deletes.
    if (m_handle == INVALID_SOCKET) return false;
    call();
    return true;
}
