// The side panes' turns on a busy window thread: the tool column and the source information list under a pane that
// every frame invalidates and whose paint outlasts a frame, as the image view's does on a loaded machine.
#include "app/d2dui/pane_turns.h"
#include "app/panels/quick_toolbar.h"
#include "app/panels/source_info_list.h"
#include "panels_fixture.h"
#include "testkit/busy_window_thread.h"

#include <gtest/gtest.h>

namespace {

CString Numbered(UINT id) {
    CString text;
    text.Format(L"t%u", id);
    return text;
}

// The system hands its paints to the busy pane first, and it is invalid again before the thread looks for the
// next: a pane that changes while frames come shows it only in the turns the thread gives it.
TEST(PaneTurns, EveryPaneThatChangesWhileFramesComeIsPainted) {
    PanelParent parent;
    ASSERT_TRUE(parent.Make(600, 600));
    RecordingHandler owner;
    QuickToolbar toolColumn(&owner);
    ASSERT_TRUE(toolColumn.Create(L"", WS_VISIBLE, CRect(0, 0, 50, 540), &parent));
    toolColumn.texts = Numbered;
    toolColumn.CreateItems();
    SourceInfoList sourceInfo;
    ASSERT_TRUE(sourceInfo.Create(L"", WS_VISIBLE, CRect(60, 0, 460, 400), &parent));
    sourceInfo.texts = Numbered;
    sourceInfo.Init();
    busy_thread::BusyPane busy;
    ASSERT_TRUE(busy.Make(&parent, CRect(0, 0, 600, 600)));
    // Shown, without activation, where no display shows it: a hidden window keeps no invalid area.
    SetWindowPos(parent.m_hWnd, nullptr, -3000, -3000, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    PaneTurns turns(PaneTurns::Of(busy), {PaneTurns::Of(toolColumn), PaneTurns::Of(sourceInfo)});

    // Each asks for its paint with every frame, as a pane whose texts follow the frames does. (A toggle switched
    // would animate, and a paint that ends with the animation's next step waiting does not count as taken.)
    const struct {
        const char* what;
        CWnd& pane;
    } panes[] = {{"the tool column", toolColumn}, {"the source information list", sourceInfo}};
    for (const auto& p : panes) {
        SCOPED_TRACE(p.what);
        p.pane.UpdateWindow();
        busy.UpdateWindow();
        busy_thread::PaintsOf painted(p.pane.m_hWnd);
        const int taken = busy_thread::RunFrames(150, [&] {
            p.pane.Invalidate(FALSE);
            busy.Invalidate(FALSE);
            turns.OnFrame();
        });
        EXPECT_EQ(taken, 150);
        // Five seconds of frames: at most ten paints a second are wanted, and a loaded machine makes fewer (the
        // forced paints take at most half of the thread's time); without its turns the pane gets none.
        EXPECT_GE(painted.Count(), 3) << "the pane stood still while frames came";
    }
    busy.DestroyWindow();
    sourceInfo.DestroyWindow();
    toolColumn.DestroyWindow();
    parent.DestroyWindow();
}

}  // namespace
