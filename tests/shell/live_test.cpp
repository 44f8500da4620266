// The shipped program against the camera simulator, worked through real input as an operator would: the
// simulator is announced through the DNS-SD stand-in, the address is typed into the camera list, connect is
// pressed (after two addresses that do not connect), the image pane shows live frames, a view toggle is
// stored under the camera's MAC address, and the close button ends everything while a raw recording runs.
#include <windows.h>

#include "live_program.h"
#include "program_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>

namespace {

constexpr POINT kMirrorToggle{31, 496};

// The spread (standard deviation, 0..255) of the grey levels the screen shows inside a child window: an empty
// pane is a flat fill, a thermal picture is not.
double ScreenSpread(HWND pane) {
    RECT r;
    GetWindowRect(pane, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return -1.0;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    double sum = 0.0, squares = 0.0;
    const auto* px = static_cast<const uint8_t*>(bits);
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    for (size_t i = 0; i < n; ++i) {
        const double grey = (px[i * 4] + px[i * 4 + 1] + px[i * 4 + 2]) / 3.0;
        sum += grey;
        squares += grey * grey;
    }
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    const double mean = sum / static_cast<double>(n);
    return std::sqrt(std::max(0.0, squares / static_cast<double>(n) - mean * mean));
}

class HalvexLive : public ShippedProgramTest {};

TEST_F(HalvexLive, ConnectsByTypedAddressShowsFramesKeepsAToggleAndClosesWhileRecording) {
    ASSERT_NO_FATAL_FAILURE(Launch(L"live"));
    HWND image = GetDlgItem(main, 1000);
    ASSERT_NE(image, nullptr);

    // Discovery lists the simulator; the list can be opened once its search animation is over.
    ASSERT_TRUE(WaitForLog(folder, "< Bonjour > find ThermalCamera", 30000)) << ReadLog(folder);
    Sleep(3000);
    const double idle = ScreenSpread(image);

    // A port where nothing listens fails and says so; an address that is none is ignored without a word.
    ConnectTo(main, L"127.0.0.1:1");
    ASSERT_TRUE(WaitForLog(folder, ">> [E] < ThermalCamera > camera connect fail.", 30000)) << ReadLog(folder);
    ConnectTo(main, L"300.1.1.1:" + std::to_wstring(port));
    Sleep(3000);
    EXPECT_EQ(Count(ReadLog(folder), "camera connect fail."), 1u) << ReadLog(folder);
    EXPECT_EQ(Count(ReadLog(folder), "camera connect success."), 0u) << ReadLog(folder);

    // The simulator listens on a port of its own, so the operator types the address with it.
    ConnectTo(main, L"127.0.0.1:" + std::to_wstring(port));
    ASSERT_TRUE(WaitForLog(folder, "< ThermalCamera > camera connect success.", 30000)) << ReadLog(folder);

    // Frames reach the image pane: the idle logo on its dark ground gives way to a picture with far more spread.
    double live = 0.0;
    for (int i = 0; i < 80 && live < 20.0; ++i) {
        Sleep(250);
        live = ScreenSpread(image);
    }
    EXPECT_GT(live, 20.0) << "no picture in the image pane after the connect (idle spread " << idle << ")";

    // A view toggle goes into the settings under the camera's MAC address, with the address as typed.
    Click(main, kMirrorToggle);
    Sleep(1500);

    // Closed while a raw recording runs: the program ends promptly and the recording holds the frames.
    Click(main, kRawRecord);
    Sleep(3000);
    Click(main, kClose);
    ASSERT_EQ(WaitForSingleObject(run->Process(), 10000), WAIT_OBJECT_0) << "still running 10 s after the close";
    const std::string log = ReadLog(folder);
    EXPECT_NE(InOrder(log, {"camera connect success.", "< ThermalCamera > thermal release.",
                            "< ThermalCamera > thermal release finish!."}),
              std::string::npos)
        << log;

    const std::string settings = ReadFile(folder + L"\\halvex_data.json");
    const std::regex camera(R"re("00:1B:5A:10:20:30"\s*:\s*\{\s*"GENERAL"\s*:\s*\{[^}]*\})re");
    std::smatch section;
    ASSERT_TRUE(std::regex_search(settings, section, camera)) << settings;
    const std::string general = section[0].str();
    EXPECT_NE(general.find("\"MIRROR\" : \"1\""), std::string::npos) << general;
    EXPECT_NE(general.find("\"IP_ADDR\" : \"127.0.0.1:" + std::to_string(port) + "\""), std::string::npos) << general;

    const auto recordings = Recordings(settings);
    ASSERT_FALSE(recordings.empty()) << "no .qtf under the output folder of " << settings;
    // More than one raw 384 x 288 frame of 16 bits.
    EXPECT_GT(recordings.front().second, 384ull * 288 * 2)
        << std::string(recordings.front().first.begin(), recordings.front().first.end());
}

}  // namespace
