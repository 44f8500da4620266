// Close's waits for the recorders' threads and the output jobs' workers: each has an end, says in the log when
// it ran out, and serves only what other threads send meanwhile (nothing posted, no click or paint, runs in the
// middle of a close).
#include "outputs_env.h"

#include "app/camera/outputs/output_jobs.h"
#include "app/camera/outputs/recorder_base.h"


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

}  // namespace
