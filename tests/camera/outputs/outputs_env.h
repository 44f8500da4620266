#pragma once
// Shared by the output tests: a fake writer that logs its calls with their times, a history list that keeps
// its rows by text id, and a fixture that publishes slot 0 of the shared camera.
#include "camera_env.h"

#include "app/camera/outputs/camera_outputs.h"
#include "app/camera/outputs/frame_composer.h"
#include "app/foundation/environment.h"

#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

// The log of every fake writer of a test, in order.
struct WriterLog {
    struct Entry {
        std::string what;  // "open", "write", "finish", "destroy"
        OutputType type;
        int roi;
        ULONGLONG at;
    };
    void Add(const std::string& what, OutputType type, int roi);
    std::vector<Entry> Entries();
    std::vector<std::string> Calls();
    size_t Count(const std::string& what);
    void Clear();

    std::mutex mutex;
    std::vector<Entry> entries;
};

struct FakeWriterScript {
    int openResult = 1;
    int failAtWrite = 0;  // the n-th write (1-based) returns 0; 0 never
    DWORD writeMs = 0;    // each write takes this long
};

class FakeWriter : public OutputBase {
public:
    FakeWriter(WriterLog& log, const FakeWriterScript& script, const OutputJob& job)
        : OutputBase(nullptr), log_(log), script_(script), type_(job.type), roi_(job.roi) {}
    ~FakeWriter() override { log_.Add("destroy", type_, roi_); }
    int Open(int periodic, const CString& base, const CString& name) override {
        OutputBase::Open(periodic, base, name);
        log_.Add("open", type_, roi_);
        return script_.openResult;
    }
    int Write() override {
        log_.Add("write", type_, roi_);
        if (script_.writeMs) Sleep(script_.writeMs);
        return ++writes_ == script_.failAtWrite ? 0 : 1;
    }
    void Finish(HWND) override { log_.Add("finish", type_, roi_); }
    int GetROIIndex() const override { return roi_; }

private:
    WriterLog& log_;
    FakeWriterScript script_;
    OutputType type_;
    int roi_;
    int writes_ = 0;
};

class FakeHistory : public IHistoryList {
public:
    struct Row {
        int textId;
        int color;
        std::wstring path;
        ULONGLONG at;
    };
    void AddItem(const CString&, int, const CString&) override {}
    void AddReport(int textId, int color, const CString& path) override {
        {
            std::lock_guard<std::mutex> guard(mutex);
            rows.push_back({textId, color, path.GetString(), GetTickCount64()});
        }
        if (afterReport) afterReport(textId);
    }
    // Called on the reporting thread after each row, e.g. to hold a recorder up as a busy machine would.
    std::function<void(int textId)> afterReport;
    std::vector<Row> Rows() {
        std::lock_guard<std::mutex> guard(mutex);
        return rows;
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(mutex);
        rows.clear();
    }
    std::mutex mutex;
    std::vector<Row> rows;
};

// Whether "HHMMSS" of a file name lies between two clock readings (taken around the file's creation).
bool ClockBetween(const std::wstring& hhmmss, const SYSTEMTIME& before, const SYSTEMTIME& after);

// Waits (pumping the owner) until done() or the time is up.
bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs = 5000);

class OutputsTest : public CameraTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Publishes slot 0 with frame number n.
    void Publish(uint32_t n);
    // The camera's output folder, without the day folders of earlier tests.
    CString OutputFolder() const { return outputFolder_; }

    FakeHistory history;
    CString outputFolder_;
};

// A spy on the composer's ROIs: after each ROI's own figure it fills the ROI's rectangle in its record's
// colour (a region easy to find in the picture) and remembers the call.
class FakeROIDrawer {
public:
    struct Call {
        int index;
        float scaleX, scaleY;
    };
    virtual ~FakeROIDrawer() = default;
    void Attach(FrameComposer& composer) {
        composer.SetROIHook([this](const ROIRecord& record, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush,
                                   float sx, float sy) { Draw(record, target, brush, sx, sy); });
    }
    virtual void Draw(const ROIRecord& record, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, float sx,
                      float sy) {
        calls.push_back({record.index, sx, sy});
        const ROIRect& r = record.rect;
        const int c = record.color;
        brush->SetColor(
            D2D1::ColorF((c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f, 1.0f));
        brush->SetOpacity(1.0f);
        const D2D1_RECT_F box =
            D2D1::RectF(float(r.left) * sx, float(r.top) * sy, float(r.right + 1) * sx, float(r.bottom + 1) * sy);
        target->FillRectangle(&box, brush);
    }
    std::vector<Call> calls;
};

// The picture a test composes: four coloured quadrants, levels 20.0 .. 45.6, ROI 0's coldest pixel at
// (100, 100) and hottest at (500, 300) of a 640 x 480 sensor.
void FillPicture(ThermalCamera& camera, FrameSlot& slot);
// Colours of the quadrants (red, green, blue): top left, top right, bottom left, bottom right.
extern const int kQuadrant[4][3];
