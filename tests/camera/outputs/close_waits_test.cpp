// Close's waits for the recorders' threads and the output jobs' workers: each has an end, says in the log when
// it ran out, and serves only what other threads send meanwhile (nothing posted, no click or paint, runs in the
// middle of a close).
#include "outputs_env.h"

#include "app/camera/outputs/output_jobs.h"
#include "app/camera/outputs/recorder_base.h"
#include "testkit/camera_access.h"

#include <atomic>
#include <new>
#include <thread>


namespace {

// Two of the messages a FakeOwner records.
constexpr UINT kPosted = WM_APP + 1, kSent = WM_APP + 2;

size_t Received(const FakeOwner& window, UINT message) {
    size_t n = 0;
    for (const PostedMessage& m : window.All()) n += m.msg == message;
    return n;
}

// A recorder whose recording, as it ends, sends the test's window a message and then waits for the test.
class StuckRecorder : public RecorderBase {
public:
    StuckRecorder(ThermalCamera& camera, HWND window) : RecorderBase(camera, L"TEST", L":"), window_(window) {}
    ~StuckRecorder() override {
        SetEvent(release.get());
        StopForGood();
    }
    halvex::HandleOwner started{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    halvex::HandleOwner release{CreateEventW(nullptr, TRUE, FALSE, nullptr)};

protected:
    bool StartRecording() override {
        SetEvent(started.get());
        return true;
    }
    bool WriteFrame() override { return true; }
    DWORD NextFrameWait() override { return 1000; }
    void EndRecording() override {
        SendMessageW(window_, kSent, 0, 0);
        WaitForSingleObject(release.get(), 30000);
    }

private:
    HWND window_;
};

// A recorder whose recording ends at once, and says when.
class QuickRecorder : public RecorderBase {
public:
    explicit QuickRecorder(ThermalCamera& camera) : RecorderBase(camera, L"QUICK", L":") {}
    ~QuickRecorder() override { StopForGood(); }
    halvex::HandleOwner started{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<ULONGLONG> endedAt{0};

protected:
    bool StartRecording() override {
        SetEvent(started.get());
        return true;
    }
    bool WriteFrame() override { return true; }
    void EndRecording() override { endedAt = GetTickCount64(); }
};

bool LogHasLineWith(const std::wstring& part) {
    for (const std::wstring& line : LogCapture::Lines())
        if (line.find(part) != std::wstring::npos) return true;
    return false;
}

using CloseWaits = OutputsTest;

TEST_F(CloseWaits, ARecorderThatDoesNotEndIsLeftToEndAndTheCloseGoesOn) {
    FakeOwner window;
    StuckRecorder recorder(cam, window.Handle());
    recorder.SetStopWait(300);
    recorder.Prepare();
    ASSERT_TRUE(recorder.RecordOn(1));
    ASSERT_EQ(WaitForSingleObject(recorder.started.get(), 5000), WAIT_OBJECT_0);
    LogCapture::Clear();
    PostMessageW(window.Handle(), kPosted, 0, 0);
    recorder.Stop();
    EXPECT_TRUE(recorder.IsRunning()) << "the thread still ends its recording";
    EXPECT_EQ(Received(window, kSent), 1u) << "what the thread sent was served";
    EXPECT_EQ(Received(window, kPosted), 0u) << "something posted ran in the middle of the close";
    EXPECT_TRUE(LogCapture::Has(L">> [E] < OutputTEST > the recorder's thread did not end in 300 ms, close goes on."));
    SetEvent(recorder.release.get());
    EXPECT_TRUE(WaitFor([&] { return !recorder.IsRunning(); })) << "it ends once let go";
}

// The raw recorder stuck in its file's end must not keep the video from being finished: both are asked at once,
// and the one that ends does so while the other is still waited for.
TEST_F(CloseWaits, RecordersStoppedTogetherEndSideBySideWithinOneLimit) {
    constexpr DWORD kLimitMs = 2000;
    FakeOwner window;
    StuckRecorder stuck(cam, window.Handle());
    QuickRecorder quick(cam);
    stuck.Prepare();
    quick.Prepare();
    ASSERT_TRUE(stuck.RecordOn(1));
    ASSERT_TRUE(quick.RecordOn(1));
    ASSERT_EQ(WaitForSingleObject(stuck.started.get(), 5000), WAIT_OBJECT_0);
    ASSERT_EQ(WaitForSingleObject(quick.started.get(), 5000), WAIT_OBJECT_0);
    LogCapture::Clear();
    const ULONGLONG asked = GetTickCount64();
    StopRecordersTogether({&stuck, &quick}, kLimitMs);
    const ULONGLONG took = GetTickCount64() - asked;
    EXPECT_FALSE(quick.IsRunning());
    ASSERT_NE(quick.endedAt.load(), 0u) << "the second recording was not ended";
    EXPECT_LT(quick.endedAt.load() - asked, kLimitMs) << "the second recorder was asked only once the first was given up";
    EXPECT_LT(took, kLimitMs + 1000) << "each recorder was given the whole limit";
    EXPECT_TRUE(LogCapture::Has(L">> [E] < OutputTEST > the recorder's thread did not end in 2000 ms, close goes on."));
    EXPECT_FALSE(LogHasLineWith(L"OutputQUICK"));
    SetEvent(stuck.release.get());
    EXPECT_TRUE(WaitFor([&] { return !stuck.IsRunning(); })) << "it ends once let go";
}

TEST_F(CloseWaits, AJobThatDoesNotEndIsKeptForItsWorkerAndTheCloseGoesOn) {
    WriterLog log;
    FakeWriterScript script;
    script.writeMs = 1500;
    OutputJobList jobs(cam, [&](const OutputJob& job) { return new FakeWriter(log, script, job); });
    jobs.SetEndWait(200);
    ASSERT_NE(jobs.StartJob(OutputType::IMAGE, 1, -1, -1, L""), 0u);
    ASSERT_TRUE(WaitFor([&] { return log.Count("write") == 1; }));
    FakeOwner window;
    PostMessageW(window.Handle(), kPosted, 0, 0);
    LogCapture::Clear();
    jobs.EndAll();
    EXPECT_EQ(log.Count("finish"), 0u) << "the close waited for the write";
    EXPECT_EQ(jobs.Count(), 0u);
    EXPECT_EQ(Received(window, kPosted), 0u) << "something posted ran in the middle of the close";
    EXPECT_TRUE(LogHasLineWith(L"outputThread did not end in 200 ms, close goes on."));
    ASSERT_TRUE(WaitFor([&] { return log.Count("finish") == 1; }, 10000)) << "the job ends by itself";
    // Once its worker has closed, the next close lets the job go.
    EXPECT_TRUE(WaitFor([&] {
        jobs.EndAll();
        return log.Count("destroy") == 1;
    }));
    EXPECT_EQ(log.Calls(), (std::vector<std::string>{"open", "write", "finish", "destroy"}));
}

// A writer whose first write waits for the test and then fails: its job ends by itself, late for a close.
class HeldWriter : public OutputBase {
public:
    HeldWriter(HANDLE writing, HANDLE release) : OutputBase(nullptr), writing_(writing), release_(release) {}
    int Write() override {
        SetEvent(writing_);
        WaitForSingleObject(release_, 30000);
        return 0;
    }

private:
    HANDLE writing_, release_;
};

TEST_F(CloseWaits, AJobListGoesOnlyOnceItsLateWorkerIsDoneWithIt) {
    constexpr int kRoi = 3;  // disabled: its CSV starts on the next frame
    halvex::HandleOwner writing{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    halvex::HandleOwner release{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    // The list lives in memory that outlives it, so that a worker still at it after it went does no harm here.
    alignas(OutputJobList) unsigned char place[sizeof(OutputJobList)];
    auto* jobs = new (place) OutputJobList(cam, [&](const OutputJob&) { return new HeldWriter(writing.get(), release.get()); });
    jobs->SetEndWait(100);
    Publish(1);
    ASSERT_NE(jobs->StartJob(OutputType::ROI_CSV, 1, kRoi, -1, L""), 0u);
    Publish(2);
    ASSERT_EQ(WaitForSingleObject(writing.get(), 5000), WAIT_OBJECT_0);
    LogCapture::Clear();
    std::atomic<bool> gone{false};
    std::thread closing([&] {
        jobs->~OutputJobList();
        gone = true;
    });
    ASSERT_TRUE(WaitFor([] { return LogHasLineWith(L"waiting for its end before the job list goes."); }));
    // The ROI held by another thread stops the worker where it gives the ROI's mask back, the last the job does
    // with the list.
    halvex::HandleOwner held{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    halvex::HandleOwner letGo{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::thread holder([&] {
        ScopedLock guard(ThermalCameraTestAccess::ROI(cam, kRoi).lock);
        SetEvent(held.get());
        WaitForSingleObject(letGo.get(), 30000);
    });
    ASSERT_EQ(WaitForSingleObject(held.get(), 5000), WAIT_OBJECT_0);
    SetEvent(release.get());
    // However long it waits, the list must still be there.
    EXPECT_FALSE(WaitFor([&] { return gone.load(); }, 1000)) << "the list went while its worker still used it";
    SetEvent(letGo.get());
    holder.join();
    closing.join();
    EXPECT_TRUE(gone.load());
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, kRoi).consumers.load(), 0u) << "the ROI's mask was given back";
}

}  // namespace
