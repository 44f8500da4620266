// The four chart kinds fed with made-up frames, docked and popped out, so that
// a reviewer can look at them. scripts/gallery runs it under Xvfb
// (HALVEX_GALLERY=chart_gallery) and saves a screenshot.
//   chart_gallery.exe [--marker FILE] [--seconds N]
// FILE is written once everything has been painted; the program ends after N seconds (default: when closed).
#include "app/charts/chart_demo_source.h"
#include "app/charts/chart_thread.h"
#include "app/d2dui/d2dui_dialog.h"
#include "gallery_start.h"
#include "mfc/win_app.h"

#include <vector>

namespace {

// Starts six chart windows, each through its own chart thread, and places them in and beside a
// host dialog. OnInitDialog starts a thread, waits until its chart is created and only then goes
// on to the next; the positions are set after all of them exist. The threads share one demo source
// owned by the dialog, so OnDestroy must end them before the dialog's members go. Timers keep the
// charts repainting, open one settings panel and run the shared marker and end steps.
constexpr UINT kSettingsTemplate = 193;
constexpr UINT_PTR kMarkerTimer = 1;
constexpr UINT_PTR kEndTimer = 2;
constexpr UINT_PTR kRepaintTimer = 3;
constexpr UINT_PTR kOpenSettingsTimer = 4;

// A started chart thread with the place meant for its window, measured from the gallery window's
// corner.
struct Placed {
    UIThreadBase* thread;
    int x, y;
};

class ChartGallery : public D2DUIDialog, public ID2DUIEventHandler {
public:
    ChartGallery(const wchar_t* marker, int seconds)
        : D2DUIDialog(kSettingsTemplate, 1, CLR(34, 32, 47), this, nullptr), marker_(marker), seconds_(seconds) {
        StyleGalleryWindow(*this);
    }

    BOOL OnInitDialog() override {
        D2DUIDialog::OnInitDialog();
        KillTimer(kHoverTimer);
        SetWindowPos(nullptr, 10, 10, 1260, 640, SWP_NOZORDER);
        SetTitle(0, L"Chart gallery", L"Arial", 16.0f, 1, 0, 0, RectF(10.0f, 0.0f, 0.0f, 0.0f));
        // Docked: the whole image, each kind. Popped out: the line ROI.
        const struct {
            int type, popOut, x, y;
        } charts[] = {{kChartHistogram, 0, 15, 50},   {kChartProfile, 0, 425, 50},
                      {kChartTimePlot, 0, 835, 50},   {kChartOcilloscope, 0, 15, 310},
                      {kChartHistogram, 1, 425, 310}, {kChartOcilloscope, 1, 835, 310}};
        for (const auto& c : charts) {
            ChartThreadRequest r;
            r.type = c.type;
            r.popOut = c.popOut;
            r.roiIndex = c.popOut ? 1 : 0;
            r.parent = this;
            r.source = &source_;
            // A fresh manual-reset event for each chart. Waiting on it before the next start means
            // that the window handle can be read in the placing loop below.
            HANDLE created = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            r.createdEvent = created;
            UIThreadBase* thread = StartChartThread(r);
            // A chart that fails to start is left out, and no wait is made for an event that
            // nobody would signal.
            if (thread) {
                WaitChartCreated(created);
                threads_.push_back({thread, c.x, c.y});
            }
            CloseHandle(created);
        }
        CRect me;
        GetWindowRect(&me);
        for (const Placed& p : threads_) {
            HWND w = p.thread->chartWindow;
            if (!w) continue;
            // The window's style decides, not the request: a child is placed relative to its
            // parent, a popped-out window relative to the screen. With the gallery at 10, 10 a
            // popped-out chart meant for 425, 310 goes to 435, 320. SWP_ASYNCWINDOWPOS keeps this
            // thread from blocking on the chart's thread.
            const bool child = (GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD) != 0;
            const int x = child ? p.x : me.left + p.x;
            const int y = child ? p.y : me.top + p.y;
            ::SetWindowPos(w, child ? nullptr : HWND_TOP, x, y, 400, 250,
                           (child ? SWP_NOZORDER : 0) | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS | SWP_SHOWWINDOW);
        }
        SetTimer(kRepaintTimer, 200);
        SetTimer(kOpenSettingsTimer, 800);
        StartGalleryTimers(*this, kMarkerTimer, 2500, kEndTimer, seconds_);
        return TRUE;
    }

    void OnDestroy() override {
        KillTimer(kRepaintTimer);
        // Done while source_ is still alive, since the charts hold a pointer to it. The repaint
        // timer is stopped first, so that it finds no ended thread.
        for (const Placed& p : threads_) EndChartThread(p.thread);
        threads_.clear();
        D2DUIDialog::OnDestroy();
    }

    void OnTimer(UINT_PTR id) override {
        if (id == kRepaintTimer) {
            // This only marks the window as dirty; the thread that owns it does the painting.
            for (const Placed& p : threads_)
                if (p.thread->chartWindow) ::InvalidateRect(p.thread->chartWindow, nullptr, FALSE);
            return;
        }
        if (id == kOpenSettingsTimer) {
            KillTimer(kOpenSettingsTimer);
            // The docked time plot shows its settings panel: a click on its switch, as a user would.
            if (threads_.size() > 2 && threads_[2].thread->chartWindow) {
                // Posted messages keep their order, so the chart sees the pointer arrive before
                // the button goes down. The point 375, 20 is in the chart's own coordinates, near
                // the right end of its 400 pixel width.
                HWND w = threads_[2].thread->chartWindow;
                ::PostMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(375, 20));
                ::PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(375, 20));
                ::PostMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(375, 20));
            }
            return;
        }
        if (OnGalleryTimer(*this, id, kMarkerTimer, kEndTimer, marker_)) return;
        D2DUIDialog::OnTimer(id);
    }

    const wchar_t* marker_;
    int seconds_;
    // One source serves every chart thread, so it must stay in place until OnDestroy has ended
    // them all.
    ChartDemoSource source_;
    std::vector<Placed> threads_;
};

}  // namespace

class ChartGalleryApp : public CWinApp {
public:
    ChartGalleryApp() : CWinApp(L"Halvex") {}
    BOOL InitInstance() override {
        GalleryStart start;
        {
            ChartGallery gallery(start.marker, start.seconds);
            gallery.DoModal();
        }
        return FALSE;
    }
};

ChartGalleryApp theApp;
