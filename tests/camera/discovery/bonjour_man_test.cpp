// Discovery against the DNS-SD stand-in. A search lasts at least the 2000 ms quiet time, so every search of
// this file runs at once in the suite's set-up, each on its own BonjourMan and its own copy of the stand-in
// library (whose scenario and call log are per module); the tests then read what each search saw.
#include "app/camera/discovery/bonjour_man.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "announce.h"
#include "discovery_harness.h"

namespace {

using namespace discovery_test;

// The main scenario: cameras, a duplicate address, names the filter must judge, a removed instance, refused and
// unanswered resolves, and a camera announced only after the quiet time.
const char kMainScenario[] = R"(
browse 50 3 7 CamA
browse 50 2 7 CamB
browse 50 2 3 Cam.1
browse 50 2 7 Short
browse 50 0 7 Gone
browse 50 2 7 Refused
browse 50 2 7 Silent
browse 2900 2 7 Late
resolve CamA 20 0 CamA._kez-cam._tcp.local. cama.local. 15001 model=QT-384 "name=\"Cam A\"" oem=3 ip=10.0.0.1 port=15001 mac=00:1B:5A:10:20:30 sn=SN0001
resolve CamB 20 0 CamB._kez-cam._tcp.local. camb.local. 15001 ip=10.0.0.1 name=B
resolve Cam.1 20 0 Cam\.1._kez-cam._tcp.local. cam1.local. 15002 ip=10.0.0.2 "name=Cam.1"
resolve Short 20 0 Short.local. short.local. 15003 ip=10.0.0.3
resolve Gone 20 -65538 "" "" 0
resolve-error Refused -65540
resolve Late 20 0 Late._kez-cam._tcp.local. late.local. 15004 ip=10.0.0.4
)";

// Read from the class, so the waits and bounds built on it below follow a change there. The 1500
// ms deadline for an early finish in Run does not follow it and has to stay clearly below this
// value.
const DWORD kQuiet = BonjourMan::kQuietMs;
const DWORD kQuietSlack = 600;  // Wine's scheduling on a shared machine; the watcher itself adds up to 100 ms

// Converts char by char with no code page, so only ASCII text comes through unchanged.
std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// GetFullPathNameW returns 0 on failure and the needed size when the buffer is too small; in both
// cases the name comes back as it was given. A full path makes LoadLibraryW take exactly that file
// instead of searching the system's folders for a bare name.
std::wstring FullPath(const std::wstring& name) {
    wchar_t path[MAX_PATH];
    DWORD length = GetFullPathNameW(name.c_str(), MAX_PATH, path, nullptr);
    return length && length < MAX_PATH ? path : name;
}

// Binary mode keeps the bytes unchanged for the comparison of two libraries. A file that cannot be
// opened reads as an empty string.
std::string ReadFile(const std::wstring& path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Keeps the order of arrival and any repeats, so comparing the result with a literal list checks
// order and uniqueness at once.
std::vector<std::wstring> Ips(const std::vector<RecordingObserver::Record>& records) {
    std::vector<std::wstring> ips;
    for (const auto& r : records) {
        if (r.event == BonjourMan::kCameraFound) ips.push_back(r.camera.ip.GetString());
    }
    return ips;
}

size_t CountEvent(const std::vector<RecordingObserver::Record>& records, unsigned event) {
    return std::count_if(records.begin(), records.end(), [event](const auto& r) { return r.event == event; });
}

// The log order survives the filter, so at(0) is the first call of that verb and back() the last.
std::vector<Call> Calls(const std::vector<Call>& log, const std::string& verb) {
    std::vector<Call> out;
    std::copy_if(log.begin(), log.end(), std::back_inserter(out), [&](const Call& c) { return c.verb == verb; });
    return out;
}

// One search on its own BonjourMan.
struct Search {
    // Becomes part of the names of the library copy and its scenario file, so two searches
    // prepared by PrepareCopy must not share a tag.
    std::string tag;
    std::wstring library;
    HMODULE module = nullptr;    // the stand-in module, for its call log; null for the absent library
    RecordingObserver observer;  // outlives the BonjourMan it is attached to
    // Declared after the observer and therefore destroyed before it, since members are destroyed
    // in reverse order.
    std::unique_ptr<BonjourMan> man;
    // Taken just before Start(), so times measured from it include the start itself.
    DWORD startTick = 0;
    int startResult = 0;
    bool finishedEarly = false;  // search-finished signalled long before the quiet time
    bool ended = false;          // event 1 arrived
    std::vector<RecordingObserver::Record> records;
    std::vector<Call> calls;
};

// A scenario on a private copy of this build's stand-in, so that its globals are its own.
void PrepareCopy(Search& s, const std::string& scenario) {
    // Loading a file that is already loaded returns the same module with the same globals. A
    // separate file for each tag, such as dnssd_slow.dll, is what gives a search its own scenario
    // and log.
    const std::wstring copy = FullPath(Widen("dnssd_" + s.tag + ".dll"));
    // FALSE lets the copy overwrite one left by an earlier run. A failed ASSERT leaves only this
    // helper, so the caller has to check for it.
    ASSERT_TRUE(CopyFileW(Widen(DNSSD_STANDIN_PATH).c_str(), copy.c_str(), FALSE)) << s.tag;
    // The BonjourMan is built with this same path, so its calls land in the module whose log is
    // read through s.module.
    s.library = copy;
    // This handle is not released here, so the module and its log stay readable after the
    // BonjourMan has finished with the library.
    s.module = LoadLibraryW(copy.c_str());
    ASSERT_NE(s.module, nullptr) << s.tag;
    const std::string file = "scenario_" + s.tag + ".txt";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // load call below reads it.
    std::ofstream(file, std::ios::binary) << scenario;
    auto load = reinterpret_cast<StandInLoadProc>(reinterpret_cast<void*>(GetProcAddress(s.module, "StandIn_Load")));
    ASSERT_NE(load, nullptr);
    ASSERT_EQ(load(file.c_str()), 0) << s.tag;
}

// Holds the results of one shared run. SetUpTestSuite does all the searching, and the tests only
// read the snapshots through the static suite pointer, so they can run in any order or alone.
class Discovery : public ::testing::Test {
protected:
    // The main search seen at successive moments: its end, the arrival of Late, the end of the
    // restarted search, and after Stop. Each moment has its own copy because the observer and the
    // call log keep growing or are cleared.
    struct Main {
        Search search;
        std::wstring installedPath;
        bool installedMatchesBuild = false;
        std::vector<RecordingObserver::Record> firstRecords;  // right after event 1
        // Counted before Late arrives and before the restart, both of which add more matching
        // lines to the shared trace.
        size_t foundLinesAtEnd = 0;
        size_t camALinesAtEnd = 0;
        bool lateListed = false;
        // The last list polled, so if Late never turns up this still shows what was listed
        // instead.
        std::vector<CameraInfo> listedAfterLate;
        std::vector<RecordingObserver::Record> recordsAfterLate;
        // Read before the restart and so limited to the first search, which is why tests may
        // expect exactly one Browse in it.
        std::vector<Call> callsAfterLate;
        bool restartEnded = false;
        std::vector<RecordingObserver::Record> restartRecords;
        // Covers both searches and the final Stop.
        std::vector<Call> finalCalls;
    };
    struct Suite {
        DWORD testThread = 0;
        Main main;
        Search absent, noResolve, processFails, socketChanges, sockFdZero, createFails, slow, announced;
        DWORD slowStopMs = 0;
        // Leaves out main and slow, which Run handles on their own: main has several later stages,
        // and slow is stopped before its quiet time. The pointers refer into this Suite and are
        // valid as long as it lives.
        std::vector<Search*> Others() {
            return {&absent, &noResolve, &processFails, &socketChanges, &sockFdZero, &createFails, &announced};
        }
    };
    // A pointer, so that the BonjourMan objects are destroyed in TearDownTestSuite and not during
    // the program's static destruction.
    static inline Suite* suite = nullptr;

    // The trace sink goes in before Run, or lines from the first starts would be lost. The suite
    // is assigned before Run as well, so a Run cut short by a failed ASSERT still leaves a valid
    // object for the teardown.
    static void SetUpTestSuite() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        TraceLines::Get().Install();
        suite = new Suite;
        Run(*suite);
    }
    // The searches are destroyed first, while the sink still takes the trace lines they may write.
    static void TearDownTestSuite() {
        delete suite;
        suite = nullptr;
        SetDebugSink(nullptr);
    }

    static void Run(Suite& s);
};

// Prepares every search, starts them together and then collects results in the order in which they
// fall due: slow is stopped at about 300 ms, early finishes are looked for until 1500 ms, the ends
// follow after the quiet time, then Late, and last a restart of main. Moving a snapshot to another
// stage changes what the tests compare.
void Discovery::Run(Suite& s) {
    s.testThread = GetCurrentThreadId();
    Search& main = s.main.search;
    main.tag = "main";
    main.library = L"dnssd.dll";  // the system's, as the application loads it
    main.module = LoadLibraryW(L"dnssd.dll");
    ASSERT_NE(main.module, nullptr) << "scripts/wine-run installs the stand-in into the prefix";
    wchar_t installed[MAX_PATH] = {};
    GetModuleFileNameW(main.module, installed, MAX_PATH);
    s.main.installedPath = installed;
    s.main.installedMatchesBuild = ReadFile(installed) == ReadFile(Widen(DNSSD_STANDIN_PATH));
    // Named the way a program run under Wine names it.
    std::ofstream("scenario_main.txt", std::ios::binary) << kMainScenario;
    // The main search gets its scenario through the environment, the private copies through
    // StandIn_Load.
    SetEnvironmentVariableW(DNSSD_STANDIN_SCENARIO_ENV, FullPath(L"scenario_main.txt").c_str());

    s.absent.tag = "absent";
    s.absent.library = FullPath(L"dnssd_absent.dll");
    // Clears away any file of that name so that the path really is absent. The result is ignored
    // because normally there is nothing to delete.
    DeleteFileW(s.absent.library.c_str());
    s.noResolve.tag = "noresolve";
    s.noResolve.library = Widen(DNSSD_NORESOLVE_PATH);
    s.noResolve.module = LoadLibraryW(s.noResolve.library.c_str());
    ASSERT_NE(s.noResolve.module, nullptr);

    s.processFails.tag = "processfails";
    // CamP has a resolve line, so a worker that went on after the failed call would report
    // 10.1.0.1. That makes a camera count of zero a real check, and the same holds for CamS in the
    // next scenario.
    PrepareCopy(s.processFails,
                "process-error-after 1 -65537\nbrowse 50 2 7 CamP\nbrowse 50 2 7 CamQ\n"
                "resolve CamP 20 0 CamP._kez-cam._tcp.local. p.local. 15001 ip=10.1.0.1\n");
    s.socketChanges.tag = "socketchanges";
    PrepareCopy(s.socketChanges,
                "sockfd change-after 1\nbrowse 50 2 7 CamS\n"
                "resolve CamS 20 0 CamS._kez-cam._tcp.local. s.local. 15001 ip=10.2.0.1\n");
    s.sockFdZero.tag = "sockfdzero";
    PrepareCopy(s.sockFdZero, "sockfd zero\nbrowse 50 2 7 CamZ\n");
    s.createFails.tag = "createfails";
    PrepareCopy(s.createFails, "create-error -65537\n");
    s.slow.tag = "slow";
    PrepareCopy(s.slow, "process-delay 800\nbrowse 50 2 7 CamW\n");
    s.announced.tag = "announced";
    // The scenario text comes from the simulator's own code with its default settings, so this
    // search checks that both sides agree on the announcement's format.
    PrepareCopy(s.announced, camsim::AnnouncementScenario(camsim::Settings{}, 15123));
    // A failed ASSERT inside PrepareCopy returns only from that helper. Without this check Run
    // would go on to start searches with no library path or scenario.
    if (::testing::Test::HasFatalFailure()) return;

    std::vector<Search*> all = s.Others();
    all.push_back(&main);
    all.push_back(&s.slow);
    for (Search* search : all) {
        search->man = std::make_unique<BonjourMan>(search->library.c_str());
        // Attached before any search starts, so no event can be missed.
        search->man->Attach(&search->observer, L"Halvex");
    }
    // Attached twice: it must still hear everything once.
    s.absent.man->Attach(&s.absent.observer, L"Halvex");
    // A second loop, so that building the objects does not spread out the start times; the waits
    // below assume that the searches run side by side.
    for (Search* search : all) {
        search->startTick = GetTickCount();
        search->startResult = search->man->Start();
    }

    // The slow search gets its browse reply at 50 ms and its processing takes 800 ms, so a Stop at
    // 300 ms falls in the middle of it, with about 550 ms still to go.
    Sleep(300);
    const DWORD stopAt = GetTickCount();
    s.slow.man->Stop();
    s.slowStopMs = GetTickCount() - stopAt;
    // Read straight after Stop, so the last entry shows whether the connection was already
    // released when Stop returned.
    s.slow.calls = ReadCallLog(s.slow.module);

    for (Search* search : s.Others()) {
        const DWORD elapsed = GetTickCount() - search->startTick;
        // The deadline is 1500 ms after this search's own start: with 320 ms elapsed it waits up
        // to 1180 ms more. Past the deadline it only polls; without the clamp the unsigned
        // subtraction would wrap to a wait of many days.
        const DWORD left = elapsed < 1500 ? 1500 - elapsed : 0;
        search->finishedEarly = WaitForSingleObject(search->man->GetSearchFinishedEvent(), left) == WAIT_OBJECT_0;
    }

    main.ended = main.observer.WaitFinished(kQuiet + 4000);
    // Must be copied before Late appears. The quiet time runs from the replies at 50 ms and ends
    // near 2050 ms, and Late is due at 2900 ms, which leaves about 850 ms.
    main.records = main.observer.Records();
    s.main.firstRecords = main.records;
    // The main scenario's addresses are 10.0.0.x; the other searches find other addresses or none.
    s.main.foundLinesAtEnd = TraceLines::Get().Count(L"< Bonjour > find ThermalCamera!! ip[10.0.0.");
    s.main.camALinesAtEnd = TraceLines::Get().Count(
        L"< Bonjour > find ThermalCamera!! ip[10.0.0.1], mac[00:1B:5A:10:20:30], model[QT-384], sn[SN0001]");

    for (Search* search : s.Others()) {
        // These searches began together with main, so most of this wait has normally passed
        // already. An end that came earlier is not lost, because the observer's event stays set
        // until a wait takes it.
        search->ended = search->observer.WaitFinished(kQuiet + 3000);
        search->records = search->observer.Records();
        if (search->module) search->calls = ReadCallLog(search->module);
    }
    // Read this late on purpose: the quiet time is over, so an end wrongly reported after Stop
    // would be in here.
    s.slow.records = s.slow.observer.Records();

    // Polls for up to 6 seconds, since no event announces a camera found after the end of the
    // search.
    for (int i = 0; i < 60 && !s.main.lateListed; ++i) {
        s.main.listedAfterLate = main.man->GetCameras();
        for (const CameraInfo& c : s.main.listedAfterLate) s.main.lateListed |= c.ip == L"10.0.0.4";
        if (!s.main.lateListed) Sleep(100);
    }
    s.main.recordsAfterLate = main.observer.Records();
    s.main.callsAfterLate = ReadCallLog(main.module);

    // The owner attaches again before each new search.
    main.observer.Clear();
    main.man->Attach(&main.observer, L"Halvex");
    main.man->Restart();
    // The earlier successful wait reset the event, so this one is released by the end of the new
    // search and not by the old one.
    s.main.restartEnded = main.observer.WaitFinished(kQuiet + 4000);
    s.main.restartRecords = main.observer.Records();
    main.man->Stop();
    // Gives a worker that wrongly survived Stop time to make another call, which would then show
    // at the end of the final log.
    Sleep(200);
    s.main.finalCalls = ReadCallLog(main.module);
}

TEST_F(Discovery, TheInstalledLibraryIsThisBuildsStandInInTheSystemFolder) {
    std::wstring path = suite->main.installedPath;
    // Lower-cased because the case of a Windows path carries no meaning and may differ between
    // systems.
    std::transform(path.begin(), path.end(), path.begin(), ::towlower);
    EXPECT_NE(path.find(L"\\windows\\system32\\dnssd.dll"), std::wstring::npos) << path;
    EXPECT_TRUE(suite->main.installedMatchesBuild) << "a stale stand-in from another build";
}

TEST_F(Discovery, ReportsEachAddressOnceThenEndsTheSearch) {
    const Main& m = suite->main;
    ASSERT_TRUE(m.search.ended);
    EXPECT_EQ(m.search.startResult, 1);
    // CamB repeats CamA's address; Short has too few dots; Gone and Refused fail; Silent never answers.
    EXPECT_EQ(Ips(m.firstRecords), (std::vector<std::wstring>{L"10.0.0.1", L"10.0.0.2"}));
    ASSERT_FALSE(m.firstRecords.empty());
    // The end has to be the last record as well as a single one: a camera reported after it would
    // fail here.
    EXPECT_EQ(m.firstRecords.back().event, unsigned(BonjourMan::kSearchFinished));
    EXPECT_EQ(CountEvent(m.firstRecords, BonjourMan::kSearchFinished), 1u);

    const CameraInfo& camA = m.firstRecords.front().camera;
    EXPECT_EQ(camA.name, L"Cam A");
    EXPECT_EQ(camA.model, L"QT-384");
    EXPECT_EQ(camA.mac, L"00:1B:5A:10:20:30");
    EXPECT_EQ(camA.port, 15001);
    EXPECT_EQ(camA.oem, 3);
    EXPECT_EQ(m.firstRecords[1].camera.name, L"Cam.1");

    // The duplicate and the short name were resolved, and the failures traced.
    std::set<std::string> resolved;
    for (const Call& c : Calls(m.callsAfterLate, "ResolveReply")) resolved.insert(c["name"]);
    EXPECT_TRUE(resolved.count("CamB") && resolved.count("Short") && resolved.count("Gone"));
    // Two different failures: Refused is turned down by the resolve call itself, while Gone is
    // accepted and gets its error in the reply. The counts are lower bounds because the restart,
    // which has already run, repeats the scenario.
    EXPECT_GE(TraceLines::Get().Count(L">> [E] < Bonjour > DNSServiceResolve fail.(-65540)"), 1u);
    EXPECT_GE(TraceLines::Get().Count(L">> [E] < Bonjour > DNSServiceResolve fail.(-65538)"), 1u);
}

TEST_F(Discovery, LogsTheFoundLineForEveryResolvedCamera) {
    // CamA, its duplicate CamB and Cam.1: the line is written before the address is checked.
    EXPECT_EQ(suite->main.foundLinesAtEnd, 3u);
    // CamB shares the address but announces no mac, model or serial number, so its line does not
    // match the full text.
    EXPECT_EQ(suite->main.camALinesAtEnd, 1u);
}

TEST_F(Discovery, CallParametersAsTheInterfaceWantsThem) {
    const std::vector<Call>& log = suite->main.callsAfterLate;
    const auto browses = Calls(log, "Browse");
    ASSERT_EQ(browses.size(), 1u);
    EXPECT_EQ(browses[0]["flags"], "0x4000");
    EXPECT_EQ(browses[0]["if"], "0");
    EXPECT_EQ(browses[0]["type"], "_kez-cam._tcp");
    EXPECT_EQ(browses[0]["domain"], "(null)");  // the default domain
    EXPECT_EQ(browses[0]["result"], "0");

    // Maps each instance to the interface its browse reply named: 3 for Cam.1, 7 for the rest. A
    // resolve must pass on that number and not the 0 given to Browse.
    std::map<std::string, std::string> browseInterface;
    for (const Call& c : Calls(log, "BrowseReply")) browseInterface[c["name"]] = c["if"];
    const auto resolves = Calls(log, "Resolve");
    // One for each browse line of the scenario. Late is included because the log was read after
    // that camera was listed.
    ASSERT_EQ(resolves.size(), 8u) << "every instance is resolved, the removed one included";
    for (const Call& r : resolves) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(r["flags"], "0x4000");
        EXPECT_EQ(r["conn"], Calls(log, "CreateConnection").at(0)["ref"]);
        EXPECT_EQ(r["if"], browseInterface[r["name"]]);
        // Type and domain carry a trailing dot here, unlike the type handed to Browse.
        EXPECT_EQ(r["type"], "_kez-cam._tcp.");
        EXPECT_EQ(r["domain"], "local.");
    }
    EXPECT_EQ(browseInterface["Cam.1"], "3");
}

TEST_F(Discovery, EveryAnsweredResolveIsReleasedOnceThroughItsOwnRef) {
    const std::vector<Call>& log = suite->main.finalCalls;
    // Counts releases by ref over both searches, so the test relies on a ref not being used twice
    // within one log.
    std::map<std::string, int> released;
    for (const Call& c : Calls(log, "Deallocate")) {
        EXPECT_FALSE(c.Has("double-free")) << c.line;
        ++released[c["ref"]];
    }
    const auto replies = Calls(log, "ResolveReply");
    ASSERT_FALSE(replies.empty());
    for (const Call& reply : replies) EXPECT_EQ(released[reply["ref"]], 1) << reply.line;

    // The unanswered resolve goes with its connection, never on its own.
    for (const Call& r : Calls(log, "Resolve")) {
        if (r["name"] == "Silent") {
            // A ref that was never released has no entry, and the map's operator[] then supplies
            // 0.
            EXPECT_EQ(released[r["ref"]], 0) << r.line;
        }
    }
}

TEST_F(Discovery, QuietTimeCountsFromTheLastBrowseReply) {
    const Main& m = suite->main;
    ASSERT_TRUE(m.search.ended);
    DWORD lastReply = 0;
    for (const Call& c : Calls(m.callsAfterLate, "BrowseReply")) {
        // Silent is the last instance of the group at 50 ms. Late is also in this log, but its
        // reply came after the end and would make the difference below meaningless.
        if (c["name"] == "Silent") lastReply = static_cast<DWORD>(std::stoull(c["tick"]));
    }
    ASSERT_NE(lastReply, 0u);
    // Both ticks are cut to 32 bits, so the unsigned difference stays right when the counter
    // wraps. For example, a reply at 1050 and an end at 3080 give 2030, inside the range from 2000
    // to 2600.
    const DWORD quiet = m.firstRecords.back().tick - lastReply;
    EXPECT_GE(quiet, kQuiet);
    EXPECT_LE(quiet, kQuiet + kQuietSlack);
}

TEST_F(Discovery, ACameraFoundAfterTheSearchIsListedButNotReported) {
    const Main& m = suite->main;
    EXPECT_TRUE(m.lateListed);
    EXPECT_EQ(m.listedAfterLate.size(), 3u);
    EXPECT_EQ(m.recordsAfterLate.size(), m.firstRecords.size());
}

TEST_F(Discovery, CamerasComeOnTheBrowseWorkerAndTheEndOnTheWatcher) {
    const Main& m = suite->main;
    ASSERT_GE(m.firstRecords.size(), 2u);
    // The first record is a camera and the last one the end, so front and back give the two
    // threads to compare.
    const DWORD worker = m.firstRecords.front().thread;
    EXPECT_NE(worker, suite->testThread);
    for (const auto& r : m.firstRecords) {
        if (r.event == BonjourMan::kCameraFound) {
            EXPECT_EQ(r.thread, worker);
        }
    }
    // The stand-in delivered every reply on that same thread.
    for (const Call& c : m.callsAfterLate) {
        if (c.verb == "BrowseReply" || c.verb == "ResolveReply") {
            EXPECT_EQ(c["thread"], std::to_string(worker));
        }
    }
    const DWORD watcher = m.firstRecords.back().thread;
    EXPECT_NE(watcher, worker);
    EXPECT_NE(watcher, suite->testThread);
}

// The same addresses must be reported a second time, so what the first search found must not count
// as duplicates in the next. The observer was cleared before the restart, and these records belong
// to the new search alone.
TEST_F(Discovery, RestartReportsTheSameCamerasAgain) {
    const Main& m = suite->main;
    ASSERT_TRUE(m.restartEnded);
    EXPECT_EQ(Ips(m.restartRecords), (std::vector<std::wstring>{L"10.0.0.1", L"10.0.0.2"}));
    EXPECT_EQ(CountEvent(m.restartRecords, BonjourMan::kSearchFinished), 1u);
}

TEST_F(Discovery, NothingReachesTheLibraryAfterItsConnectionIsReleased) {
    const std::vector<Call>& log = suite->main.finalCalls;
    const auto connections = Calls(log, "CreateConnection");
    ASSERT_EQ(connections.size(), 2u) << "one per search";
    for (const Call& connection : connections) {
        const std::string id = connection["ref"];
        auto released = std::find_if(log.begin(), log.end(),
                                     [&](const Call& c) { return c.verb == "Deallocate" && c["ref"] == id; });
        ASSERT_NE(released, log.end()) << "connection " << id << " never released";
        for (auto later = std::next(released); later != log.end(); ++later) {
            // Calls made on a shared connection name it in conn. A line without that field yields
            // an empty string, which cannot equal the id.
            EXPECT_NE((*later)["conn"], id) << later->line;
            // These two calls take the connection itself, so it appears as their ref and needs a
            // separate check.
            if (later->verb == "Process" || later->verb == "SockFD") {
                EXPECT_NE((*later)["ref"], id) << later->line;
            }
        }
    }
    ASSERT_FALSE(log.empty());
    // Nothing may follow the release of the second connection, not even during the 200 ms Run
    // waits after Stop.
    EXPECT_EQ(log.back().verb, "Deallocate");
    EXPECT_EQ(log.back()["ref"], connections.back()["ref"]);
}

// Start still returns 1 and the search-finished event comes early, but the observer hears of the
// end only after the full quiet time. With no browse reply to count from, that time runs from the
// start.
TEST_F(Discovery, MissingLibraryOrFunctionEndsTheSearchWithNoCamera) {
    for (Search* s : {&suite->absent, &suite->noResolve}) {
        SCOPED_TRACE(s->tag);
        EXPECT_EQ(s->startResult, 1);
        EXPECT_TRUE(s->finishedEarly);
        ASSERT_TRUE(s->ended);
        EXPECT_EQ(CountEvent(s->records, BonjourMan::kCameraFound), 0u);
        const DWORD end = s->records.back().tick - s->startTick;
        EXPECT_GE(end, kQuiet);
        EXPECT_LE(end, kQuiet + kQuietSlack);
    }
    // A library without one of the six functions is not called at all.
    EXPECT_TRUE(suite->noResolve.calls.empty()) << suite->noResolve.calls.front().line;
    // At least two, one from each of these searches: a missing function is reported with the same
    // code as a missing library.
    EXPECT_GE(TraceLines::Get().Count(L">> [E] < Bonjour > DNSServiceCreateConnection fail.(-65563)"), 2u);
}

// The one record is the end of the search. An observer registered twice would have two.
TEST_F(Discovery, AnObserverAttachedTwiceHearsOnce) { EXPECT_EQ(suite->absent.records.size(), 1u); }

TEST_F(Discovery, BrowseWorkerEndsWhenProcessingFailsOrTheSocketChanges) {
    for (Search* s : {&suite->processFails, &suite->socketChanges}) {
        SCOPED_TRACE(s->tag);
        // A worker that stops in mid-search does not signal the search-finished event within 1500
        // ms, unlike a failed set-up.
        EXPECT_FALSE(s->finishedEarly);
        ASSERT_TRUE(s->ended) << "the watcher still ends the search";
        EXPECT_EQ(CountEvent(s->records, BonjourMan::kCameraFound), 0u);
    }
    // The first call delivers a browse reply, the second fails, and no third is made although replies wait.
    const auto processed = Calls(suite->processFails.calls, "Process");
    ASSERT_EQ(processed.size(), 2u);
    EXPECT_EQ(processed[0]["result"], "0");
    EXPECT_EQ(processed[1]["result"], "-65537");

    // Set-up asks for the socket once; the worker asks again on the first event and stops at the new answer.
    const auto asked = Calls(suite->socketChanges.calls, "SockFD");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0]["result"], asked[1]["result"]);
    EXPECT_TRUE(Calls(suite->socketChanges.calls, "Process").empty());
}

TEST_F(Discovery, FailedSetUpReleasesTheConnectionAndStillEndsTheSearch) {
    for (Search* s : {&suite->sockFdZero, &suite->createFails}) {
        SCOPED_TRACE(s->tag);
        EXPECT_TRUE(s->finishedEarly);
        EXPECT_TRUE(s->ended);
    }
    const auto& zero = suite->sockFdZero.calls;
    const auto created = Calls(zero, "CreateConnection");
    // With a socket of zero the connection already exists, so set-up has to release it on the way
    // out, and that release must be its last call.
    ASSERT_EQ(created.size(), 1u);
    ASSERT_FALSE(zero.empty());
    EXPECT_EQ(zero.back().verb, "Deallocate");
    EXPECT_EQ(zero.back()["ref"], created[0]["ref"]);
    EXPECT_GE(TraceLines::Get().Count(L">> [E] < Bonjour > DNSServiceRefSockFD fail."), 1u);

    // Without a connection nothing may be browsed.
    EXPECT_TRUE(Calls(suite->createFails.calls, "Browse").empty());
    EXPECT_GE(TraceLines::Get().Count(L">> [E] < Bonjour > DNSServiceCreateConnection fail.(-65537)"), 1u);
}

TEST_F(Discovery, StopDuringASlowProcessResultJoinsAndEndsTheSearch) {
    const Search& s = suite->slow;
    // Stop has to sit out the roughly 550 ms left of the slow call. The bound is generous and is
    // there to catch a hang, not to measure speed.
    EXPECT_LT(suite->slowStopMs, 3000u);
    ASSERT_FALSE(s.calls.empty());
    EXPECT_EQ(s.calls.back().verb, "Deallocate");
    EXPECT_EQ(s.calls.back()["ref"], Calls(s.calls, "CreateConnection").at(0)["ref"]);
    EXPECT_TRUE(s.records.empty()) << "a stopped search reports no end";
}

// Port 15123 is the one Run passes to the scenario; the other expected values come from the
// simulator's default settings and must change along with them.
TEST_F(Discovery, FindsTheSimulatorByItsOwnAnnouncement) {
    const Search& s = suite->announced;
    ASSERT_TRUE(s.ended);
    ASSERT_EQ(CountEvent(s.records, BonjourMan::kCameraFound), 1u);
    const CameraInfo& camera = s.records.front().camera;
    EXPECT_EQ(camera.ip, L"127.0.0.1");
    EXPECT_EQ(camera.port, 15123);
    EXPECT_EQ(camera.mac, L"00:1B:5A:10:20:30");
    EXPECT_EQ(camera.model, L"Alder");
}

}  // namespace
