// The bars keep what they drew in layers from paint to paint: after each change of what a layer shows, a bar that
// keeps its layers shows the same pixels as one that draws everything anew (its layers dropped as after a lost
// device), and those pixels differ from the ones before the change.
#include "app/foundation/environment.h"
#include "app/view/colorbar.h"
#include "app/view/level_span_bar.h"
#include "bars_fixture.h"
#include "d2dui_fixture.h"
#include "testkit/camera_access.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr UINT kColourW = 80, kColourH = 330;
constexpr UINT kSpanW = 820, kSpanH = 200;

// How many pixels differ by more than 3 in a channel.
int Differing(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
    int count = 0;
    // Bytes go by in fours, one pixel each; the fourth byte is left out of the comparison, and
    // only the length both buffers share is looked at.
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(a[i + c]) - int(b[i + c])) > 3) {
                ++count;
                // Leaving at the first channel that differs counts a pixel once, however many of
                // its channels are off.
                break;
            }
    return count;
}

// Flat palettes for the histogram's fill: 0 green, 1 blue.
void FlatPalettes(ThermalCamera& camera) {
    // These bytes are a store apart from the gradient stops that MakeBarsCamera fills: 256 triples
    // per palette, entry j starting at 3 * j. Both stores give palettes 0 and 1 the same two
    // colours.
    ImageSettings& im = ThermalCameraTestAccess::Image(camera);
    const uint8_t flat[2][3] = {{0, 255, 0}, {0, 0, 255}};
    for (int p = 0; p < 2; ++p)
        for (int j = 0; j < 256; ++j)
            for (int c = 0; c < 3; ++c) im.palettes[size_t(p)].normal[3 * j + c] = flat[p][c];
}

// A histogram over the levels 20..60 with a peak at count.
void Histogram(ThermalCamera& camera, int peakBin) {
    // The histogram goes into slot 0, the one PublishFrame publishes, so a call made after
    // publishing changes what a bar reads at its next paint.
    HistogramResult& h = ThermalCameraTestAccess::Slot(camera, 0).histogram1;
    h.binCount = kHistogramBins;
    for (int i = 0; i < kHistogramBins; ++i) {
        h.counts[i] = i == peakBin ? 400 : 100;
        h.edges[i] = 20.0f + 40.0f * float(i) / float(kHistogramBins);
    }
    // There is one more edge than there are bins: the loop writes the lower edge of each bin, and
    // this closes the last one.
    h.edges[kHistogramBins] = 60.0f;
}

// The unit for one case, and back after it.
struct UnitScope {
    // The initialiser reads the old unit before the body overwrites it. The unit sits in a
    // process-wide singleton and the steps set it too, so the destructor has to put it back for
    // later tests, also when a test returns early.
    explicit UnitScope(int format) : saved(EnvironmentMan::GetInstance().TEMP_FORMAT) {
        EnvironmentMan::GetInstance().TEMP_FORMAT = format;
    }
    ~UnitScope() { EnvironmentMan::GetInstance().TEMP_FORMAT = saved; }
    int saved;
};

// A bar whose kept layers go before every paint, as after a lost device.
template <class Bar>
struct Forgetful : Bar {
    using Bar::Bar;
    // The base is a template parameter, so the inherited name is found only through this->.
    void Forget() { this->OnDeviceLost(); }
};

// One change, made to a bar and its camera.
template <class Bar>
struct Step {
    const char* name;
    // Runs once for each bar with that bar's own camera. A change to the shared unit therefore
    // runs twice, which does no harm because it assigns a fixed value.
    std::function<void(Bar&, ThermalCamera&)> change;
};

// Both bars through the steps in turn: paint draws a bar on its own target and returns its pixels.
template <class Bar>
void FollowSteps(const std::vector<Step<Bar>>& steps, Bar& kept, ThermalCamera& keptCamera, Forgetful<Bar>& anew,
                 ThermalCamera& anewCamera, const std::function<std::vector<BYTE>(Bar&, int)>& paint) {
    // The first paint gives the kept bar its layers; the pixels compared come from the second,
    // which can already draw from them.
    paint(kept, 0);
    std::vector<BYTE> shown = paint(kept, 0);
    anew.Forget();
    std::vector<BYTE> wanted = paint(anew, 1);
    // If the bars differ from the start, no later comparison means anything, so the steps are
    // skipped. ASSERT returns from this function only; the caller still goes on to its own
    // clean-up.
    ASSERT_EQ(Differing(shown, wanted), 0) << "before any change";
    for (const Step<Bar>& step : steps) {
        SCOPED_TRACE(step.name);
        // Both bars take the change before either is painted, since a step may alter state that
        // they share, such as the unit.
        step.change(kept, keptCamera);
        step.change(anew, anewCamera);
        shown = paint(kept, 0);
        // Needed before each paint of this bar: without it the bar would keep layers as well, and
        // a stale layer could show in both pictures alike.
        anew.Forget();
        std::vector<BYTE> now = paint(anew, 1);
        // This compares the fresh bar with itself before and after the step. A step that altered
        // no pixel would let the next check pass even with a stale layer.
        EXPECT_GT(Differing(wanted, now), 0) << "the change shows";
        EXPECT_EQ(Differing(shown, now), 0) << "pixels of the kept bar unlike those drawn anew";
        // Steps add up and are not undone, so each one is measured against the picture the step
        // before it left.
        wanted = std::move(now);
    }
}

TEST(BarsKeptLayers, ColourBarShowsEachChangeAsOneDrawnAnew) {
    // The source closes last, so the other changes are all painted while it is open.
    const std::vector<Step<Colorbar>> steps = {
        {"the levels (tick labels)",
         [](Colorbar&, ThermalCamera& c) {
             // The fixture's levels of 20..60 become 27.3..67.3. The addition happens once per
             // camera, so both end up equal.
             for (float& level : ThermalCameraTestAccess::Slot(c, 0).levels) level += 7.3f;
         }},
        {"the palette (scale)",
         [](Colorbar&, ThermalCamera& c) { ThermalCameraTestAccess::Image(c).palette.palette = 1; }},
        {"the drawing mode (frame)", [](Colorbar& bar, ThermalCamera&) { bar.drawing.editing = 1; }},
        {"the unit (tick labels)", [](Colorbar&, ThermalCamera&) { EnvironmentMan::GetInstance().TEMP_FORMAT = 1; }},
        {"the source closing (tick labels, frame)",
         [](Colorbar&, ThermalCamera& c) { ThermalCameraTestAccess::SourceOpen(c) = 0; }},
    };
    // Starting from unit 0 makes the later step to unit 1 a real change, whatever an earlier test
    // left behind.
    UnitScope celsius(0);
    // Each bar has its own camera, so that a step made for one leaves the data of the other alone.
    auto keptCamera = MakeBarsCamera(), anewCamera = MakeBarsCamera();
    PublishFrame(*keptCamera);
    PublishFrame(*anewCamera);
    Colorbar kept(nullptr);
    Forgetful<Colorbar> anew(nullptr);
    kept.camera = keptCamera.get();
    anew.camera = anewCamera.get();
    WicTarget target(kColourW, kColourH);  // Direct2D for the kept scale
    FollowSteps<Colorbar>(steps, kept, *keptCamera, anew, *anewCamera, [&](Colorbar& bar, int) {
        EXPECT_TRUE(bar.ComposePicture(int(kColourW), int(kColourH)));
        // A copy, because these pixels are held against those of later paints.
        return std::vector<BYTE>(bar.ComposedPicture());
    });
}

std::unique_ptr<ThermalCamera> MakeSpanCamera() {
    auto camera = MakeBarsCamera();
    ThermalCameraTestAccess::Image(*camera).levelMode = 0;
    FlatPalettes(*camera);
    // The peak starts in bin 30; the histogram step later moves it to bin 60.
    Histogram(*camera, 30);
    PublishFrame(*camera);
    return camera;
}

TEST(BarsKeptLayers, LevelSpanPlotShowsEachChangeAsOneDrawnAnew) {
    const std::vector<Step<LevelSpanbar>> steps = {
        {"the axis window (labels, histogram)",
         [](LevelSpanbar& bar, ThermalCamera&) {
             // The window shrinks from 0..100 to 10..90, which stretches the 800 px axis from 8 to
             // 10 px a degree.
             bar.windowLow = 10.0f;
             bar.windowHigh = 90.0f;
         }},
        {"the range (value box)",
         [](LevelSpanbar&, ThermalCamera& c) { ThermalCameraTestAccess::Image(c).agc.high = 45.0f; }},
        {"editing the high value", [](LevelSpanbar& bar, ThermalCamera&) { bar.editingHigh = 1; }},
        {"the pointer on the low box", [](LevelSpanbar& bar, ThermalCamera&) { bar.hoverLowBox = 1; }},
        {"the histogram", [](LevelSpanbar&, ThermalCamera& c) { Histogram(c, 60); }},
        {"the palette (histogram)",
         [](LevelSpanbar&, ThermalCamera& c) { ThermalCameraTestAccess::Image(c).palette.palette = 1; }},
        {"the unit (labels, value boxes)",
         [](LevelSpanbar&, ThermalCamera&) { EnvironmentMan::GetInstance().TEMP_FORMAT = 1; }},
        {"the source closing", [](LevelSpanbar&, ThermalCamera& c) { ThermalCameraTestAccess::SourceOpen(c) = 0; }},
    };
    UnitScope celsius(0);
    auto keptCamera = MakeSpanCamera(), anewCamera = MakeSpanCamera();
    LevelSpanbar kept(nullptr);
    Forgetful<LevelSpanbar> anew(nullptr);
    // These bars are never created as windows, so their layout and axis window are set by hand.
    // The casts give the list a single pointer type, as one bar is a Forgetful.
    for (LevelSpanbar* bar : {static_cast<LevelSpanbar*>(&kept), static_cast<LevelSpanbar*>(&anew)}) {
        bar->layout = LayoutSpan(RectF(0.0f, 0.0f, float(kSpanW), 160.0f));
        bar->windowLow = 0.0f;
        bar->windowHigh = 100.0f;
    }
    kept.camera = keptCamera.get();
    anew.camera = anewCamera.get();
    WicTarget target(kSpanW, kSpanH);  // Direct2D for the kept controls
    FollowSteps<LevelSpanbar>(steps, kept, *keptCamera, anew, *anewCamera, [&](LevelSpanbar& bar, int) {
        EXPECT_TRUE(bar.ComposePicture(int(kSpanW), int(kSpanH)));
        return std::vector<BYTE>(bar.ComposedPicture());
    });
}

struct Parent : CWnd {
    // A popup without WS_VISIBLE stays off the screen; it only has to be a real window that can
    // own the bars.
    BOOL Make() { return CreateEx(0, nullptr, L"bars parent", WS_POPUP, CRect(0, 0, 900, 400), nullptr, 0); }
};

TEST(BarsKeptLayers, LevelSpanControlsShowEachChangeAsOnesDrawnAnew) {
    const std::vector<Step<LevelSpanbar>> steps = {
        // Through the window's messages only.
        {"the pointer on a slider's thumb",
         [](LevelSpanbar& bar, ThermalCamera&) {
             // The place is asked of the bar itself, so the message hits the thumb wherever the
             // layout put it. SendMessageW returns only after the message is handled, so the hover
             // is in effect before the next paint.
             const PointF at = bar.integerSlider->GetThumbRect().Center();
             SendMessageW(bar.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(int(at.x), int(at.y)));
             EXPECT_EQ(bar.integerSlider->thumbHovered, 1);
         }},
        // Through the bar's own calls.
        {"a mapping mode that enables the other slider",
         [](LevelSpanbar& bar, ThermalCamera&) { bar.onComboSel(LevelSpanbar::kMappingCombo, 2); }},
        {"the source closing", [](LevelSpanbar& bar, ThermalCamera&) { bar.SetEnable(0); }},
    };
    Parent parent;
    ASSERT_TRUE(parent.Make());
    auto keptCamera = MakeSpanCamera(), anewCamera = MakeSpanCamera();
    LevelSpanbar kept(&parent);
    Forgetful<LevelSpanbar> anew(&parent);
    for (auto [bar, camera] : {std::pair<LevelSpanbar*, ThermalCamera*>{&kept, keptCamera.get()},
                               std::pair<LevelSpanbar*, ThermalCamera*>{&anew, anewCamera.get()}}) {
        // The window comes first: the hover step sends its message to m_hWnd. Enabling the bar and
        // choosing mode 1 then give the later steps, mode 2 and SetEnable(0), something to change.
        ASSERT_TRUE(bar->Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, int(kSpanW), int(kSpanH)), &parent));
        bar->Init(camera);
        bar->SetEnable(1);
        bar->onComboSel(LevelSpanbar::kMappingCombo, 1);  // the integer slider enabled
    }
    FollowSteps<LevelSpanbar>(steps, kept, *keptCamera, anew, *anewCamera, [&](LevelSpanbar& bar, int) {
        EXPECT_TRUE(bar.ComposePicture(int(kSpanW), int(kSpanH)));
        return std::vector<BYTE>(bar.ComposedPicture());
    });
    // Win32 destroys child windows along with their parent, so the bars go first, each through its
    // own object.
    kept.DestroyWindow();
    anew.DestroyWindow();
    parent.DestroyWindow();
}

}  // namespace
