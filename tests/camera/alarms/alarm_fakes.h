/*
 * Stands in for the outputs, sound and time around CameraAlarms, so a test decides what each
 * evaluation sees and can read back what it caused. A test writes statistics into slot 0, moves
 * the tick and evaluates; results show in the job list and masks, the sound counters, the alarm's
 * runtime state and the messages posted to the owner. The alarms object refers to the fixture's
 * members, so it is built after the camera is connected and dropped first in TearDown.
 */
#pragma once
// What the alarms drive, as fakes: a job list that keeps (type, ROI, alarm) of its running jobs and the
// recorders' masks, a sound that counts, and a clock the test sets. The fixture connects the shared camera,
// publishes slot 0 with statistics the test chooses and switches the alarm function on.
#include "camera_env.h"

#include "app/camera/alarms.h"
#include "app/foundation/environment.h"
#include "testkit/camera_access.h"

#include <string>
#include <vector>

struct FakeJob {
    OutputType type;
    int roi;
    // Holds the kind given to StartOutput; the stop and query calls compare it with their alarm
    // argument.
    int alarm;
};

class FakeOutputs : public IOutputRequests {
public:
    uint64_t StartOutput(OutputType type, int, int roi, int kind, const CString&) override {
        log.push_back(Text(L"start", type, roi, kind));
        // The two recorders never enter the running list, so StopOutput cannot find them; they end
        // through RecordOff. A kind of 0 or more picks the bit, otherwise the ROI does: kind 3
        // sets mask 8, kind -1 with ROI 2 sets mask 4.
        if (type == OutputType::RECORDING)
            rawMask |= 1 << (kind >= 0 ? kind : roi);
        else if (type == OutputType::AVI)
            aviMask |= 1 << (kind >= 0 ? kind : roi);
        else
            running.push_back({type, roi, kind});
        return 0;
    }
    bool StopOutput(OutputType type, int roi, int alarm) override {
        // Only the first match goes, so a job started twice needs two stops. Erasing invalidates
        // the iterator, hence the immediate return. A stop that finds nothing leaves no log entry.
        for (auto it = running.begin(); it != running.end(); ++it) {
            if (!Matches(*it, type, roi, alarm)) continue;
            log.push_back(Text(L"stop", type, roi, alarm));
            running.erase(it);
            return true;
        }
        return false;
    }
    bool IsOutputRunning(OutputType type, int roi, int alarm) override {
        for (const FakeJob& j : running)
            if (Matches(j, type, roi, alarm)) return true;
        return false;
    }
    // Here bit is a mask value, not an index: 8 clears what kind 3 set.
    void RecordOff(OutputType type, int bit) override {
        log.push_back(Text(L"off", type, -1, bit));
        (type == OutputType::RECORDING ? rawMask : aviMask) &= ~bit;
    }
    // Counts the exact ROI whatever the alarm, unlike Matches, which ignores the ROI for two
    // types.
    size_t Count(OutputType type, int roi) const {
        size_t n = 0;
        for (const FakeJob& j : running) n += j.type == type && j.roi == roi;
        return n;
    }

    std::vector<FakeJob> running;
    std::vector<std::wstring> log;
    int rawMask = 0;
    int aviMask = 0;

private:
    // An alarm's image and CSV jobs are identified by type and alarm alone, so a stop naming ROI 0
    // also ends one started for ROI 2.
    static bool Matches(const FakeJob& j, OutputType type, int roi, int alarm) {
        if (j.type != type || j.alarm != alarm) return false;
        return type == OutputType::ALM_IMAGE || type == OutputType::ALM_CSV || j.roi == roi;
    }
    static std::wstring Text(const wchar_t* what, OutputType type, int roi, int kind) {
        return std::wstring(what) + L" " + OutputTypeName(type) + L" " + std::to_wstring(roi) + L" " +
               std::to_wstring(kind);
    }
};

class FakeSound : public IAlarmSound {
public:
    void Start(const CString& p, HWND w, UINT m) override {
        ++starts;
        path = p;
        window = w;
        message = m;
        playing = true;
    }
    void Stop() override {
        // Only a stop that ends playing counts, while a start counts even when the sound is
        // already playing.
        if (playing) ++stops;
        playing = false;
    }
    void OnNotify() override { ++notifies; }
    bool IsPlaying() const override { return playing; }

    int starts = 0, stops = 0, notifies = 0;
    bool playing = false;
    CString path;
    HWND window = nullptr;
    UINT message = 0;
};

class AlarmTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        ASSERT_EQ(Connect(), 1);
        EnvironmentMan& env = EnvironmentMan::GetInstance();
        env.ALM_THRESHOLD = 1000;
        env.ALM_DELAY = 1000;
        env.ALM_INTERVAL = 1000;
        ThermalCameraTestAccess::Image(cam).alarmFunction = 1;
        // The camera is shared between tests, so alarm settings from an earlier one must not carry
        // over.
        for (int n = 0; n < kAlarmCount; ++n) ThermalCameraTestAccess::Alarms(cam)[n].Reset();
        for (int i = 1; i < kROISlotCount; ++i) ThermalCameraTestAccess::ROI(cam, i).record.config.enabled = 1;
        AlarmClock clock;
        // Both clock functions read the fixture's fields when called, so a changed tick or date
        // applies from the next evaluation.
        clock.tick = [this] { return tick; };
        clock.localNow = [this] { return localNow; };
        alarms = std::make_unique<CameraAlarms>(
            cam, outputs,
            [this](int n) {
                auto sound = std::make_unique<FakeSound>();
                // The alarms object owns the sound; this bare pointer lets a test look inside and
                // dangles once that sound is destroyed.
                sounds[n] = sound.get();
                return sound;
            },
            clock);
        for (int i = 0; i < kROISlotCount; ++i) SetStats(i, 20.0f, 30.0f, 25.0f);
        ThermalCameraTestAccess::Published(cam).store(&ThermalCameraTestAccess::Slot(cam, 0));
        // Messages posted while connecting are delivered and dropped, so a test counts only its
        // own.
        owner.Pump();
        owner.Clear();
        fakesdk::ClearCalls();
    }
    void TearDown() override {
        alarms.reset();
        for (int i = 0; i < kROISlotCount; ++i) ThermalCameraTestAccess::ROI(cam, i).record.alarmMask = 0;
        cam.m_digitalRequest = 0;
        ThermalCameraTestAccess::Image(cam).alarmFunction = 0;
        for (int n = 0; n < kAlarmCount; ++n) ThermalCameraTestAccess::Alarms(cam)[n].Reset();
        EnvironmentMan& env = EnvironmentMan::GetInstance();
        env.ALM_THRESHOLD = env.ALM_DELAY = env.ALM_INTERVAL = 1000;
        CameraTest::TearDown();
    }

    void SetStats(int roi, float min, float max, float mean, int count = 100) {
        EngineROIStatistics& s = ThermalCameraTestAccess::Slot(cam, 0).rois[roi].stats;
        // Fields not set below go back to their defaults. A count of 0 would mean nothing was
        // measured, and the condition would not hold.
        s = EngineROIStatistics{};
        s.min = min;
        s.max = max;
        s.mean = mean;
        s.count = count;
    }
    // Alarm n on: condition 1 watches the maximum of roi, holds at >= 50.
    AlarmSlot& Configure(int n, int roi = 0) {
        AlarmSlot& a = ThermalCameraTestAccess::Alarms(cam)[n];
        a.enabled = a.configured = 1;
        a.conditions[0].enabled = 1;
        a.conditions[0].roiIndex = roi;
        a.conditions[0].target = 2;
        a.conditions[0].type = 0;
        a.conditions[0].temp1 = 50.0f;
        return a;
    }
    void Hot(int roi = 0) { SetStats(roi, 20.0f, 60.0f, 40.0f); }
    void Cold(int roi = 0) { SetStats(roi, 20.0f, 30.0f, 25.0f); }
    // One evaluation at time t; the owner's messages are collected.
    void EvalAt(uint32_t t) {
        tick = t;
        // Passing true makes each call count as a new frame, which matters to trend conditions.
        alarms->EvaluateAlarms(true);
        owner.Pump();
    }
    // Raises alarm n at once: hot, then past the threshold.
    void Raise(int n, int roi = 0) {
        Hot(roi);
        // EvalAt stores the time in tick, so the second call adds to the first: from 100000 the
        // passes run at 100001 and 101002, 1001 apart and just past the threshold of 1000.
        EvalAt(tick + 1);
        EvalAt(tick + 1001);
        ASSERT_EQ(alarms->Runtime(n).raised, 1);
    }
    std::vector<LPARAM> Raised() const { return Params(kCameraAlarmRaised); }
    std::vector<LPARAM> Cleared() const { return Params(kCameraAlarmCleared); }
    std::vector<LPARAM> Params(int event) const {
        std::vector<LPARAM> out;
        for (const PostedMessage& m : owner.Events(event)) out.push_back(m.lParam);
        return out;
    }

    uint32_t tick = 100000;
    COleDateTime localNow{2024, 1, 10, 12, 0, 0};  // a Wednesday
    FakeOutputs outputs;
    FakeSound* sounds[kAlarmCount] = {};
    std::unique_ptr<CameraAlarms> alarms;
};
