// The shipped program against the camera simulator, worked through real input as an operator would: the
// simulator is announced through the DNS-SD stand-in, the address is typed into the camera list, connect is
// pressed (after two addresses that do not connect), the image pane shows live frames, a view toggle is
// stored under the camera's MAC address, and the close button ends everything while a raw recording runs.
#include <windows.h>

#include "operator_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Its outputs go to a folder of its own inside its program folder, which every run starts afresh: a recording of
// an earlier run cannot pass for this run's. The recording is tens of megabytes: none is left behind.
class HalvexLive : public ShippedProgramTest {
protected:
    void TearDown() override { RemoveOutputFolder(); }
};

TEST_F(HalvexLive, ConnectsByTypedAddressShowsFramesKeepsAToggleAndClosesWhileRecording) {
    ASSERT_NO_FATAL_FAILURE(Launch(L"live", StartSettings(L"live").c_str()));
    HWND image = GetDlgItem(main, 1000);
    ASSERT_NE(image, nullptr);

    // Discovery lists the simulator; the list can be opened once its search animation is over.
    ASSERT_TRUE(WaitForLog(folder, "< Bonjour > find ThermalCamera", 30000)) << ReadLog(folder);
    Sleep(3000);
    const double idle = ScreenSpread(image);

    // A file that is no recording is refused: the attempt and its failure are both in the history.
    const std::wstring bogus = CurrentFolder() + L"\\not-a-recording.qtf";
    {
        FILE* f = _wfopen(bogus.c_str(), L"wb");
        ASSERT_NE(f, nullptr);
        fputs("not a recording", f);
        fclose(f);
    }
    Click(main, kOpenRecording);
    ASSERT_TRUE(ChooseFileInDialog(run->Process(), bogus)) << "no file dialog, or it did not take the path";
    ASSERT_TRUE(WaitForLog(folder, ">> [E] < ThermalCamera > irfile open fail.", 20000)) << ReadLog(folder);
    {
        const std::vector<HistoryRow> rows = run->WaitForHistoryRows(2, 5000);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(std::vector<int>({rows[0].r, rows[0].g, rows[0].b}), std::vector<int>({255, 255, 255}));
        EXPECT_EQ(std::vector<int>({rows[1].r, rows[1].g, rows[1].b}), std::vector<int>({199, 99, 92}));
    }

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

    // The history pane told the operator the same: each attempt names the address as typed, in white; the
    // failure is red, the success green; the invalid address left no row.
    {
        std::vector<HistoryRow> rows = run->WaitForHistoryRows(6, 5000);
        ASSERT_EQ(rows.size(), 6u);
        rows.erase(rows.begin(), rows.begin() + 2);
        const std::wstring typed = L"127.0.0.1:" + std::to_wstring(port);
        EXPECT_NE(rows[0].text.find(L"127.0.0.1:1"), std::wstring::npos) << rows[0].text;
        EXPECT_EQ(std::vector<int>({rows[0].r, rows[0].g, rows[0].b}), std::vector<int>({255, 255, 255}));
        EXPECT_EQ(std::vector<int>({rows[1].r, rows[1].g, rows[1].b}), std::vector<int>({199, 99, 92}));
        EXPECT_NE(rows[2].text.find(typed), std::wstring::npos) << rows[2].text;
        EXPECT_EQ(std::vector<int>({rows[3].r, rows[3].g, rows[3].b}), std::vector<int>({158, 234, 215}));
    }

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
    const size_t beforeRecording = run->HistoryRows().size();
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

    // The recording this run made: the one its "saved" row names, in this run's output folder.
    const std::vector<HistoryRow> rows = run->HistoryRows();
    const std::wstring savedText = ProgramText(folder, 20136);
    std::wstring recording;
    for (size_t i = beforeRecording; i < rows.size() && recording.empty(); ++i)
        if (rows[i].text == savedText) recording = rows[i].path;
    ASSERT_FALSE(recording.empty()) << "no saved row for the recording; the last trace lines:\n"
                                    << run->LastDebugLines(40);
    const std::string named(recording.begin(), recording.end());
    EXPECT_EQ(recording.rfind(folder + L"\\output\\", 0), 0u) << named;
    // More than one raw 384 x 288 frame of 16 bits.
    EXPECT_GT(ReadFile(recording).size(), 384ull * 288 * 2) << named;
}

}  // namespace
