/*
 * Checks the worker that turns file requests into dialogs, with no real dialog shown. The fixture
 * swaps the process's picker service for a fake that records what it is asked and answers with a
 * fixed path, a cancel or a held wait. A test signals the worker, the fake picker is called, and a
 * path it returns reaches the handler, which records it. Events tell the test when a dialog opened
 * and when a path arrived; locks guard the recorded lists.
 */
#include "app/shell/file_requests.h"
#include "mfc/pickers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

// Answers file dialogs with a path; can hold a dialog "open" until released.
class FakePicker : public IPickerService {
public:
    bool PickFile(const FilePickRequest& request, CString& path) override {
        {
            std::lock_guard<std::mutex> hold(lock);
            requests.push_back(request);
            initialNames.push_back(path);
        }
        // Set after the request is recorded, so a test woken by it finds the entry, and outside
        // the lock, so Count() does not block while the dialog is held.
        SetEvent(opened);
        if (holdOpen) WaitForSingleObject(release, 10000);
        if (cancel) return false;
        path = answer;
        return true;
    }
    bool PickFolder(const CString&, HWND, CString&) override { return false; }
    bool PickColor(COLORREF, HWND, COLORREF&) override { return false; }

    size_t Count() {
        std::lock_guard<std::mutex> hold(lock);
        return requests.size();
    }

    std::mutex lock;
    std::vector<FilePickRequest> requests;
    std::vector<CString> initialNames;
    CString answer = L"C:\\data\\set.json";
    std::atomic<bool> cancel{false};
    std::atomic<bool> holdOpen{false};
    HANDLE opened = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // Manual reset: once set it stays set, so a later dialog passes straight through even if it
    // still sees holdOpen as true.
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

class Handler : public IFileRequestHandler {
public:
    CString GetInitialFolder() override { return L"C:\\output"; }
    void OnFileChosen(FileRequest request, const CString& path) override {
        std::lock_guard<std::mutex> hold(lock);
        chosen.emplace_back(request, path);
        SetEvent(done);
    }
    size_t Count() {
        std::lock_guard<std::mutex> hold(lock);
        return chosen.size();
    }
    std::mutex lock;
    std::vector<std::pair<FileRequest, CString>> chosen;
    // Auto reset: two paths handed over before a wait leave one signal, so a test expecting
    // several must also look at Count().
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
};

class FileWorker : public ::testing::Test {
protected:
    void SetUp() override { previous_ = AfxSetPickerService(&picker); }
    // The workers are locals of the test bodies, so they are destroyed before the old picker comes
    // back.
    void TearDown() override { AfxSetPickerService(previous_); }

    FakePicker picker;
    Handler handler;

private:
    IPickerService* previous_ = nullptr;
};

TEST_F(FileWorker, EachRequestShowsItsDialogAndHandsOverThePath) {
    struct Case {
        FileRequest request;
        bool open;
        const wchar_t* ext;
        const wchar_t* filterName;
    };
    const Case cases[] = {
        {FileRequest::OpenRecording, true, L"*.qtf", L"RAW image File (*.qtf)"},
        {FileRequest::SaveROISet, false, L"*.json", L"Json File (*.json)"},
        {FileRequest::LoadROISetReplace, true, L"*.json", L"Json File (*.json)"},
        {FileRequest::LoadROISetAdd, true, L"*.json", L"Json File (*.json)"},
    };
    FileRequestWorker worker(handler);
    worker.Start();
    for (const Case& c : cases) {
        worker.Signal(c.request);
        // One request at a time: the next is signalled only after this path arrived, so back()
        // below is this case's entry.
        ASSERT_EQ(WaitForSingleObject(handler.done, 10000), WAIT_OBJECT_0);
        const FilePickRequest& r = picker.requests.back();
        EXPECT_EQ(r.open, c.open);
        EXPECT_STREQ(r.defaultExt.GetString(), c.ext);
        EXPECT_STREQ(picker.initialNames.back().GetString(), c.ext);
        EXPECT_STREQ(r.initialDir.GetString(), L"C:\\output");
        // Every bit of the mask must be set; other flags may be set too.
        EXPECT_EQ(r.flags & 0x20000E, 0x20000Eu);
        EXPECT_EQ(r.owner, nullptr);
        // Reading through the pointer stops at the first null, so only the text before it is
        // compared.
        EXPECT_EQ(std::wstring(r.filter.c_str()), c.filterName);
        EXPECT_EQ(handler.chosen.back().first, c.request);
        EXPECT_STREQ(handler.chosen.back().second.GetString(), L"C:\\data\\set.json");
    }
    worker.StopPumping();
    EXPECT_FALSE(worker.IsRunning());
}

TEST_F(FileWorker, ACancelledDialogDoesNothing) {
    picker.cancel = true;
    FileRequestWorker worker(handler);
    worker.Start();
    worker.Signal(FileRequest::OpenRecording);
    // Proves the dialog was reached, so the zero count below comes from the cancel and not from a
    // request that never ran.
    ASSERT_EQ(WaitForSingleObject(picker.opened, 10000), WAIT_OBJECT_0);
    worker.StopPumping();
    EXPECT_EQ(handler.Count(), 0u);
}

TEST_F(FileWorker, RequestsMadeWhileTheDialogIsOpenMergeIntoOne) {
    picker.holdOpen = true;
    FileRequestWorker worker(handler);
    worker.Start();
    worker.Signal(FileRequest::OpenRecording);
    ASSERT_EQ(WaitForSingleObject(picker.opened, 10000), WAIT_OBJECT_0);
    worker.Signal(FileRequest::OpenRecording);
    worker.Signal(FileRequest::OpenRecording);
    picker.holdOpen = false;
    SetEvent(picker.release);
    // The first dialog, then exactly one more.
    ASSERT_EQ(WaitForSingleObject(picker.opened, 10000), WAIT_OBJECT_0);
    // Leaves early once both paths are in, as their two signals may have merged into one.
    for (int i = 0; i < 2 && handler.Count() < 2; ++i) WaitForSingleObject(handler.done, 10000);
    // Time for a wrong third dialog to show up in the counts.
    Sleep(300);
    EXPECT_EQ(picker.Count(), 2u);
    EXPECT_EQ(handler.Count(), 2u);
    worker.StopPumping();
}

TEST_F(FileWorker, StopsPromptlyWhenIdleAndWhenNeverStarted) {
    {
        FileRequestWorker idle(handler);
        idle.Start();
        ASSERT_TRUE(idle.IsRunning());
        ULONGLONG start = GetTickCount64();
        idle.StopPumping();
        EXPECT_FALSE(idle.IsRunning());
        EXPECT_LT(GetTickCount64() - start, 5000u);
    }
    FileRequestWorker never(handler);
    never.StopPumping();
    EXPECT_EQ(picker.Count(), 0u);
}

}  // namespace
