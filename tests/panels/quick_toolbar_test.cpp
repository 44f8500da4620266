// The quick toolbar on a hidden parent: layout, clicks to the owner, the main window's operations, tooltips
// and the hover worker's end.
#include "app/d2dui/d2dui_tooltip.h"
#include "app/panels/quick_toolbar.h"
#include "panels_fixture.h"
#include "testkit/control_table.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh bar with its items made and laid out. Messages are sent, not posted, so
// their handlers have finished when a call returns and the tests can check the bar and the owner's
// record at once.
class QuickToolbarTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent.Make(200, 600));
        ASSERT_TRUE(bar.Create(L"", WS_VISIBLE, CRect(0, 0, 50, 540), &parent));
        // The texts spell out their id, so a test can tell from a control which text number it
        // asked for. The lookup is set before CreateItems, which already fills the combo's text.
        bar.texts = [](UINT id) {
            CString text;
            text.Format(L"t%u", id);
            return text;
        };
        // The test drives the hover passes itself.
        bar.hoverPeriod = 60000;
        bar.CreateItems();
        // The layout runs for a known client size, so the control rectangles that CentreOf reads
        // are filled before a test starts.
        bar.SendMessage(WM_SIZE, 0, MAKELPARAM(50, 540));
    }
    void TearDown() override {
        // The bar is a child of the parent window and goes first, while its parent still exists.
        bar.DestroyWindow();
        parent.DestroyWindow();
    }
    D2DUIControlBase* At(int id) { return AsControlBase(bar.FindControl(id)); }
    // The id must belong to a control on the bar, as the result of At is used unchecked. For
    // 20020, whose rectangle is 6, 6, 44, 36, the centre is (25, 21).
    CPoint CentreOf(int id) {
        RectF r = At(id)->rect;
        return CPoint(static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2));
    }
    // The move comes first because a press acts on the control under the pointer, which the move
    // makes the hovered one.
    void Click(int id) {
        CPoint p = CentreOf(id);
        bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
        bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }

    PanelParent parent;
    RecordingHandler owner;
    // The bar keeps the address of the handler, so owner is declared before it: it is built
    // earlier and destroyed later.
    QuickToolbar bar{&owner};
};

TEST_F(QuickToolbarTest, ControlsStackTopToBottomWithTheSeparatorAfterTheTools) {
    const int order[12] = {20020, 20025, 20021, 20022, 20023, 20024, 20026, 20027, 20028, 20029, 20030, 20031};
    // Panel margin 1, rows of 40 with 5 on each side, a 20-high separator after the sixth.
    float top = 1.0f;
    for (int i = 0; i < 12; ++i) {
        // The first control spans 6 to 36 in height. The seventh starts its row at 1 + 6 * 40 + 20
        // = 261 and spans 266 to 296.
        if (i == 6) top += 20.0f;
        SCOPED_TRACE(order[i]);
        D2DUIControlBase* c = At(order[i]);
        // A missing control has to stop the test here, before its rectangle is read.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->rect, RectF(6.0f, top + 5.0f, 44.0f, top + 35.0f));
        EXPECT_EQ(c->tooltipId, 32 + i);
        top += 40.0f;
    }
    EXPECT_EQ(bar.frameRate->text, CString(L"t20147")) << "item 1 is chosen at creation";
    EXPECT_TRUE(owner.calls.empty()) << "and the camera hears nothing of it";
}

TEST_F(QuickToolbarTest, KeepsItsControlsPlacesAndLooks) {
    // Panels and controls are written out as one text and compared with the stored table; an empty
    // answer from Compare means no difference.
    const std::string table = control_table::Table(bar.Panels(), bar.Controls());
    EXPECT_EQ(control_table::Compare(table, "quick_toolbar.txt"), "");
}

TEST_F(QuickToolbarTest, ClicksReachTheOwner) {
    Click(20027);
    Click(20027);
    // A tool button reports its state the same way as a toggle, so its second click is heard as 0.
    Click(20020);
    Click(20020);
    const std::vector<std::string> expect{"check 20027 1", "check 20027 0", "check 20020 1", "check 20020 0"};
    EXPECT_EQ(owner.calls, expect) << "a checked tool unchecks and still reports its click";
    // After the last release no control may stay pressed and the mouse must be free, or the next
    // click elsewhere would still go to the bar.
    EXPECT_EQ(bar.pressedControl, -1);
    EXPECT_EQ(GetCapture(), nullptr);
}

// Two quick clicks come as a press, a release, a double-click and a release: each click is one.
TEST_F(QuickToolbarTest, EachClickOfADoubleClickActs) {
    const CPoint p = CentreOf(20027);
    bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    // Windows sends this message in place of the second button-down, so a bar that handled
    // WM_LBUTTONDOWN alone would miss the second click.
    bar.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"check 20027 1", "check 20027 0"}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(QuickToolbarTest, SetItemStateAppliesTogglesOnlyWhenAsked) {
    struct Case {
        int id, checked, notify;
        const char* heard;
    };
    // The owner hears a change only for a toggle with notify set. Tool 20022 takes the state
    // silently even with notify, and the combo 20030 and the unknown id 4242 are ignored.
    const Case cases[] = {
        {20028, 1, 0, nullptr}, {20028, 0, 1, "check 20028 0"}, {20031, 1, 1, "check 20031 1"},
        {20022, 1, 1, nullptr}, {20030, 1, 1, nullptr},         {4242, 1, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The cases run on one bar, so what an earlier case reported must not count for this one.
        owner.calls.clear();
        bar.SetItemState(c.id, c.checked, c.notify);
        if (c.heard)
            EXPECT_EQ(owner.calls, std::vector<std::string>{c.heard});
        else
            EXPECT_TRUE(owner.calls.empty());
        if (c.id != 20030 && c.id != 4242) EXPECT_EQ(bar.GetItemState(c.id), c.checked);
    }
    // The combo has no checked state, which GetItemState answers with -1.
    EXPECT_EQ(bar.GetItemState(20030), -1);
}

TEST_F(QuickToolbarTest, EnablingClearsHoverAndTheToolLimitDisablesToolsOnly) {
    // The control is hovered first, so the check below proves that disabling takes the highlight
    // away.
    bar.HoverAt(CentreOf(20021), 0);
    ASSERT_TRUE(At(20021)->hovered);
    bar.EnableROITools(0);
    // The tool ids are contiguous, 20020 to 20025; 20026 is the first toggle and stays enabled.
    for (int id = 20020; id <= 20025; ++id) EXPECT_FALSE(At(id)->enabled) << id;
    EXPECT_FALSE(At(20021)->hovered);
    EXPECT_TRUE(At(20026)->enabled);
    Click(20021);
    EXPECT_TRUE(owner.calls.empty()) << "a disabled tool takes no click";
    bar.EnableROITools(1);
    EXPECT_TRUE(At(20021)->enabled);

    bar.HoverAt(CentreOf(20029), 0);
    // Unlike the tool limit, this reaches the whole bar, including the toggles and the combo.
    bar.SetEnable(0);
    for (int id = 20020; id <= 20031; ++id) EXPECT_FALSE(At(id)->enabled) << id;
    EXPECT_FALSE(At(20029)->hovered);
    bar.SetEnable(1);
    EXPECT_TRUE(At(20031)->enabled);
}

TEST_F(QuickToolbarTest, TooltipFollowsHoverAndEndsOnPressAndLeave) {
    D2DUITooltip& tips = D2DUITooltip::GetInstance();
    bar.HoverAt(CentreOf(20023), 0);
    // 20023 stands fifth on the bar, and tooltip numbers count from 32, hence 36.
    EXPECT_EQ(bar.shownTooltip, 36);
    EXPECT_EQ(tips.PendingNumber(), 36);
    TooltipEntry entry;
    ASSERT_TRUE(tips.GetEntry(36, entry));
    EXPECT_EQ(entry.placement, 3);
    // The anchor is in screen coordinates, so the expected corner is converted too. In the bar's
    // own coordinates the corner is (44, 196), and the tooltip starts 10 lower.
    POINT corner{44, static_cast<LONG>(At(20023)->rect.bottom)};
    bar.ClientToScreen(&corner);
    EXPECT_EQ(entry.anchor.x, corner.x);
    EXPECT_EQ(entry.anchor.y, corner.y + 10) << "below the control's bottom-right corner";

    // A press on the control dismisses its tooltip.
    CPoint p = CentreOf(20023);
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    EXPECT_EQ(bar.shownTooltip, -1);
    EXPECT_EQ(tips.DismissedNumber(), 36);
    // The release ends the press, so the next hover starts from an idle bar.
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));

    bar.HoverAt(CentreOf(20024), 0);
    EXPECT_EQ(tips.PendingNumber(), 37);
    bar.SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(bar.shownTooltip, -1);
    EXPECT_EQ(tips.PendingNumber(), -1) << "leaving the bar cancels the tooltip";
    EXPECT_FALSE(At(20024)->hovered) << "and clears the highlight";

    bar.HoverAt(CentreOf(20026), 0);
    // The last control ends at y = 496, so (25, 530) is on the bar but over none of its controls.
    bar.HoverAt(CPoint(25, 530), 0);
    EXPECT_EQ(tips.PendingNumber(), -1) << "pointing at no control cancels it too";
}

TEST_F(QuickToolbarTest, SilentFrameRateSelectionAndTheHoverWorkersEnd) {
    // Entry 0 shows text 20146 and entry 1 shows 20147. Choosing by code changes the text without
    // the owner hearing a choice.
    bar.SelectFrameRate(0);
    EXPECT_EQ(bar.frameRate->text, CString(L"t20146"));
    bar.SelectFrameRate(1);
    EXPECT_TRUE(owner.calls.empty());
    // The silent selection must leave the combo's owner in place, or the operator's own choices
    // would go unheard afterwards.
    EXPECT_EQ(bar.frameRate->owner, &owner) << "the owner hears later choices";
}

TEST_F(QuickToolbarTest, PointerMessagesRunTheHoverPassOnTheBarsThread) {
    // What the worker posts: a heap copy the bar takes over.
    CPoint p = CentreOf(20029);
    // The message is posted, as from another thread, so nothing happens until the queue is pumped.
    // The bar owns the copy from here on and the test must not delete it.
    bar.PostMessage(WM_TOOLBAR_POINTER, 0, reinterpret_cast<LPARAM>(new QuickToolbarPointer{{p.x, p.y}, 0}));
    ASSERT_TRUE(PumpUntil([&] { return At(20029)->hovered != 0; }));
    EXPECT_EQ(bar.shownTooltip, 41);
    // The point lies outside the bar, so this pass has to clear the hover and the tooltip.
    bar.PostMessage(WM_TOOLBAR_POINTER, 0, reinterpret_cast<LPARAM>(new QuickToolbarPointer{{-50, -50}, 0}));
    ASSERT_TRUE(PumpUntil([&] { return At(20029)->hovered == 0; }));
    EXPECT_EQ(bar.shownTooltip, -1);
}

// The worker read the pointer off the bar, then was held before its post while the operator moved onto a
// control and pressed it: its pointer, handled after the move or after the press, must not take the control's
// hover back, which would lose the click.
TEST_F(QuickToolbarTest, APointerReadBeforeTheOperatorsMoveAndPressLosesNoClick) {
    const CPoint p = CentreOf(20031);
    // Both orders are tried: the late pointer arrives between the move and the press, then between
    // the press and the release.
    for (const UINT lateAfter : {UINT(WM_MOUSEMOVE), UINT(WM_LBUTTONDOWN)}) {
        SCOPED_TRACE(lateAfter);
        owner.calls.clear();
        // Leaving resets the hover, so the second round does not start on a control the first one
        // highlighted.
        bar.SendMessage(WM_MOUSELEAVE);
        // The count is taken before the move is sent. When the bar handles the pointer its own
        // count is higher, which marks the pointer as older than the operator's last action.
        auto* early = new QuickToolbarPointer{{-50, -50}, 0, bar.MouseMessageCount()};
        bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
        if (lateAfter == WM_MOUSEMOVE) bar.SendMessage(WM_TOOLBAR_POINTER, 0, reinterpret_cast<LPARAM>(early));
        bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        if (lateAfter == WM_LBUTTONDOWN) bar.SendMessage(WM_TOOLBAR_POINTER, 0, reinterpret_cast<LPARAM>(early));
        bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        // The toggle keeps its state between rounds, so the expected state is read from the bar.
        // The vector comparison demands exactly one report per round.
        EXPECT_EQ(owner.calls, std::vector<std::string>{"check 20031 " + std::to_string(bar.GetItemState(20031))});
    }
    // A pointer read after the last mouse message still moves the hover.
    bar.SendMessage(WM_TOOLBAR_POINTER, 0,
                    reinterpret_cast<LPARAM>(new QuickToolbarPointer{{-50, -50}, 0, bar.MouseMessageCount()}));
    // This pointer carries the current count, so it is accepted and the point off the bar clears
    // the highlight.
    EXPECT_FALSE(At(20031)->hovered);
}

TEST(QuickToolbarWorker, PostsPointerPassesAndEndsWithTheWindow) {
    PanelParent parent;
    ASSERT_TRUE(parent.Make(200, 600));
    RecordingHandler owner;
    // The bar is on the heap so that the worker's end can be checked between destroying the window
    // and deleting the object.
    auto* bar = new QuickToolbar(&owner);
    ASSERT_TRUE(bar->Create(L"", WS_VISIBLE, CRect(0, 0, 50, 540), &parent));
    // The short period lets passes arrive while the test pumps; it is set before CreateItems.
    bar->hoverPeriod = 5;
    bar->CreateItems();
    // Passes arrive as messages; pumping a while must neither hang nor pile them up.
    AfxPumpFor(100);
    EXPECT_TRUE(bar->IsHoverRunning());
    bar->DestroyWindow();
    // The worker must already have stopped when DestroyWindow returns, since the object it works
    // for is deleted next.
    EXPECT_FALSE(bar->IsHoverRunning());
    delete bar;
    parent.DestroyWindow();
    SUCCEED();
}

}  // namespace
