// Connection handling: the transport's connect and close, keep-alive timer safety and the connect
// sequence's time limit. The full conversation with a simulated camera is tested with the tools.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "keepalive.h"
#include "loopback.h"
#include "netlog.h"
#include "packet.h"
#include "qvlink/qvlink.h"
#include "record_fixture.h"

using namespace qvtest;

namespace {

// A listener on 127.0.0.1 with an ephemeral port.
class Listener {
public:
    // Port 0 in the zeroed address lets the system choose a free port, so tests do not collide
    // with each other or with running services.
    Listener() {
        sock_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int len = sizeof addr;
        bind(sock_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // Reads back the port that bind chose; addr still held 0 until here.
        getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len);
        // From here on the system completes connections into the backlog by itself. That is why a
        // test can call OpenConnect first and Accept afterwards on the same thread.
        listen(sock_, 4);
        port_ = ntohs(addr.sin_port);
    }
    ~Listener() {
        // A test may never call Accept, and then there is no peer to close.
        if (peer_ != INVALID_SOCKET) closesocket(peer_);
        closesocket(sock_);
    }
    uint16_t port() const { return port_; }
    std::string portText() const { return std::to_string(port_); }
    // Blocks until a connection is there. The peer is kept for Read and for the destructor, so
    // call it once per listener and before Read.
    SOCKET Accept() {
        peer_ = accept(sock_, nullptr, nullptr);
        return peer_;
    }
    // Reads what arrives within ms; 0 bytes and closed reported through closed.
    Bytes Read(DWORD ms, bool* closed = nullptr) {
        Bytes out;
        const DWORD end = GetTickCount() + ms;
        for (;;) {
            const DWORD now = GetTickCount();
            // The signed difference stays right when the tick count wraps: with end at 5 and now
            // at 0xFFFFFFFB it gives 10 ms left.
            if (int(end - now) <= 0) break;
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(peer_, &readable);
            const DWORD left = end - now;
            // select takes seconds and microseconds: 1500 ms become 1 and 500000.
            timeval tv{long(left / 1000), long(left % 1000) * 1000};
            // A timeout ends the read without touching closed, so the caller can tell a quiet
            // connection from a closed one.
            if (select(0, &readable, nullptr, nullptr, &tv) <= 0) break;
            char buf[4096];
            const int n = recv(peer_, buf, sizeof buf, 0);
            // Zero is an orderly close and a negative value an error such as a reset; both count
            // as closed.
            if (n <= 0) {
                if (closed) *closed = true;
                break;
            }
            out.insert(out.end(), buf, buf + n);
        }
        return out;
    }

private:
    SOCKET sock_ = INVALID_SOCKET;
    SOCKET peer_ = INVALID_SOCKET;
    uint16_t port_ = 0;
};

class Connection : public ::testing::Test {
protected:
    // Gives each test a log folder named after it and removes an old log, so that text searched
    // for can only come from the current run.
    void SetUp() override {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        home_ = MakeLogHome(::testing::UnitTest::GetInstance()->current_test_info()->name());
        qvlink::SetNetLogBaseFolder(home_);
        DeleteFileA(qvlink::NetLogPath().c_str());
    }
    void TearDown() override {
        // Undoes the setting, which is shared by the whole process, before the next test.
        qvlink::SetNetLogBaseFolder("");
        WSACleanup();
    }
    std::string Log() const { return ReadFileText(qvlink::NetLogPath()); }
    std::string home_;
};

// A port with nobody behind it comes from a listener that is closed again before the attempt. The
// call must fail in bounded time, reset the socket and leave its trail in the log.
TEST_F(Connection, NoListenerFailsWithinTheConnectWait) {
    uint16_t port;
    {
        Listener gone;
        port = gone.port();
    }
    // A recognisable value instead of INVALID_SOCKET, so that the reset can be seen and the log
    // line can be matched as pHandle[12345].
    SOCKET s = 12345;
    HANDLE timer = nullptr;
    const DWORD start = GetTickCount();
    EXPECT_EQ(OpenConnect(&s, &timer, "127.0.0.1", std::to_string(port).c_str(), 2, 1), -1);
    // The unsigned subtraction gives the right duration even if the tick count wraps in between.
    EXPECT_LT(GetTickCount() - start, 2500u);
    EXPECT_EQ(s, INVALID_SOCKET);
    const std::string log = Log();
    EXPECT_NE(log.find("] 01. [ OpenConnect ] Start - pHandle[12345], pTimerID[0], Dest[127.0.0.1], Port["),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(">>> [E] [ CSocketComm::ConnectTo ] FD_ISSET is fail\n"), std::string::npos);
    EXPECT_NE(log.find("\tconnect\t"), std::string::npos) << "the error log line";
    EXPECT_NE(log.find("ConnectTo() Fail.  ==> IRF_HANDLE_ERROR\n"), std::string::npos);
}

TEST_F(Connection, ErrorLogCarriesTheFailedCallsMessage) {
    // A failing connect step writes its own line first, then the system message of the failed call: the
    // first write must not replace the error that the second one reports.
    qvlink::WriteNetLog("an earlier line, so that the file exists\n");
    // Stands in for a failed bind; the calls that follow must each leave this thread's last error
    // as it is.
    SetLastError(WSAEADDRINUSE);
    qvlink::WriteNetLogF(">>> [E] [ %s ] Socket bind is fail.\n", "CSocketComm::ConnectTo");
    qvlink::DebugOut("");
    EXPECT_EQ(GetLastError(), DWORD(WSAEADDRINUSE));
    qvlink::WriteNetErrorLog("bind");
    EXPECT_EQ(GetLastError(), DWORD(WSAEADDRINUSE));
    // The expected text comes from the same system function, so the check does not depend on the
    // system's language. If there is no message, the fallback is the error number as text.
    char message[512] = {};
    if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, WSAEADDRINUSE, 0, message,
                       sizeof message, nullptr) == 0)
        std::snprintf(message, sizeof message, "error %d\r\n", WSAEADDRINUSE);
    const std::string log = Log();
    EXPECT_NE(log.find(std::string("]\tbind\t") + message), std::string::npos) << log;
}

// Text that is neither a number nor a known service must end like any other failed connect: -1 and
// no socket.
TEST_F(Connection, UnknownServiceNameGivesPortZero) {
    SOCKET s = INVALID_SOCKET;
    HANDLE timer = nullptr;
    EXPECT_EQ(OpenConnect(&s, &timer, "127.0.0.1", "no-such-service-name", 2, 1), -1);
    EXPECT_EQ(s, INVALID_SOCKET);
}

TEST_F(Connection, OpenStartsTheKeepAliveAndCloseSendsFin) {
    Listener camera;
    SOCKET s = INVALID_SOCKET;
    HANDLE timer = INVALID_HANDLE_VALUE;
    ASSERT_EQ(OpenConnect(&s, &timer, "127.0.0.1", camera.portText().c_str(), 2, 1), 1) << Log();
    ASSERT_NE(s, INVALID_SOCKET);
    ASSERT_NE(camera.Accept(), INVALID_SOCKET);
    // Read does not return at the first data but waits the full 500 ms, so exactly 16 bytes mean
    // that one keep-alive went out and no second one followed it.
    const Bytes first = camera.Read(500);
    ASSERT_EQ(first.size(), 16u) << "one keep-alive at once";
    // The message id starts at byte 8 of the header; 0x20 is the keep-alive.
    EXPECT_EQ(first[8], 0x20);
    const std::string log = Log();
    // Both handles show as -1 because the test starts them as INVALID_SOCKET and
    // INVALID_HANDLE_VALUE.
    for (const char* line :
         {"] 01. [ OpenConnect ] Start - pHandle[-1], pTimerID[-1], Dest[127.0.0.1], Port[",
          "] 02. [ CSocketComm::ConnectTo ] Start.\n", "] 03. [ CSocketComm::ConnectTo ] socket() is OK.\n",
          "] 04. [ CSocketComm::ConnectTo ] Create Socket success.\n",
          "] 05. [ OpenConnect ] End - ConnectTo OK. Start Alive Packet.\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // A copy to compare with after the close and to ask whether that timer still exists.
    const HANDLE callerTimer = timer;
    EXPECT_EQ(CloseConnect(&s, timer), 1);
    EXPECT_EQ(s, INVALID_SOCKET);
    EXPECT_EQ(timer, callerTimer) << "the caller's handle is left as it was";
    EXPECT_FALSE(qvlink::IsKeepAliveTimer(callerTimer));
    bool closed = false;
    // Empty together with closed means that the close sent no further bytes, only the end of the
    // stream.
    EXPECT_TRUE(camera.Read(1000, &closed).empty());
    EXPECT_TRUE(closed);
}

// The base folder exists but has no Log folder in it. Connecting must still work, and logging must
// not create the folder.
TEST_F(Connection, WithoutLogFolderNothingIsWritten) {
    const std::string bare = home_ + "bare\\";
    CreateDirectoryA(bare.c_str(), nullptr);
    qvlink::SetNetLogBaseFolder(bare);
    Listener camera;
    SOCKET s = INVALID_SOCKET;
    HANDLE timer = nullptr;
    ASSERT_EQ(OpenConnect(&s, &timer, "127.0.0.1", camera.portText().c_str(), 2, 1), 1);
    EXPECT_EQ(GetFileAttributesA((bare + "Log").c_str()), INVALID_FILE_ATTRIBUTES);
    QVAPI_Disconnect(&s, &timer);
}

// None of the three values is a timer the library made. A send must replace each with a real
// keep-alive instead of treating it as an existing one.
TEST_F(Connection, BogusTimerHandlesAreNeverDeleted) {
    LoopbackPair pair;
    for (HANDLE bogus : {HANDLE(nullptr), INVALID_HANDLE_VALUE, HANDLE(uintptr_t(0x1234))}) {
        HANDLE timer = bogus;
        EXPECT_EQ(SendCameraMessage(pair.library(), &timer, _IRF_STREAM_START, 0, 0), 1);
        EXPECT_TRUE(qvlink::IsKeepAliveTimer(timer));
        EXPECT_EQ(qvlink::CountKeepAlives(pair.library()), 1u);
        // Clears the socket for the next round; a timer left over would make the count 2 there.
        qvlink::DeleteKeepAliveLocked(timer);
    }
    // The three commands arrive; a keep-alive may or may not have gone out before each delete.
    const Bytes got = pair.CameraDrains(300);
    int commands = 0;
    // Commands and keep-alives are both 16 bytes long, so a fixed step finds each id at offset 8.
    // Keep-alives (0x20) are skipped and commands (0x21) counted.
    for (size_t at = 0; at + 16 <= got.size(); at += 16) commands += got[at + 8] == 0x21;
    EXPECT_EQ(commands, 3);
}

// Sending on an invalid socket still returns 1, but it must clear the handle variable and start no
// keep-alive.
TEST_F(Connection, SendOnClosedSocketMakesNoTimer) {
    HANDLE timer = INVALID_HANDLE_VALUE;
    EXPECT_EQ(SendMessageToCamera(INVALID_SOCKET, &timer, 10, 1025, 1, 0, 0, 0), 1);
    EXPECT_EQ(timer, nullptr);
    EXPECT_EQ(qvlink::CountKeepAlives(INVALID_SOCKET), 0u);
    // The application's file mode after a failed connect: handle -1 and timer -1, several messages.
    SOCKET s = INVALID_SOCKET;
    timer = INVALID_HANDLE_VALUE;
    QVAPI_Disconnect(&s, &timer);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(QVAPI_SendCameraConfig(s, &timer, 1028, 0, 0, 0, 0), 1);
    EXPECT_EQ(qvlink::CountKeepAlives(INVALID_SOCKET), 0u);
}

// Closing does not depend on a timer, may be repeated on handles already reset, and accepts null
// pointers.
TEST_F(Connection, DisconnectClosesEvenWithoutTimer) {
    LoopbackPair pair;
    SOCKET s = pair.ReleaseLibrary();
    HANDLE timer = nullptr;
    EXPECT_EQ(QVAPI_Disconnect(&s, &timer), 1);
    EXPECT_EQ(s, INVALID_SOCKET);
    EXPECT_EQ(timer, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(pair.CameraReceives(1, 1000).empty());
    EXPECT_EQ(QVAPI_Disconnect(&s, &timer), 1) << "twice";
    EXPECT_EQ(s, INVALID_SOCKET);
    EXPECT_EQ(QVAPI_Disconnect(nullptr, nullptr), 1);

    LoopbackPair other;
    SOCKET t = other.ReleaseLibrary();
    EXPECT_EQ(CloseConnect(&t, nullptr), 1) << "a missing timer does not keep the socket open";
    EXPECT_EQ(t, INVALID_SOCKET);
    EXPECT_TRUE(other.CameraReceives(1, 1000).empty());
}

TEST_F(Connection, CloseStopsEveryKeepAliveOfTheSocket) {
    // A sender that races with the close can start a timer the closing caller never sees; here a second
    // handle variable stands for it.
    for (const bool viaDisconnect : {false, true}) {
        SCOPED_TRACE(viaDisconnect ? "QVAPI_Disconnect" : "CloseConnect");
        LoopbackPair pair;
        SOCKET s = pair.ReleaseLibrary();
        HANDLE timer = nullptr, raced = nullptr;
        SendCameraMessage(s, &timer, _IRF_STREAM_START, 0, 0);
        SendCameraMessage(s, &raced, _IRF_STREAM_STOP, 0, 0);
        // The close resets s, so the old value is needed to count the keep-alives afterwards.
        const SOCKET closed = s;
        // Each handle variable starts out null, so each send makes a timer of its own for the same
        // socket.
        ASSERT_EQ(qvlink::CountKeepAlives(closed), 2u);
        if (viaDisconnect)
            QVAPI_Disconnect(&s, &timer);
        else
            CloseConnect(&s, timer);
        EXPECT_EQ(s, INVALID_SOCKET);
        EXPECT_EQ(qvlink::CountKeepAlives(closed), 0u) << "no keep-alive outlives its socket";
        // This handle was never passed to the closing call; its timer can only have been found
        // through the socket.
        EXPECT_FALSE(qvlink::IsKeepAliveTimer(raced));
    }
}

// Four threads share one socket and one handle variable. Whatever their order, one timer must
// result and the packets must not mix on the line.
TEST_F(Connection, ConcurrentSendersKeepOneTimerAndWholePackets) {
    LoopbackPair pair;
    HANDLE timer = nullptr;
    // Holds the threads back until all of them and the reader exist, so that their sends overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while the thread runs. The rest is
        // captured by reference and outlives the threads, which are joined below.
        senders.emplace_back([&, t] {
            while (!go) Sleep(0);
            for (int i = 0; i < 40; ++i)
                QVAPI_SendCameraConfig(pair.library(), &timer, 1025, uint16_t(t), uint32_t(i), 0, 0);
        });
    }
    Bytes line;
    std::thread reader([&] { line = pair.CameraDrains(500); });
    go = true;
    for (std::thread& s : senders) s.join();
    reader.join();
    EXPECT_EQ(qvlink::CountKeepAlives(pair.library()), 1u);
    // Every packet arrives whole: configuration messages and keep-alives, nothing interleaved.
    size_t at = 0, configs = 0;
    while (at + 16 <= line.size()) {
        // The walk moves on by each packet's own length, so a single misplaced byte shows up as a
        // wrong magic number at the next step.
        ASSERT_EQ(qvlink::GetU32LE(line.data() + at), 0x4B455A02u) << "at " << at;
        const uint32_t length = qvlink::GetU32LE(line.data() + at + 4);
        const uint16_t id = qvlink::GetU16LE(line.data() + at + 8);
        ASSERT_TRUE((id == 0x27 && length == 48) || (id == 0x20 && length == 16)) << "at " << at;
        configs += id == 0x27;
        at += length;
    }
    // A packet cut off at the end would leave at short of the size.
    EXPECT_EQ(at, line.size());
    // 4 threads times 40 messages.
    EXPECT_EQ(configs, 160u);
    SOCKET s = pair.ReleaseLibrary();
    QVAPI_Disconnect(&s, &timer);
    EXPECT_EQ(qvlink::CountKeepAlives(s), 0u);
}

// The application's receive thread, blocked on the socket while other threads send.
class BlockedReader {
public:
    explicit BlockedReader(SOCKET sock)
        : sock_(sock), thread_([this, sock] {
              // The status is stored before done_ is set, so whoever sees done_ as true reads the
              // final status.
              status_ = QVAPI_GetIRImages(sock, &timer_, &record_.rec);
              done_ = true;
          }) {}
    ~BlockedReader() {
        if (!done_) CancelIoEx(reinterpret_cast<HANDLE>(sock_), nullptr);  // a failed test must not hang
        // The thread writes into this object, so it must have ended before the members are
        // destroyed.
        thread_.join();
    }
    // True when the read ended within ms.
    bool EndsWithin(DWORD ms) const {
        // Looks every 10 ms. The flag is read again on return, so an end during the last sleep
        // still counts.
        for (const DWORD start = GetTickCount(); !done_ && GetTickCount() - start < ms;) Sleep(10);
        return done_;
    }
    int status() const { return status_; }

private:
    SOCKET sock_;
    CameraRecord record_;
    HANDLE timer_ = nullptr;
    std::atomic<int> status_{0};
    std::atomic<bool> done_{false};
    // Must stay the last member: the thread starts while it is being constructed and uses the
    // record, the timer and both flags, which have to be initialised by then.
    std::thread thread_;
};

TEST_F(Connection, SendToACameraThatStoppedReadingFailsWithinOneDeadlineAndEndsTheConnection) {
    LoopbackPair pair;  // the camera end never reads
    const SOCKET s = pair.library();
    BlockedReader reader(s);
    HANDLE timer = nullptr;
    const Bytes palette(9228, 0x11);
    int status = 1, sends = 0;
    DWORD took = 0;
    // Sends succeed while the socket buffers still take data; the failure comes once they are
    // full. The limit on the count ends the loop if no failure ever comes.
    while (status == 1 && sends < 100000) {
        const DWORD start = GetTickCount();
        status = SendPaletteMessage(s, &timer, palette.data());
        // Overwritten in each round, so after the loop it holds the duration of the failing send
        // alone.
        took = GetTickCount() - start;
        ++sends;
    }
    ASSERT_EQ(status, IRF_CONNECTION_CLOSED) << sends << " palettes went out";
    // One deadline of 5 s for the packet (or for a keep-alive holding the socket), not one per wait.
    EXPECT_LT(took, 9000u);
    EXPECT_EQ(timer, nullptr);
    EXPECT_EQ(qvlink::CountKeepAlives(s), 0u) << "no keep-alive for a connection that is over";
    // Half a packet may be on the line: the socket is shut down, so the reader returns and the
    // application reconnects instead of talking into a misframed stream.
    ASSERT_TRUE(reader.EndsWithin(3000)) << "the blocked reader was not released";
    EXPECT_NE(reader.status(), IRF_NO_ERROR);
    const DWORD start = GetTickCount();
    // The connection is over for every sender, not just for the call that met the failure, so
    // these must not wait for a deadline again.
    EXPECT_EQ(SendCameraMessage(s, &timer, _IRF_STREAM_START, 0, 0), IRF_CONNECTION_CLOSED);
    EXPECT_EQ(QVAPI_SendCommand(s, &timer, _IRF_STREAM_START), IRF_CONNECTION_CLOSED);
    EXPECT_LT(GetTickCount() - start, 1000u) << "later sends fail at once";
    EXPECT_EQ(qvlink::CountKeepAlives(s), 0u);
    EXPECT_EQ(CountOccurrences(Log(), "]\tsend\t"), 1) << "the first failure only:\n" << Log();
}

// The slow one: a keep-alive is what meets the dead camera, seven seconds after the last send.
TEST_F(Connection, KeepAliveToADeadCameraLogsOnceAndStops) {
    LoopbackPair pair;
    const SOCKET s = pair.library();
    HANDLE timer = nullptr;
    ASSERT_EQ(SendCameraMessage(s, &timer, _IRF_STREAM_START, 0, 0), 1);
    // Taking both 16-byte packets off the line first means that the next traffic is the timer's
    // own.
    ASSERT_EQ(pair.CameraReceives(32).size(), 32u) << "the command and the keep-alive at once";
    pair.CameraResets();
    // The limit of 12 seconds leaves room beyond the seven-second interval, and the loop ends as
    // soon as the timer is gone.
    const DWORD start = GetTickCount();
    while (qvlink::CountKeepAlives(s) != 0 && GetTickCount() - start < 12000) Sleep(50);
    EXPECT_EQ(qvlink::CountKeepAlives(s), 0u) << "the keep-alive stopped after its failure";
    EXPECT_EQ(CountOccurrences(Log(), "]\tsend\t"), 1) << Log();
    // The timer's failure is remembered for the socket: the next send reports it and adds no
    // second log line.
    EXPECT_EQ(SendCameraMessage(s, &timer, _IRF_STREAM_STOP, 0, 0), IRF_CONNECTION_CLOSED);
    EXPECT_EQ(CountOccurrences(Log(), "]\tsend\t"), 1) << "the first failure only:\n" << Log();
    SOCKET closing = pair.ReleaseLibrary();
    EXPECT_EQ(QVAPI_Disconnect(&closing, &timer), IRF_NO_ERROR);
}

// The camera accepts the connection and then says nothing, so the sequence gets past connecting
// and has to give up while waiting for data.
TEST_F(Connection, SilentCameraEndsTheConnectSequence) {
    Listener camera;
    CameraRecord r;
    SOCKET s = 77;
    HANDLE timer = nullptr;
    // Runs on its own thread because QVAPI_Connect2 blocks this one. It is joined before Read uses
    // the accepted socket.
    std::thread accept([&] { camera.Accept(); });
    const DWORD start = GetTickCount();
    EXPECT_EQ(QVAPI_Connect2(&s, &timer, "127.0.0.1", camera.port(), &r.rec), -10);
    const DWORD took = GetTickCount() - start;
    accept.join();
    // The lower bound shows that the camera was given time to answer, the upper one that the wait
    // ends.
    EXPECT_GE(took, 4000u);
    EXPECT_LT(took, 15000u);
    EXPECT_EQ(s, INVALID_SOCKET);
    EXPECT_EQ(timer, INVALID_HANDLE_VALUE);
    const std::string log = Log();
    EXPECT_NE(log.find("===== [ QVAPI_Connect2 ] Start. =====\n"), std::string::npos);
    EXPECT_NE(log.find("07. [ QVAPI_Connect2 ] _IRF_REQ_CAM_DATA -> SendCameraMessage OK\n"), std::string::npos);
    EXPECT_NE(log.find(">>> [E] [ QVAPI_Connect2 ] GetIRImages2() Fail.\n"), std::string::npos);
    EXPECT_NE(log.find(">>> [E] [ QVAPI_Connect2 ] Connect Fail...\n"), std::string::npos);
    EXPECT_NE(log.find("===== [ QVAPI_Connect2 ] End. =====\n"), std::string::npos);
    bool closed = false;
    // Passes over whatever the sequence sent and goes on until the close or the time limit.
    camera.Read(1000, &closed);
    EXPECT_TRUE(closed) << "the socket was closed";
}

// Both handles start with arbitrary values, so the reset to the invalid ones is visible. A failed
// connect gives -1, a null socket pointer -1001.
TEST_F(Connection, ConnectFailureResetsBothHandles) {
    uint16_t port;
    {
        Listener gone;
        port = gone.port();
    }
    CameraRecord r;
    SOCKET s = 5;
    HANDLE timer = HANDLE(uintptr_t(9));
    EXPECT_EQ(QVAPI_Connect2(&s, &timer, "127.0.0.1", port, &r.rec), -1);
    EXPECT_EQ(s, INVALID_SOCKET);
    EXPECT_EQ(timer, INVALID_HANDLE_VALUE);
    EXPECT_NE(Log().find(">>> [E] [ QVAPI_Connect2 ] Fail.\n"), std::string::npos);
    EXPECT_EQ(QVAPI_Connect2(nullptr, &timer, "127.0.0.1", port, &r.rec), -1001);
}

}  // namespace
